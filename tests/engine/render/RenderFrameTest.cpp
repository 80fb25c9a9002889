// Pixels from a real GL context (SDL's offscreen driver on Mesa's software rasteriser). One window and one
// engine serve the whole suite: each GL process start costs tens of milliseconds. Checks are tolerances on
// properties of the frame, never golden images.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/Showcase.h"
#include "core/ContentRegistration.h"
#include "core/GameShaders.h"
#include "engine/assets/RegisterEngineTypes.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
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

// The channels are plain ints so that differences can go negative before std::abs is applied.
struct Rgb {
    int r, g, b;
};

// Reads one pixel from tightly packed RGBA rows, counted from the top. For (70, 55) in a 360 wide
// image the index is (55 * 360 + 70) * 4 = 79480. There is no bounds check, so callers must stay
// inside the image.
Rgb At(const eng::Image& img, int x, int yTop) {
    const size_t i =
        (static_cast<size_t>(yTop) * static_cast<size_t>(img.width) + static_cast<size_t>(x)) * 4;
    return {img.rgba[i], img.rgba[i + 1], img.rgba[i + 2]};
}

// A bent arm: a capsule standing 3 high on two bones, every vertex blending from the shoulder bone at the
// bottom to the elbow bone at the top, the elbow turned 60 degrees. Its one blend shape moves nothing:
// weighting it makes the CPU pose the arm (a weighted blend shape is posed on the CPU) while the picture
// stays the same.
struct Arm {
    eng::SkinnedMeshRenderer* skin = nullptr;
    eng::Transform* elbow = nullptr;
};

Arm AddArm(eng::World& world, const Vec3& position, eng::MaterialPtr material) {
    auto* root = world.CreateGameObject("Arm");
    root->transform().SetPosition(position);
    auto* shoulder = world.CreateGameObject("Shoulder", &root->transform());
    auto* elbow = world.CreateGameObject("Elbow", &shoulder->transform());
    auto mesh = std::make_shared<eng::MeshData>(*eng::Mesh::Capsule(0.4f, 3.0f, 16, 8));
    mesh->boneWeights.resize(mesh->positions.size());
    for (size_t i = 0; i < mesh->positions.size(); ++i) {
        const float up = std::clamp((mesh->positions[i].y + 1.5f) / 3.0f, 0.0f, 1.0f);
        mesh->boneWeights[i].bone = {0, 1, 0, 0};
        mesh->boneWeights[i].weight = {1.0f - up, up, 0.0f, 0.0f};
    }
    mesh->bindPoses = {eng::Mat4(1.0f), eng::Mat4(1.0f)};
    mesh->blendShapes = {{"Still", std::vector<Vec3>(mesh->positions.size(), Vec3(0.0f)), {}}};
    mesh->MarkChanged();
    auto* smr = root->AddComponent<eng::SkinnedMeshRenderer>();
    smr->sharedMesh = mesh;
    smr->bones = {&shoulder->transform(), &elbow->transform()};
    smr->SetSharedMaterial(std::move(material));
    elbow->transform().SetLocalEulerAngles({0, 0, 60});
    return {smr, &elbow->transform()};
}

// How many pixels of two same-sized pictures differ by more than `tolerance` levels in some channel.
int PixelsApart(const eng::Image& a, const eng::Image& b, int tolerance) {
    int apart = 0;
    for (size_t i = 0; i + 3 < a.rgba.size() && i + 3 < b.rgba.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])) > tolerance) {
                ++apart;
                break;
            }
    return apart;
}

class RenderFrameTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 360, kHeight = 640;

    static void SetUpTestSuite() {
        // The final 0 keeps a driver already chosen in the environment. It must run before the
        // window is created, because SDL picks its video driver when video starts up.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        eng::WindowOptions o;
        o.headless = true;
        o.width = kWidth;
        o.height = kHeight;
        // The suite owns this raw pointer until TearDownTestSuite deletes it. It stays null if no
        // window could be made, which SetUp turns into a test failure.
        window_ = eng::Window::Create(o).release();
    }
    static void TearDownTestSuite() {
        delete window_;
        window_ = nullptr;
        eng::Screen::ResetToDefault();
    }

    // Every test gets a new engine and renderer on the shared window. The context has to be
    // current before InitGraphics, which needs it for its GL calls.
    void SetUp() override {
        ASSERT_NE(window_, nullptr) << "no offscreen GL context";
        window_->MakeCurrent();
        renderer_ = &engine_.AddModule<eng::Renderer>(engine_);
        ASSERT_TRUE(renderer_->InitGraphics());
        int w = 0, h = 0;
        // The drawable size is asked for, since SDL may give a window a pixel size that differs
        // from the requested one.
        window_->GetDrawableSize(w, h);
        renderer_->SetDrawableSize(w, h);
    }
    void TearDown() override { renderer_->ShutdownGraphics(); }

    eng::Image DrawFrames(int n) {
        engine_.RunFrames(n);
        return renderer_->ReadPixels();
    }

    static inline eng::Window* window_ = nullptr;
    static eng::EngineOptions Simulated() {
        eng::EngineOptions o;
        o.simulatedClock = true;
        o.seed = 7;
        return o;
    }
    // A camera drawing only when asked, into a `size` x `size` texture, over a black background.
    eng::Camera* CaptureCamera(const Vec3& position, const Vec3& lookAt, int size) {
        auto* obj = engine_.world().CreateGameObject("Capture");
        obj->transform().SetPosition(position);
        obj->transform().LookAt(lookAt, eng::kForward);
        auto* cam = obj->AddComponent<eng::Camera>();
        cam->SetEnabled(false);
        cam->clearFlags = eng::ClearFlags::SolidColor;
        cam->backgroundColor = Color{0, 0, 0, 1};
        cam->targetTexture = std::make_shared<eng::RenderTexture>(size, size);
        return cam;
    }
    eng::GameObject* Draw(const std::string& name, eng::MeshPtr mesh, eng::MaterialPtr material,
                          const Vec3& position) {
        auto* obj = engine_.world().CreateGameObject(name);
        obj->transform().SetPosition(position);
        obj->AddComponent<eng::MeshFilter>()->mesh = std::move(mesh);
        obj->AddComponent<eng::MeshRenderer>()->SetSharedMaterial(std::move(material));
        return obj;
    }
    // The pixel of the camera's texture image where `world` lands.
    static Color PixelOf(const eng::Camera& cam, const Vec3& world) {
        const Vec3 s = cam.WorldToScreenPoint(world);
        const eng::Image& img = *cam.targetTexture->image;
        return img.GetPixel(static_cast<int>(s.x), img.height - 1 - static_cast<int>(s.y));
    }

    render_test::RolesCleared roles_;  // these tests draw with their own shaders, whatever ran before
    eng::Engine engine_{Simulated()};
    eng::Renderer* renderer_ = nullptr;
};

TEST_F(RenderFrameTest, ShowcaseFrameShowsTheRedCubeTheOutlineAndTheOverlay) {
    RegisterGameShaders();  // the showcase is the game's look
    eng::RegisterEngineTypes(eng::TypeRegistry::Shared());
    RegisterParticleEffects(SLOWSHOT_ASSETS_DIR, eng::TypeRegistry::Shared());  // the showcase's effects
    const app::ShowcaseInfo info = app::BuildShowcase(engine_.world());
    // A 2D overlay rectangle, top-left pixels, drawn over the scene.
    eng::DrawList2D list;
    const Color overlay{0.1f, 0.2f, 0.95f, 1.0f};
    list.vertices = {{{20, 30}, {0, 0}, overlay},
                     {{120, 30}, {1, 0}, overlay},
                     {{120, 80}, {1, 1}, overlay},
                     {{20, 80}, {0, 1}, overlay}};
    list.indices = {0, 1, 2, 0, 2, 3};
    list.commands = {{nullptr, 0, 6, std::nullopt}};
    renderer_->SetDrawing(false);  // let effects and the trail build up without paying for pictures
    engine_.RunFrames(20);
    renderer_->SetDrawing(true);
    renderer_->SubmitOverlay(list);
    const eng::Image img = DrawFrames(1);
    ASSERT_EQ(img.width, kWidth);
    ASSERT_EQ(img.height, kHeight);
    if (const char* out = std::getenv("SLOWSHOT_RENDER_TEST_OUT")) eng::SavePng(img, out);

    // Not blank: many distinct colours across the frame.
    std::set<int> colours;
    for (int y = 0; y < img.height; y += 7)
        for (int x = 0; x < img.width; x += 7) {
            const Rgb c = At(img, x, y);
            colours.insert((c.r / 16) << 8 | (c.g / 16) << 4 | (c.b / 16));
        }
    EXPECT_GT(colours.size(), 40u);

    eng::Camera* cam = eng::Camera::main();
    ASSERT_NE(cam, nullptr);
    // The red cube's projected centre (screen y is bottom-up; images are top-down).
    const Vec3 s = cam->WorldToScreenPoint(info.redCubeCenter);
    const Rgb red = At(img, static_cast<int>(s.x), kHeight - 1 - static_cast<int>(s.y));
    EXPECT_GT(red.r, 120);
    EXPECT_GT(red.r, 2 * red.g);
    EXPECT_GT(red.r, 2 * red.b);

    // The outline: pixels of the outline colour just outside the barrel's silhouette, on both sides.
    const Vec3 c = cam->WorldToScreenPoint(info.outlinedCenter);
    const Vec3 edge =
        cam->WorldToScreenPoint(info.outlinedCenter + cam->transform().right() * info.outlinedRadius);
    const int radiusPx = static_cast<int>(edge.x - c.x);
    ASSERT_GT(radiusPx, 4);
    const int row = kHeight - 1 - static_cast<int>(c.y);
    auto isOutline = [&](Rgb p) { return std::abs(p.r - 255) < 40 && std::abs(p.g - 140) < 45 && p.b < 60; };
    int left = 0, right = 0, inside = 0;
    for (int dx = radiusPx - 3; dx <= radiusPx + radiusPx / 2 + 4; ++dx) {
        left += isOutline(At(img, static_cast<int>(c.x) - dx, row));
        right += isOutline(At(img, static_cast<int>(c.x) + dx, row));
    }
    for (int dx = -radiusPx / 2; dx <= radiusPx / 2; ++dx)
        inside += isOutline(At(img, static_cast<int>(c.x) + dx, row));
    EXPECT_GE(left, 1);
    EXPECT_GE(right, 1);
    EXPECT_EQ(inside, 0) << "the outline fill must not cover the object itself";

    // The overlay rectangle covers its pixels exactly.
    const Rgb o = At(img, 70, 55);
    EXPECT_LT(std::abs(o.r - 26), 4);
    EXPECT_LT(std::abs(o.g - 51), 4);
    EXPECT_LT(std::abs(o.b - 242), 4);
    EXPECT_FALSE(std::abs(At(img, 130, 55).b - 242) < 4 && std::abs(At(img, 130, 55).r - 26) < 4);
    EXPECT_GT(renderer_->stats().drawCalls, 20);
}

TEST_F(RenderFrameTest, ACameraRendersIntoItsTextureAndReadsThePixelsBack) {
    auto* camObj = engine_.world().CreateGameObject("Capture");
    auto* cam = camObj->AddComponent<eng::Camera>();
    cam->SetEnabled(false);  // rendered on demand only
    cam->clearFlags = eng::ClearFlags::SolidColor;
    cam->backgroundColor = Color{0, 0, 1, 1};
    cam->targetTexture = std::make_shared<eng::RenderTexture>(64, 48);
    // An unlit green quad filling the left half of the view, facing the camera.
    auto* quad = engine_.world().CreateGameObject("Quad");
    quad->transform().SetPosition({-2.0f, 0.0f, 5.0f});
    quad->transform().SetLocalScale({4.0f, 10.0f, 1.0f});
    quad->AddComponent<eng::MeshFilter>()->mesh = eng::Mesh::Quad();
    eng::Shader::Register(
        render_test::InMemory("Test/Unlit", "uniform vec4 _Color;\nvoid main() { fragColor = _Color; }"));
    auto mat = std::make_shared<eng::Material>("Test/Unlit");
    mat->SetColor(Color::Green());
    quad->AddComponent<eng::MeshRenderer>()->SetSharedMaterial(mat);
    renderer_->settings().fog = false;

    cam->Render();
    ASSERT_EQ(cam->targetTexture->renderCount, 1u);
    const eng::Image& img = *cam->targetTexture->image;
    ASSERT_EQ(img.width, 64);
    ASSERT_EQ(img.height, 48);
    const Color left = img.GetPixel(10, 24), right = img.GetPixel(54, 24);
    EXPECT_GT(left.g, 0.9f);
    EXPECT_LT(left.b, 0.1f);
    EXPECT_GT(right.b, 0.9f);
    EXPECT_LT(right.g, 0.1f);
}

TEST_F(RenderFrameTest, TheFirstItemsNewTextureLeavesTheShadowMapBound) {
    // Shadowed pixels black, lit ones the main texture's colour.
    eng::Shader::Register(render_test::InMemory("Test/Shadowed", R"(
uniform sampler2D _MainTex;
uniform sampler2DShadow _ShadowMap;
uniform float _ShadowsOn;
void main() {
    float light = _ShadowsOn > 0.5 ? texture(_ShadowMap, vShadowPos.xyz / vShadowPos.w) : 1.0;
    fragColor = vec4(texture(_MainTex, vUv).rgb * light, 1.0);
})"));
    eng::Camera* cam = CaptureCamera({0, 5, 0}, {0, 0, 0}, 64);
    auto* sun = engine_.world().CreateGameObject("Sun");
    sun->transform().LookAt({1, -1, 0});
    sun->AddComponent<eng::Light>()->shadowStrength = 1.0f;
    // The ground is the pass's only item, and its texture has never been drawn: it is uploaded mid-pass.
    auto ground = std::make_shared<eng::Material>("Test/Shadowed");
    ground->SetMainTexture(std::make_shared<eng::Image>(1, 1, Color::White()));
    Draw("Ground", eng::Mesh::Plane({10, 10}), ground, {0, 0, 0});
    // A block above and beside the camera, out of its view, shading the ground at x -2..2, z -1..1.
    Draw("Block", eng::Mesh::Box({2, 2, 2}), std::make_shared<eng::Material>("Test/Shadowed"), {-4, 4, 0});

    cam->Render();
    ASSERT_EQ(renderer_->stats().shadowCasters, 2);
    const Color shaded = PixelOf(*cam, {0, 0, 0}), lit = PixelOf(*cam, {0, 0, 2.5f});
    EXPECT_LT(shaded.r, 0.1f) << "the block's shadow";
    EXPECT_GT(lit.r, 0.9f) << "open ground";
}

TEST_F(RenderFrameTest, AShadersDefaultsDrawWhereTheMaterialSetsNothingOrCannotBeDrawn) {
    // "_TestTint" defaults to red and "_TestOver" (texture unit 1) to blue; "_TestBase" (unit 0) to white.
    eng::Shader mixed = render_test::InMemory("Test/Mixed", R"(
uniform vec4 _TestTint;
uniform sampler2D _TestBase;
uniform sampler2D _TestOver;
void main() {
    vec3 c = 0.5 * _TestTint.rgb + 0.5 * texture(_TestOver, vUv).rgb;
    fragColor = vec4(c * texture(_TestBase, vUv).rgb, 1.0);
})");
    mixed.textures = {"_TestBase", "_TestOver"};
    mixed.defaults.colors["_TestTint"] = Color::Red();
    mixed.defaults.textures["_TestOver"] = std::make_shared<eng::Image>(1, 1, Color::Blue());
    eng::Shader::Register(mixed);
    auto image = [](Color c) { return std::make_shared<eng::Image>(1, 1, c); };
    eng::Camera* cam = CaptureCamera({0, 0, -5}, {0, 0, 0}, 64);
    // One shader, drawn front to back: what the nearer ones set must not reach the farther ones.
    auto own = std::make_shared<eng::Material>("Test/Mixed");
    own->SetColor("_TestTint", Color::Green());
    own->SetTexture("_TestOver", image(Color{1, 1, 0, 1}));
    own->SetTexture("_TestBase", image(Color{1, 0, 1, 1}));
    auto broken = std::make_shared<eng::Material>("Test/Mixed");
    broken->SetColor("_TestTint", Color::Green());
    auto noPixels = std::make_shared<eng::Image>();
    noPixels->width = noPixels->height = 4;
    broken->SetTexture("_TestOver", noPixels);
    const Vec3 nearPos{-1.8f, 0, 0}, middlePos{0, 0, 0.3f}, farPos{1.8f, 0, 0.6f};
    Draw("Own", eng::Mesh::Quad({1.6f, 1.6f}), own, nearPos);
    Draw("Broken", eng::Mesh::Quad({1.6f, 1.6f}), broken, middlePos);
    Draw("Plain", eng::Mesh::Quad({1.6f, 1.6f}), std::make_shared<eng::Material>("Test/Mixed"), farPos);

    eng::log::Capture capture;
    cam->Render();
    auto expectNear = [](Color got, Color want, const char* what) {
        EXPECT_NEAR(got.r, want.r, 0.05f) << what;
        EXPECT_NEAR(got.g, want.g, 0.05f) << what;
        EXPECT_NEAR(got.b, want.b, 0.05f) << what;
    };
    expectNear(PixelOf(*cam, nearPos), {0.5f, 0, 0, 1}, "its own values, each texture on its own unit");
    expectNear(PixelOf(*cam, middlePos), {0, 0.5f, 0.5f, 1},
               "the default texture for one that cannot be drawn");
    expectNear(PixelOf(*cam, farPos), {0.5f, 0, 0.5f, 1}, "every default, nothing of the others");
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 1u) << "the broken texture is told once";
}

TEST_F(RenderFrameTest, EveryTextureAMaterialNamesReachesTheSamplerOfThatName) {
    // Only "_MainTex" is declared; "_TestMask" and "_TestGlow" are read by the GLSL alone. Each must sample
    // its own texture (a sampler left on unit 0 would read the main texture), or white when none is set.
    eng::Shader s = render_test::InMemory("Test/Masked", R"(
uniform sampler2D _MainTex;
uniform sampler2D _TestMask;
uniform sampler2D _TestGlow;
void main() {
    fragColor = vec4(texture(_MainTex, vUv).r, texture(_TestMask, vUv).g, texture(_TestGlow, vUv).b, 1.0);
})");
    eng::Shader::Register(s);
    auto image = [](Color c) { return std::make_shared<eng::Image>(1, 1, c); };
    eng::Camera* cam = CaptureCamera({0, 0, -5}, {0, 0, 0}, 64);
    auto masked = std::make_shared<eng::Material>("Test/Masked");
    masked->SetMainTexture(image(Color{1, 0, 0, 1}));
    masked->SetTexture("_TestMask", image(Color{0, 1, 0, 1}));
    auto plain = std::make_shared<eng::Material>("Test/Masked");
    plain->SetMainTexture(image(Color{0, 0, 0, 1}));
    const Vec3 left{-1.2f, 0, 0}, right{1.2f, 0, 0};
    Draw("Masked", eng::Mesh::Quad({2, 2}), masked, left);
    eng::GameObject* blocked = Draw("Blocked", eng::Mesh::Quad({2, 2}), plain, right);
    auto props = std::make_shared<eng::MaterialPropertyBlock>();
    props->SetTexture("_TestGlow", image(Color{0, 0, 0, 1}));
    blocked->GetComponent<eng::MeshRenderer>()->SetPropertyBlock(props);

    cam->Render();
    const Color a = PixelOf(*cam, left), b = PixelOf(*cam, right);
    EXPECT_GT(a.r, 0.9f);
    EXPECT_GT(a.g, 0.9f) << "the mask reaches its sampler";
    EXPECT_GT(a.b, 0.9f) << "an unset texture reads white";
    EXPECT_LT(b.r, 0.1f);
    EXPECT_GT(b.g, 0.9f) << "an unset texture reads white, not the main texture";
    EXPECT_LT(b.b, 0.1f) << "a property block's texture reaches its sampler";
}

TEST_F(RenderFrameTest, UntilTheProgramNamesADefaultShaderPlainMaterialsDrawFlat) {
    eng::Camera* cam = CaptureCamera({0, 0, -5}, {0, 0, 0}, 32);
    Draw("Plain", eng::Mesh::Quad({2, 2}), std::make_shared<eng::Material>(), {0, 0, 0});
    cam->Render();
    const Color c = PixelOf(*cam, {0, 0, 0});
    EXPECT_NEAR(c.r, 0.8f, 0.02f);
    EXPECT_NEAR(c.b, 0.8f, 0.02f);
}

TEST_F(RenderFrameTest, ScreenshotsAndRenderTexturesBothReadRowsTopDown) {
    eng::Shader::Register(
        render_test::InMemory("Test/Unlit", "uniform vec4 _Color;\nvoid main() { fragColor = _Color; }"));
    auto green = std::make_shared<eng::Material>("Test/Unlit");
    green->SetColor(Color::Green());
    // A quad over the upper half of both views.
    Draw("Top", eng::Mesh::Quad({20, 10}), green, {0, 5, 0});
    eng::Camera* capture = CaptureCamera({0, 0, -5}, {0, 0, 0}, 32);
    auto* screenObj = engine_.world().CreateGameObject("Screen");
    screenObj->transform().SetPosition({0, 0, -5});
    auto* screen = screenObj->AddComponent<eng::Camera>();
    screen->clearFlags = eng::ClearFlags::SolidColor;
    screen->backgroundColor = Color{0, 0, 0, 1};

    capture->Render();
    const eng::Image& texture = *capture->targetTexture->image;
    EXPECT_GT(texture.GetPixel(16, 3).g, 0.9f);
    EXPECT_LT(texture.GetPixel(16, 28).g, 0.1f);
    const eng::Image frame = DrawFrames(1);
    EXPECT_GT(frame.GetPixel(kWidth / 2, 20).g, 0.9f);
    EXPECT_LT(frame.GetPixel(kWidth / 2, kHeight - 20).g, 0.1f);
    EXPECT_EQ(frame.GetPixel(kWidth / 2, kHeight - 20).a, 1.0f) << "a screenshot is opaque";
}

// The lit pass and the shadow map pose a character the same on the GPU as the CPU bake does.
TEST_F(RenderFrameTest, ACharacterSkinnedOnTheGpuLooksAsTheCpuPoseInTheLitAndShadowPasses) {
    RegisterGameShaders();
    renderer_->settings().fog = false;
    eng::Shader::Register(render_test::InMemory("Test/Shadowed", R"(
uniform sampler2DShadow _ShadowMap;
uniform float _ShadowsOn;
void main() {
    float light = _ShadowsOn > 0.5 ? texture(_ShadowMap, vShadowPos.xyz / vShadowPos.w) : 1.0;
    fragColor = vec4(vec3(light), 1.0);
})"));
    auto* sun = engine_.world().CreateGameObject("Sun");
    sun->transform().LookAt({0.3f, -1, 0.2f});
    sun->AddComponent<eng::Light>()->shadowStrength = 1.0f;
    Draw("Ground", eng::Mesh::Plane({30, 30}), std::make_shared<eng::Material>("Test/Shadowed"), {0, 0, 0});
    auto lit = std::make_shared<eng::Material>("Slowshot/Lit");
    lit->SetColor({0.9f, 0.5f, 0.2f, 1.0f});
    const Arm arm = AddArm(engine_.world(), {0, 4, 0}, lit);
    ASSERT_TRUE(arm.skin->SkinsOnGpu());
    eng::Camera* front = CaptureCamera({0, 4, -5}, {0, 4, 0}, 128);
    // The ground under the arm, seen from below the arm: only its shadow is in view.
    eng::Camera* below = CaptureCamera({0, 1.5f, 0}, {0, 0, 0}, 128);
    below->fieldOfView = 120.0f;

    auto capture = [&](eng::Camera* cam) {
        cam->Render();
        return *cam->targetTexture->image;
    };
    const eng::Image gpuLit = capture(front), gpuShadow = capture(below);
    arm.skin->SetBlendShapeWeight(0, 50.0f);  // the CPU poses the arm from here
    ASSERT_FALSE(arm.skin->SkinsOnGpu());
    const eng::Image cpuLit = capture(front), cpuShadow = capture(below);
    arm.elbow->SetLocalEulerAngles({0, 0, 0});  // the bind pose, for contrast
    const eng::Image restLit = capture(front), restShadow = capture(below);

    const int pixels = 128 * 128;
    EXPECT_LT(PixelsApart(gpuLit, cpuLit, 6), pixels / 200) << "lit pass";
    EXPECT_LT(PixelsApart(gpuShadow, cpuShadow, 6), pixels / 200) << "shadow map";
    EXPECT_GT(PixelsApart(cpuLit, restLit, 6), pixels / 50) << "the pose shows in the lit picture";
    EXPECT_GT(PixelsApart(cpuShadow, restShadow, 6), pixels / 50) << "and in the shadow";
}

// A steady frame of a character whose bones move sends no vertex data: only its matrices.
TEST_F(RenderFrameTest, AMovingCharacterSkinnedOnTheGpuIsNotUploadedAgain) {
    RegisterGameShaders();
    const Arm arm = AddArm(engine_.world(), {0, 1, 5}, std::make_shared<eng::Material>("Slowshot/Lit"));
    eng::Camera* cam = CaptureCamera({0, 1, -2}, {0, 1, 5}, 32);
    cam->SetEnabled(true);
    engine_.RunFrames(1);
    EXPECT_GE(renderer_->stats().meshUploads, 1) << "the bind pose, once";
    for (float angle : {20.0f, 40.0f}) {
        arm.elbow->SetLocalEulerAngles({0, 0, angle});
        engine_.RunFrames(1);
        EXPECT_EQ(renderer_->stats().meshUploads, 0) << angle;
    }
    // Posed on the CPU, every new pose is a new mesh to upload.
    arm.skin->SetBlendShapeWeight(0, 10.0f);
    engine_.RunFrames(1);
    arm.elbow->SetLocalEulerAngles({0, 0, 60});
    engine_.RunFrames(1);
    EXPECT_EQ(renderer_->stats().meshUploads, 1);
}

// Every pass that draws characters has its skinned variant: the outline's hull, the x-ray, the gray lit look.
struct SkinnedPass {
    const char* name;
    std::vector<std::string> shaders;  // the arm's materials in order
    float grayscale;
};

class SkinnedPassTest : public RenderFrameTest, public ::testing::WithParamInterface<SkinnedPass> {};

TEST_P(SkinnedPassTest, PosesTheArmOnTheGpuAsTheCpuDoes) {
    RegisterGameShaders();
    renderer_->settings().fog = false;
    std::vector<eng::MaterialPtr> materials;
    for (const std::string& s : GetParam().shaders) {
        auto m = std::make_shared<eng::Material>(s);
        m->SetColor({0.9f, 0.5f, 0.2f, 1.0f});
        m->SetFloat("_Grayscale", GetParam().grayscale);
        m->SetFloat("_OutlineWidth", 0.1f);
        materials.push_back(m);
    }
    const Arm arm = AddArm(engine_.world(), {0, 4, 0}, materials[0]);
    arm.skin->SetSharedMaterials(materials);
    ASSERT_TRUE(arm.skin->SkinsOnGpu());
    eng::Camera* front = CaptureCamera({0, 4, -5}, {0, 4, 0}, 96);
    auto capture = [&] {
        front->Render();
        return *front->targetTexture->image;
    };
    const eng::Image black(96, 96, Color{0, 0, 0, 1});
    const eng::Image gpu = capture();
    arm.skin->SetBlendShapeWeight(0, 50.0f);
    ASSERT_FALSE(arm.skin->SkinsOnGpu());
    const eng::Image cpu = capture();
    EXPECT_GT(PixelsApart(gpu, black, 6), 96 * 96 / 20) << "the arm is drawn";
    EXPECT_LT(PixelsApart(gpu, cpu, 6), 96 * 96 / 200);
}

INSTANTIATE_TEST_SUITE_P(
    Passes, SkinnedPassTest,
    ::testing::Values(SkinnedPass{"Gray", {"Slowshot/Lit"}, 1.0f},
                      SkinnedPass{
                          "Outline", {"Slowshot/Lit", "Slowshot/OutlineMask", "Slowshot/OutlineFill"}, 0.0f},
                      SkinnedPass{"XRay", {"Slowshot/XRay"}, 0.0f}),
    [](const ::testing::TestParamInfo<SkinnedPass>& i) { return std::string(i.param.name); });

TEST_F(RenderFrameTest, TheNullRendererDrawsNothingAndCapturesNothing) {
    // Puts the renderer into its null state. TearDown calls this again, so ShutdownGraphics has to
    // accept a second call.
    renderer_->ShutdownGraphics();
    auto* cam = engine_.world().CreateGameObject("Capture")->AddComponent<eng::Camera>();
    cam->targetTexture = std::make_shared<eng::RenderTexture>(8, 8);
    engine_.RunFrames(2);
    // The camera is left enabled, so the zero count below covers both the engine's frames and this
    // direct request.
    cam->Render();
    EXPECT_EQ(cam->targetTexture->renderCount, 0u);
    EXPECT_TRUE(renderer_->ReadPixels().empty());
    eng::log::Capture capture;
    EXPECT_FALSE(renderer_->Screenshot("/tmp/never.png"));
    EXPECT_TRUE(capture.Contains(eng::log::Level::Error, "null renderer"));
}

}  // namespace
