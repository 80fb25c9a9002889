#include "app/ShowcaseEffects.h"

#include <memory>

#include "effects/CaptureTool.h"
#include "effects/ParallelGaussianBlur.h"
#include "effects/WaterPropertyBlockSetter.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "shooting/CurvedLinePoint.h"
#include "shooting/CurvedLineRenderer.h"

namespace app {
namespace {

using eng::Vec3;

// Captures the main camera's view into the board's texture and blurs it, as soon as a frame can be drawn
// (headless runs without graphics keep the board's plain colour).
class BlurredSnapshot : public eng::Component {
public:
    eng::MaterialPtr material;
    int width = 72, height = 128;
    float sigma = 3.0f;
    void LateUpdate() override {
        if (done_ || ++frames_ < 3) return;
        eng::Camera* cam = eng::Camera::main();
        if (!cam || !material) return;
        bool rendered = false;
        eng::ImagePtr picture = CaptureTool::RenderCamera(*cam, width, height, &rendered);
        if (!rendered) return;
        ParallelGaussianBlur::GaussianBlur(*picture, sigma);
        picture->name = "Blurred snapshot";
        material->SetMainTexture(picture);
        material->SetColor(eng::Color::White());
        done_ = true;
    }

private:
    bool done_ = false;
    int frames_ = 0;
};

}  // namespace

EffectsShowcaseInfo BuildEffectsShowcase(eng::World& w) {
    EffectsShowcaseInfo info;

    // The drawn path: point objects under the line, smoothed every frame they move.
    eng::GameObject* path = w.CreateGameObject("DrawnPath");
    auto* strip = path->AddComponent<eng::LineRenderer>();
    strip->widthMultiplier = 0.16f;
    strip->widthCurve = eng::AnimationCurve({{0.0f, 0.6f}, {0.86f, 1.0f}, {1.0f, 0.3f}});
    strip->colorGradient = eng::Gradient({{info.pathColor, 0}, {info.pathColor, 1}}, {{1, 0}, {1, 1}});
    strip->castShadows = false;
    auto* line = path->AddComponent<CurvedLineRenderer>();
    line->lineRenderer.Reset(strip);
    info.pathPoints = {{1.3f, 0.3f, -3.6f}, {1.8f, 0.3f, -2.7f}, {1.9f, 0.3f, -1.7f}, {2.3f, 0.3f, -0.9f}};
    for (const Vec3& p : info.pathPoints) {
        eng::GameObject* g = w.CreateGameObject("Point", &path->transform());
        g->transform().SetPosition(p);
        line->linePoints.emplace_back(g->AddComponent<CurvedLinePoint>());
    }

    // The level water: the plane on the water layer, its look from the setter's block.
    info.waterCenter = {4.0f, 0.06f, 16.8f};
    eng::GameObject* water = w.CreateGameObject("HarbourWater");
    water->SetLayer(4);
    water->transform().SetPosition(info.waterCenter);
    water->AddComponent<eng::MeshFilter>()->mesh = eng::Mesh::Plane({4.0f, 3.0f}, 32);
    auto* renderer = water->AddComponent<eng::MeshRenderer>();
    renderer->SetSharedMaterial(std::make_shared<eng::Material>("Slowshot/WaterSurface"));
    renderer->castShadows = false;
    auto* setter = w.CreateGameObject("WaterSettings")->AddComponent<WaterPropertyBlockSetter>();
    setter->waterColor = info.waterColor;
    setter->waterMinAlpha = 0.9f;
    setter->waterLayers = eng::LayerMask(1u << 4);

    // The blurred snapshot on a board in the sky, facing the camera.
    info.snapshotCenter = {-2.6f, 4.0f, 17.0f};
    info.snapshotSize = {2.8f, 3.6f};
    eng::GameObject* board = w.CreateGameObject("BlurredSnapshot");
    board->transform().SetPosition(info.snapshotCenter);
    // Facing the showcase camera (made before this, so the first camera of the world).
    if (const auto cams = w.FindObjectsOfType<eng::Camera>(true); !cams.empty()) {
        const Vec3 away = info.snapshotCenter - cams.front()->transform().position();
        board->transform().LookAt(info.snapshotCenter + away);
    }
    board->AddComponent<eng::MeshFilter>()->mesh = eng::Mesh::Quad(info.snapshotSize);
    auto boardMaterial = std::make_shared<eng::Material>("Slowshot/Unlit");
    boardMaterial->SetColor(eng::Color{0.5f, 0.5f, 0.5f, 1.0f});
    auto* boardRenderer = board->AddComponent<eng::MeshRenderer>();
    boardRenderer->SetSharedMaterial(boardMaterial);
    boardRenderer->castShadows = false;
    board->AddComponent<BlurredSnapshot>()->material = boardMaterial;
    return info;
}

}  // namespace app
