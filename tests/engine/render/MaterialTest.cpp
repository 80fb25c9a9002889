/*
 * Checks how materials are shared, cloned and passed on to drawing. Renderers start out with one
 * shared material, and asking for their own makes a private copy, while a property block changes
 * values without creating a material. The draw tests call CollectDraws directly and inspect the
 * resulting items, so they need no graphics context. The remaining tests cover texture scale and
 * offset, keywords, and the fallback for an unknown shader.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "support/EngineTest.h"

namespace {

using eng::Color;

class MaterialTest : public testing_support::EngineTest {
  protected:
    // Each call makes a new object with its own box mesh, but the material pointer is handed on as
    // it is, so two renderers given the same pointer really share it.
    eng::MeshRenderer* MakeRenderer(const eng::MaterialPtr& shared) {
        auto* g = world().CreateGameObject("Prop");
        g->AddComponent<eng::MeshFilter>()->mesh = eng::Mesh::Box();
        auto* r = g->AddComponent<eng::MeshRenderer>();
        r->SetSharedMaterial(shared);
        return r;
    }
};

TEST_F(MaterialTest, MaterialClonesOnceAndLeavesTheSharedOneAlone) {
    auto shared = std::make_shared<eng::Material>("Slowshot/Lit");
    shared->SetColor(Color::Blue());
    auto* a = MakeRenderer(shared);
    auto* b = MakeRenderer(shared);
    // This has to come before the call to material(), which replaces the shared pointer in this
    // renderer with its clone.
    EXPECT_EQ(a->sharedMaterial(), shared);  // reading the shared material never clones
    eng::MaterialPtr own = a->material();
    EXPECT_NE(own, shared);
    EXPECT_EQ(a->material(), own) << "the instance is made once";
    own->SetColor(Color::Red());
    EXPECT_EQ(shared->color(), Color::Blue());
    EXPECT_EQ(b->sharedMaterial()->color(), Color::Blue());
    EXPECT_EQ(a->sharedMaterial(), own) << "after instancing, the renderer draws its own copy";
}

TEST_F(MaterialTest, TextureScaleAndOffsetShareTheStVector) {
    eng::Material m;
    m.SetTextureScale("_MainTex", {2, 3});
    m.SetTextureOffset("_MainTex", {0.25f, 0.5f});
    // Scale sits in x and y and offset in z and w, so setting one must leave the other half of the
    // vector alone.
    EXPECT_EQ(m.GetVector("_MainTex_ST"), eng::Vec4(2, 3, 0.25f, 0.5f));
    EXPECT_EQ(m.GetTextureScale("_MainTex"), eng::Vec2(2, 3));
    // A texture name that was never set reads as the identity: offset 0 and scale 1.
    EXPECT_EQ(m.GetTextureOffset("_Other"), eng::Vec2(0));
    EXPECT_EQ(m.GetTextureScale("_Other"), eng::Vec2(1));
}

TEST_F(MaterialTest, KeywordsAndCloneCopyEverything) {
    eng::Material m("Slowshot/Lit");
    m.SetFloat("_Grayscale", 1.0f);
    m.EnableKeyword("DECAL_COLOR_MAP");
    auto c = m.Clone();
    EXPECT_TRUE(c->IsKeywordEnabled("DECAL_COLOR_MAP"));
    EXPECT_FLOAT_EQ(c->GetFloat("_Grayscale"), 1.0f);
    // Changes the clone after copying, which shows that the two keyword sets are separate and not
    // one set behind two materials.
    c->DisableKeyword("DECAL_COLOR_MAP");
    EXPECT_TRUE(m.IsKeywordEnabled("DECAL_COLOR_MAP"));
}

TEST_F(MaterialTest, PropertyBlockIsSharedByRenderersAndReachesTheirDrawItems) {
    auto shared = std::make_shared<eng::Material>();
    auto block = std::make_shared<eng::MaterialPropertyBlock>();
    block->SetColor("_Color", Color::Green());
    auto* a = MakeRenderer(shared);
    auto* b = MakeRenderer(shared);
    a->SetPropertyBlock(block);
    b->SetPropertyBlock(block);
    std::vector<eng::DrawItem> items;
    // CollectDraws appends to the list, so items[0] comes from a and items[1] from b.
    a->CollectDraws({}, items);
    b->CollectDraws({}, items);
    ASSERT_EQ(items.size(), 2u);
    Color c;
    // GetColor reports whether the block holds the name and writes the value through its second
    // argument. The null test before it guards the call.
    ASSERT_TRUE(items[1].block && items[1].block->GetColor("_Color", c));
    EXPECT_EQ(c, Color::Green());
    EXPECT_EQ(items[0].material, items[1].material) << "a block must not create materials";
}

TEST_F(MaterialTest, ExtraMaterialsDrawTheWholeMeshAgain) {
    auto* r = MakeRenderer(std::make_shared<eng::Material>());
    // With the first material this makes three, and each yields one item. Submesh -1 stands for
    // the whole mesh, so the added materials draw all of it again.
    r->AddMaterial(std::make_shared<eng::Material>("Slowshot/OutlineMask"));
    r->AddMaterial(std::make_shared<eng::Material>("Slowshot/OutlineFill"));
    std::vector<eng::DrawItem> items;
    r->CollectDraws({}, items);
    ASSERT_EQ(items.size(), 3u);
    for (const auto& d : items) EXPECT_EQ(d.submesh, -1);
    EXPECT_FALSE(items[2].castShadows) << "the outline passes cast no shadow";
}

TEST_F(MaterialTest, UnknownShaderLogsOnceAndFallsBackToLit) {
    // The capture must be open before the first material is built, since the warning is logged
    // during construction. The second material with the same name must add none, so the count
    // stays at 1.
    eng::log::Capture capture;
    eng::Material m("Slowshot/DoesNotExist");
    eng::Material again("Slowshot/DoesNotExist");
    EXPECT_EQ(m.shader()->name, "Slowshot/Lit");
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 1u);
}

}  // namespace
