// The water setter's search and its block, the one-off player's graph, and captures without graphics.
#include <gtest/gtest.h>

#include "effects/CaptureTool.h"
#include "effects/RealtimeCapture.h"
#include "effects/SimplePlay.h"
#include "effects/WaterPropertyBlockSetter.h"
#include "engine/anim/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "support/EngineTest.h"

namespace {

using eng::Color;

// This is a layer index, not a mask: the mask for it is 1u << 4, that is 16.
constexpr int kWaterLayer = 4;

// The scene holds one setter that does nothing by itself, so each test decides when the search and
// the update run.
class WaterScene : public testing_support::EngineTest {
protected:
    eng::MaterialPtr water = std::make_shared<eng::Material>();
    eng::MaterialPtr stone = std::make_shared<eng::Material>();
    WaterPropertyBlockSetter* setter = nullptr;

    // The order of the materials is the order of the renderer's slots, which the search by
    // material depends on.
    eng::MeshRenderer* Plane(const char* name, int layer, std::vector<eng::MaterialPtr> materials) {
        eng::GameObject* g = world().CreateGameObject(name);
        g->SetLayer(layer);
        g->AddComponent<eng::MeshFilter>()->mesh = eng::Mesh::Plane({4, 4}, 1);
        auto* r = g->AddComponent<eng::MeshRenderer>();
        r->SetSharedMaterials(std::move(materials));
        return r;
    }
    void SetUp() override {
        setter = world().CreateGameObject("Water Settings")->AddComponent<WaterPropertyBlockSetter>();
        // Clearing the flag after AddComponent is early enough, because the setter does not
        // initialize before the first frame.
        setter->autoInit = false;
    }
};

// All three planes carry stone, so only the layer can tell them apart. The find type is left at
// its default, which this test therefore expects to be the search by layer.
TEST_F(WaterScene, ByLayerEveryRendererOnTheWaterLayerGetsTheBlock) {
    eng::MeshRenderer* a = Plane("Pool", kWaterLayer, {stone});
    eng::MeshRenderer* b = Plane("Harbour", kWaterLayer, {stone});
    eng::MeshRenderer* dry = Plane("Quay", 0, {stone});
    setter->waterLayers = eng::LayerMask(1u << kWaterLayer);
    setter->InitializeWater();
    ASSERT_EQ(setter->waterSurfacesRenderers.size(), 2u);
    // This has to be an ASSERT: with a null block, the comparisons below would hold for renderers
    // that were given nothing.
    ASSERT_TRUE(setter->MaterialPropertyBlock());
    EXPECT_EQ(a->propertyBlock(), setter->MaterialPropertyBlock());
    EXPECT_EQ(b->propertyBlock(), setter->MaterialPropertyBlock());
    EXPECT_FALSE(dry->propertyBlock());
}

// Three slots hold a searched material but only two renderers do. Adding one entry per slot would
// list the renderer with water and foam twice and give a size of 3.
TEST_F(WaterScene, ByMaterialARendererIsFoundOnceWhateverSlotHoldsTheWater) {
    eng::MaterialPtr foam = std::make_shared<eng::Material>();
    eng::MeshRenderer* second = Plane("Canal", 0, {stone, water});
    Plane("Twice", 0, {water, foam});
    Plane("Road", 0, {stone});
    setter->findWaterType = WaterPropertyBlockSetter::FindWaterType::FindByMaterials;
    setter->waterMaterials = {water, foam};
    setter->InitializeWater();
    ASSERT_EQ(setter->waterSurfacesRenderers.size(), 2u);
    EXPECT_EQ(second->propertyBlock(), setter->MaterialPropertyBlock());
}

// No plane exists here and InitializeWater is not called, so UpdateWater has to fill the block on
// its own. The values of the float fields all differ, so swapping two of them, such as waterDeep
// and waterDepthParam, fails the test.
TEST_F(WaterScene, EveryFieldReachesItsShaderProperty) {
    setter->waterColor = {0.1f, 0.2f, 0.3f, 0.4f};
    setter->textureVisibility = {0.5f, 0.5f, 0.5f, 0.25f};
    setter->farColor = {0.0f, 0.1f, 0.2f, 1.0f};
    setter->borderColor = {1.0f, 1.0f, 0.9f, 0.8f};
    setter->waterTile = {2.0f, 3.0f};
    setter->distortionTile = {4.0f, 5.0f};
    setter->moveDirection = {0.6f, -0.7f};
    setter->farColorDistance = 41.0f;
    setter->waterHeight = 0.07f;
    setter->waterDeep = 0.3f;
    setter->waterDepthParam = 0.9f;
    setter->waterMinAlpha = 0.45f;
    setter->borderWidth = 0.02f;
    setter->UpdateWater();
    const eng::PropertySet& p = setter->MaterialPropertyBlock()->properties();
    EXPECT_EQ(p.colors.at("_WaterColor").b, 0.3f);
    EXPECT_EQ(p.colors.at("_IntersectionsColor").a, 0.25f);
    EXPECT_EQ(p.colors.at("_farColor").g, 0.1f);
    EXPECT_EQ(p.colors.at("_BorderColor").b, 0.9f);
    EXPECT_EQ(p.vectors.at("_Tiling"), eng::Vec4(2, 3, 0, 0));
    EXPECT_EQ(p.vectors.at("_DistTiling"), eng::Vec4(4, 5, 0, 0));
    EXPECT_EQ(p.vectors.at("_MoveDirection"), eng::Vec4(0.6f, 0.0f, -0.7f, 0.0f))
        << "the flow lies on x and z";
    EXPECT_EQ(p.floats.at("_farColorDistance"), 41.0f);
    EXPECT_EQ(p.floats.at("_WaterHeight"), 0.07f);
    EXPECT_EQ(p.floats.at("_WaterDeep"), 0.3f);
    EXPECT_EQ(p.floats.at("_WaterDepth"), 0.9f);
    EXPECT_EQ(p.floats.at("_WaterMinAlpha"), 0.45f);
    EXPECT_EQ(p.floats.at("_BorderWidth"), 0.02f);
    EXPECT_EQ(p.textures.count("_WaterTex"), 0u) << "an unset texture keeps the material's own";
    EXPECT_EQ(p.textures.count("_DistTex"), 0u);

    setter->waterTex = std::make_shared<eng::Image>(2, 2);
    // The properties are fetched again after this update instead of through p, so the check does
    // not depend on the block staying the same object.
    setter->UpdateWater();
    EXPECT_EQ(setter->MaterialPropertyBlock()->properties().textures.at("_WaterTex"), setter->waterTex);
}

// WaterPlanes is a list of its own: switching works on these objects without a search having run
// before.
TEST_F(WaterScene, WaterPlanesSwitchOffAndOn) {
    eng::MeshRenderer* a = Plane("Pool", kWaterLayer, {water});
    setter->WaterPlanes = {&a->gameObject()};
    setter->DisableWater();
    EXPECT_FALSE(a->gameObject().activeSelf());
    setter->EnableWater();
    EXPECT_TRUE(a->gameObject().activeSelf());
}

TEST_F(WaterScene, AutoInitFindsAndAppliesOnTheFirstFrame) {
    eng::MeshRenderer* a = Plane("Pool", kWaterLayer, {water});
    // This setter keeps the default autoInit while the fixture's own is turned off, so a block on
    // the plane can only come from this one. The check before the first frame shows that adding
    // the component applies nothing yet.
    auto* own = world().CreateGameObject("Auto")->AddComponent<WaterPropertyBlockSetter>();
    EXPECT_FALSE(a->propertyBlock());
    Frames(1);
    EXPECT_EQ(a->propertyBlock(), own->MaterialPropertyBlock());
}

TEST_F(WaterScene, SwitchedOffTheLevelsWaterPlanesGoWhenTheSetterStarts) {
    eng::MeshRenderer* a = Plane("Pool", kWaterLayer, {water});
    setter->WaterPlanes = {&a->gameObject()};
    // The flag is static and outlives the test, so it is put back right after the frame; otherwise
    // later tests would start with water off. The planes go although autoInit is false on this
    // setter.
    WaterPropertyBlockSetter::waterOn = false;
    Frames(1);
    WaterPropertyBlockSetter::waterOn = true;
    EXPECT_FALSE(a->gameObject().activeSelf());
}

class OneOff : public testing_support::EngineTest {};

TEST_F(OneOff, PlaysAfterItsDelayAndKeepsOneGraphAtATime) {
    eng::GameObject* g = world().CreateGameObject("Crate");
    g->AddComponent<eng::Animator>();
    eng::GameObject* fx = world().CreateGameObject("Sparkle");
    fx->SetActive(false);
    auto* play = g->AddComponent<SimplePlay>();
    auto clip = std::make_shared<eng::AnimationClip>();
    clip->name = "pop";
    play->clip = clip;
    play->effect = fx;
    Frames(1);
    // The 0.02 s margin has to be longer than one frame. A frame that starts just under the limit
    // must still end before the delay is over, or the check inside the loop would fail. The three
    // frames after it carry the time past the delay.
    while (time().time() < SimplePlay::kDelay - 0.02) {
        Frames(1);
        ASSERT_FALSE(fx->activeSelf());
    }
    Frames(3);
    EXPECT_TRUE(fx->activeSelf());
    ASSERT_TRUE(play->graph);
    EXPECT_EQ(g->GetComponent<eng::Animator>()->controller(), play->graph);

    // A weak pointer watches the old graph without keeping it alive. It expires only when every
    // owner has let go, the animator as well as the component, so a second Play must replace the
    // graph in both.
    std::weak_ptr<eng::AnimatorController> first = play->graph;
    play->Play();
    EXPECT_TRUE(first.expired()) << "the previous graph is let go";
    EXPECT_EQ(g->GetComponent<eng::Animator>()->controller(), play->graph);
}

class Capture : public testing_support::EngineTest {};

TEST_F(Capture, WithoutGraphicsAPictureOfTheAskedSizeAndTheCameraKeepsItsTarget) {
    engine.AddModule<eng::Renderer>(engine);
    eng::GameObject* g = world().CreateGameObject("Capture Camera");
    auto* cam = g->AddComponent<eng::Camera>();
    auto own = std::make_shared<eng::RenderTexture>(16, 16);
    cam->targetTexture = own;
    // The camera starts switched off and with a target of its own, so the test can see that the
    // capture puts both back.
    g->SetActive(false);
    auto* capture = world().CreateGameObject("Capture")->AddComponent<RealtimeCapture>();
    capture->captureCamera = cam;
    // The height comes before the width in this call: 128, 256 gives a picture 256 wide and 128
    // high.
    eng::ImagePtr picture = capture->CaptureTexture({1, 2, 3}, eng::Quat(1, 0, 0, 0), 128, 256);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 256);
    EXPECT_EQ(picture->height, 128);
    EXPECT_EQ(picture->rgba.size(), 256u * 128u * 4u);
    // The caller gets a picture of the right size even when nothing was drawn; this flag tells the
    // two cases apart.
    EXPECT_FALSE(capture->lastCaptureRendered);
    EXPECT_EQ(cam->targetTexture, own) << "the camera draws where it drew before";
    EXPECT_FALSE(g->activeSelf()) << "the capture camera is off again";
    // Unlike the target and the active state, the position is not restored: the camera stays where
    // the picture was taken.
    EXPECT_EQ(g->transform().position(), eng::Vec3(1, 2, 3));
}

TEST_F(Capture, TheCopyTakesTheReadBackPixelsAsTheyAre) {
    eng::RenderTexture rt(3, 2);
    // Four different channel values make any swap of channels visible.
    rt.image = std::make_shared<eng::Image>(3, 2, Color{0.2f, 0.4f, 0.6f, 0.8f});
    rt.renderCount = 1;
    eng::ImagePtr copy = CaptureTool::RenderTextureToTexture2D(rt);
    EXPECT_EQ(copy->rgba, rt.image->rgba) << "RGBA order kept";
    EXPECT_NE(copy, rt.image);
    // With a render count of 0 the texture counts as never drawn. The copy must then be 3 * 2 * 4
    // = 24 zero bytes, although rt.image still holds the old colour.
    rt.renderCount = 0;
    EXPECT_EQ(CaptureTool::RenderTextureToTexture2D(rt)->rgba, std::vector<uint8_t>(3 * 2 * 4, 0));
}

}  // namespace
