// Painting in a mesh's texture space (Renderer::PaintInUvSpace) on a real GL context (SDL's offscreen
// driver): triangles land where the mesh's UV layout puts them, in the image's row order, only inside what
// the material lets through, within the requested viewports; the image's CPU pixels are left alone and the
// frame drawn afterwards is the same as before.
#include <gtest/gtest.h>

#include <cstdlib>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "tests/engine/render/TestShaders.h"

namespace {

using eng::Color;
using eng::Vec3;

// Each vertex at its texture coordinate; the fragment is the material's _TestColor where the world position
// projected through _MatrixVP lies inside the box, nothing elsewhere.
constexpr const char* kPaintVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
uniform mat4 _ObjectToWorld;
uniform mat4 _MatrixVP;
out vec4 vProjected;
void main() {
    vProjected = _MatrixVP * (_ObjectToWorld * vec4(aPosition, 1.0));
    gl_Position = vec4(aUv.x * 2.0 - 1.0, (1.0 - aUv.y) * 2.0 - 1.0, 0.0, 1.0);
}
)";
constexpr const char* kPaintFragment = R"(
uniform vec4 _TestColor;
in vec4 vProjected;
out vec4 fragColor;
void main() {
    vec3 p = vProjected.xyz / vProjected.w;
    if (any(greaterThan(abs(p), vec3(1.0)))) discard;
    fragColor = _TestColor;
}
)";

class UvPaintTest : public ::testing::Test {
protected:
    static constexpr int kSide = 64;

    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        eng::WindowOptions o;
        o.headless = true;
        o.width = 96;
        o.height = 96;
        window_ = eng::Window::Create(o).release();
        eng::Shader s;
        s.name = "Test/UvPaint";
        s.vertexSource = kPaintVertex;
        s.fragmentSource = kPaintFragment;
        s.textures.clear();
        s.lit = false;
        s.cull = eng::CullMode::Off;
        s.depthWrite = false;
        eng::Shader::Register(s);
    }
    static void TearDownTestSuite() {
        delete window_;
        window_ = nullptr;
        eng::Screen::ResetToDefault();
    }
    void SetUp() override {
        ASSERT_NE(window_, nullptr) << "no offscreen GL context";
        window_->MakeCurrent();
        renderer_ = &engine_.AddModule<eng::Renderer>(engine_);
        ASSERT_TRUE(renderer_->InitGraphics());
        int w = 0, h = 0;
        window_->GetDrawableSize(w, h);
        renderer_->SetDrawableSize(w, h);
    }
    void TearDown() override { renderer_->ShutdownGraphics(); }

    static eng::EngineOptions Simulated() {
        eng::EngineOptions o;
        o.simulatedClock = true;
        return o;
    }
    // A flat square from (-1, 0, -1) to (1, 0, 1) whose UV is ((x + 1) / 2, (z + 1) / 2).
    static eng::MeshPtr Square() {
        auto m = std::make_shared<eng::MeshData>();
        m->positions = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
        m->normals.assign(4, {0, 1, 0});
        m->uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        m->submeshes = {{0, 1, 2, 0, 2, 3}};
        m->RecalculateBounds();
        return m;
    }
    // A projector box looking down on the square over x in [x0, x1], z in [z0, z1].
    static eng::Mat4 BoxFromAbove(float x0, float x1, float z0, float z1) {
        const eng::Mat4 view = glm::lookAt(Vec3(0, 2, 0), Vec3(0, 0, 0), Vec3(0, 0, 1));
        // Looking down with z up on screen: view x runs along -x of the world.
        return glm::ortho(-x1, -x0, z0, z1, 0.5f, 4.0f) * view;
    }
    eng::UvPaint Request(const eng::ImagePtr& target, const Color& c) {
        auto material = std::make_shared<eng::Material>("Test/UvPaint");
        material->SetColor("_TestColor", c);
        eng::UvPaint p;
        p.mesh = Square();
        p.material = material;
        p.target = target;
        p.viewProjection = BoxFromAbove(-1.5f, 1.5f, -1.5f, 1.5f);
        return p;
    }
    static bool Red(const eng::Image& img, int x, int y) {
        return img.GetPixel(x, y).r > 0.9f && img.GetPixel(x, y).a > 0.9f;
    }
    static bool Clear(const eng::Image& img, int x, int y) { return img.GetPixel(x, y).a < 0.05f; }

    static inline eng::Window* window_ = nullptr;
    render_test::RolesCleared roles_;
    eng::Engine engine_{Simulated()};
    eng::Renderer* renderer_ = nullptr;
};

TEST_F(UvPaintTest, TrianglesLandAtTheirTextureCoordinatesInImageRowOrder) {
    auto target = std::make_shared<eng::Image>(kSide, kSide, Color::Clear());
    const uint64_t version = target->version;
    eng::UvPaint p = Request(target, Color::Red());
    // Only the far half of the square (z > 0, so v > 0.5: the top half of the picture).
    p.viewProjection = BoxFromAbove(-1.5f, 1.5f, 0.0f, 1.5f);
    ASSERT_TRUE(renderer_->PaintInUvSpace(p));
    const eng::Image painted = renderer_->ReadTexture(target);
    ASSERT_EQ(painted.width, kSide);
    EXPECT_TRUE(Red(painted, 10, 5));
    EXPECT_TRUE(Red(painted, 50, 28));
    EXPECT_TRUE(Clear(painted, 10, 40));
    EXPECT_TRUE(Clear(painted, 50, 60));
    // The CPU pixels stay as they were (the next upload would overwrite the painting otherwise).
    EXPECT_EQ(target->version, version);
    EXPECT_TRUE(Clear(*target, 10, 5));
}

TEST_F(UvPaintTest, NothingIsPaintedOutsideTheProjectorBox) {
    auto target = std::make_shared<eng::Image>(kSide, kSide, Color::Clear());
    eng::UvPaint p = Request(target, Color::Red());
    p.viewProjection = BoxFromAbove(-0.5f, 0.5f, -0.5f, 0.5f);  // the middle quarter
    ASSERT_TRUE(renderer_->PaintInUvSpace(p));
    const eng::Image painted = renderer_->ReadTexture(target);
    EXPECT_TRUE(Red(painted, 32, 32));
    EXPECT_TRUE(Red(painted, 20, 44));
    for (auto [x, y] : {std::pair{4, 4}, {60, 4}, {4, 60}, {60, 60}, {32, 8}, {8, 32}})
        EXPECT_TRUE(Clear(painted, x, y));
}

TEST_F(UvPaintTest, EachViewportGetsADrawAndTheRestIsLeftAlone) {
    auto target = std::make_shared<eng::Image>(kSide, kSide, Color::Clear());
    eng::UvPaint p = Request(target, Color::Red());
    p.viewports = {{0, 0, kSide / 2, kSide}};  // the whole square squeezed into the left half
    ASSERT_TRUE(renderer_->PaintInUvSpace(p));
    const eng::Image painted = renderer_->ReadTexture(target);
    EXPECT_TRUE(Red(painted, 10, 32));
    EXPECT_TRUE(Red(painted, 30, 10));
    EXPECT_TRUE(Clear(painted, 40, 32));
    EXPECT_TRUE(Clear(painted, 60, 10));
}

TEST_F(UvPaintTest, TheFrameDrawnAfterPaintingIsTheFrameDrawnBefore) {
    auto* camObj = engine_.world().CreateGameObject("Camera");
    camObj->transform().SetPosition({0, 3, -3});
    camObj->transform().LookAt(Vec3(0.0f));
    auto* cam = camObj->AddComponent<eng::Camera>();
    cam->clearFlags = eng::ClearFlags::SolidColor;
    cam->backgroundColor = {0, 0, 0, 1};
    auto* cube = engine_.world().CreateGameObject("Cube");
    cube->AddComponent<eng::MeshFilter>()->mesh = eng::Mesh::Box();
    auto flat = std::make_shared<eng::Material>(eng::Shader::Flat());
    flat->SetColor({0.2f, 0.8f, 0.3f, 1});
    cube->AddComponent<eng::MeshRenderer>()->SetSharedMaterial(flat);
    engine_.RunFrames(1);
    const eng::Image before = renderer_->ReadPixels();
    auto target = std::make_shared<eng::Image>(16, 16, Color::Clear());
    ASSERT_TRUE(renderer_->PaintInUvSpace(Request(target, Color::Red())));
    engine_.RunFrames(1);
    const eng::Image after = renderer_->ReadPixels();
    ASSERT_EQ(before.rgba.size(), after.rgba.size());
    EXPECT_EQ(before.rgba, after.rgba);
}

TEST(UvPaintNullTest, WithoutGraphicsNothingIsPainted) {
    eng::Engine engine;
    auto& renderer = engine.AddModule<eng::Renderer>(engine);
    eng::UvPaint p;
    p.mesh = eng::Mesh::Box();
    p.material = std::make_shared<eng::Material>();
    p.target = std::make_shared<eng::Image>(8, 8);
    EXPECT_FALSE(renderer.PaintInUvSpace(p));
    EXPECT_TRUE(renderer.ReadTexture(p.target).empty());
}

}  // namespace
