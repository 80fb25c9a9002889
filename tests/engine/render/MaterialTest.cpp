/*
 * Checks how materials store, inherit and copy their properties, how they find their shaders, and
 * what renderers put into their draw items. Results are read from those items and from the
 * materials, not from rendered pixels. Shaders are registered by name in a global table and
 * assigned to roles that are global too, so the suite registers its own under Test/ names once,
 * and the tests then create materials by those names. Renderers are built through one helper that
 * hands them a shared material.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderData.h"
#include "engine/scene/GameObject.h"
#include "support/EngineTest.h"
#include "tests/engine/render/TestShaders.h"

namespace {

using eng::Color;

class MaterialTest : public testing_support::EngineTest {
protected:
    // Runs once before the first test of the suite, and the shaders stay registered for all of
    // them. Tests should therefore not register these names again with other settings.
    static void SetUpTestSuite() {
        eng::Shader::Register(render_test::InMemory("Test/Plain", "void main() { fragColor = vec4(1.0); }"));
        eng::Shader pass = render_test::InMemory("Test/Pass", "void main() { fragColor = vec4(1.0); }");
        pass.castsShadows = false;
        pass.queue = eng::RenderQueue::kTransparent;
        eng::Shader::Register(pass);
        eng::Shader levels = render_test::InMemory("Test/Levels", "void main() { fragColor = vec4(1.0); }");
        // One default of each kind (float, colour, vector and texture), so that the test of unset
        // properties can follow every lookup to the shader.
        levels.defaults.floats["_TestLevel"] = 2.5f;
        levels.defaults.colors["_TestTint"] = Color::Red();
        levels.defaults.vectors["_TestWave"] = {1, 2, 3, 4};
        levels.defaults.textures["_TestMask"] = std::make_shared<eng::Image>(1, 1, Color::Clear());
        eng::Shader::Register(levels);
    }

    // Each test gets a new fixture, so this member is built and destroyed around every one. The
    // unknown-shader test depends on no default role being assigned when it starts.
    render_test::RolesCleared roles_;
    // Several renderers may be given the same material. The box mesh gives CollectDraws something
    // to list.
    eng::MeshRenderer* MakeRenderer(const eng::MaterialPtr& shared) {
        auto* g = world().CreateGameObject("Prop");
        g->AddComponent<eng::MeshFilter>()->mesh = eng::Mesh::Box();
        auto* r = g->AddComponent<eng::MeshRenderer>();
        r->SetSharedMaterial(shared);
        return r;
    }
};

TEST_F(MaterialTest, MaterialClonesOnceAndLeavesTheSharedOneAlone) {
    auto shared = std::make_shared<eng::Material>("Test/Plain");
    shared->SetColor(Color::Blue());
    auto* a = MakeRenderer(shared);
    auto* b = MakeRenderer(shared);
    EXPECT_EQ(a->sharedMaterial(), shared);  // reading the shared material never clones
    // The first call to material() makes the renderer's private copy and puts it in the shared
    // one's place. Later calls return that same copy, and the other renderer keeps the original.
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
    // One vector holds both settings, scale in x and y and offset in z and w. Setting the offset
    // second must keep the scale: (2, 3) and (0.25, 0.5) become (2, 3, 0.25, 0.5).
    EXPECT_EQ(m.GetVector("_MainTex_ST"), eng::Vec4(2, 3, 0.25f, 0.5f));
    EXPECT_EQ(m.GetTextureScale("_MainTex"), eng::Vec2(2, 3));
    // A texture that was never set up reads as offset 0 and scale 1, which leaves its coordinates
    // unchanged.
    EXPECT_EQ(m.GetTextureOffset("_Other"), eng::Vec2(0));
    EXPECT_EQ(m.GetTextureScale("_Other"), eng::Vec2(1));
}

TEST_F(MaterialTest, KeywordsAndCloneCopyEverything) {
    eng::Material m("Test/Plain");
    m.SetFloat("_TestLevel", 1.0f);
    m.EnableKeyword("TEST_VARIANT");
    auto c = m.Clone();
    EXPECT_TRUE(c->IsKeywordEnabled("TEST_VARIANT"));
    EXPECT_FLOAT_EQ(c->GetFloat("_TestLevel"), 1.0f);
    // Changing the clone afterwards shows that the keyword set was copied and is not shared
    // between the two.
    c->DisableKeyword("TEST_VARIANT");
    EXPECT_TRUE(m.IsKeywordEnabled("TEST_VARIANT"));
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
    a->CollectDraws({}, items);
    // CollectDraws appends to the list and does not clear it, so the two calls leave one item for
    // each renderer.
    b->CollectDraws({}, items);
    ASSERT_EQ(items.size(), 2u);
    Color c;
    // GetColor returns whether the block holds the property and writes the value to its second
    // argument; c is meaningful only after a true result.
    ASSERT_TRUE(items[1].block && items[1].block->GetColor("_Color", c));
    EXPECT_EQ(c, Color::Green());
    EXPECT_EQ(items[0].material, items[1].material) << "a block must not create materials";
}

TEST_F(MaterialTest, ExtraMaterialsDrawTheWholeMeshAgain) {
    auto* r = MakeRenderer(std::make_shared<eng::Material>());
    r->AddMaterial(std::make_shared<eng::Material>("Test/Pass"));
    r->AddMaterial(std::make_shared<eng::Material>("Test/Pass"));
    std::vector<eng::DrawItem> items;
    r->CollectDraws({}, items);
    // The renderer's own material comes first and the added ones follow in order: 1 + 2 = 3 items,
    // each with submesh -1 for the whole mesh. The last one therefore carries the Test/Pass
    // shader, registered with castsShadows off.
    ASSERT_EQ(items.size(), 3u);
    for (const auto& d : items) EXPECT_EQ(d.submesh, -1);
    EXPECT_FALSE(items[2].castShadows) << "a pass whose shader casts no shadow";
}

TEST_F(MaterialTest, UnknownShaderLogsOnceAndFallsBackToTheDefault) {
    eng::log::Capture capture;
    // With no default role assigned, an unknown name ends up at the engine's built-in Engine/Flat.
    // Once a default is assigned, the same situation gives that shader instead.
    EXPECT_EQ(eng::Material("Test/DoesNotExist").shader()->name, "Engine/Flat") << "no default named yet";
    eng::Shader::Assign(eng::ShaderRole::Default, "Test/Plain");
    eng::Material m("Test/NeitherDoesThis");
    eng::Material again("Test/NeitherDoesThis");
    EXPECT_EQ(m.shader()->name, "Test/Plain");
    EXPECT_EQ(eng::Material().shader()->name, "Test/Plain");
    // Three materials asked for an unknown shader, but two of them used the same name, so only two
    // warnings are logged. A material made without any name takes the default silently.
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 2u) << "once per unknown name";
}

TEST_F(MaterialTest, AnUnsetPropertyReadsAsTheShadersDefaultThenTheNeutralValue) {
    eng::Material m("Test/Levels");
    // A read looks at the material's own values first, then at the shader's defaults, and last at
    // a neutral value: 0 for a float, white for a colour and null for a texture.
    EXPECT_FLOAT_EQ(m.GetFloat("_TestLevel"), 2.5f);
    EXPECT_EQ(m.GetColor("_TestTint"), Color::Red());
    EXPECT_EQ(m.GetVector("_TestWave"), eng::Vec4(1, 2, 3, 4));
    EXPECT_NE(m.GetTexture("_TestMask"), nullptr);
    EXPECT_FALSE(m.HasProperty("_TestLevel")) << "a default is not the material's own";
    // The material's own value now hides the shader's 2.5.
    m.SetFloat("_TestLevel", 0.5f);
    EXPECT_FLOAT_EQ(m.GetFloat("_TestLevel"), 0.5f);
    EXPECT_FLOAT_EQ(m.GetFloat("_Unknown"), 0.0f);
    EXPECT_EQ(m.GetColor("_Unknown"), Color::White());
    EXPECT_EQ(m.GetTexture("_Unknown"), nullptr);
}

TEST_F(MaterialTest, TheEnginesComponentsDrawWithTheShadersAssignedToTheirRoles) {
    using eng::ShaderRole;
    eng::Shader::Assign(ShaderRole::Default, "Test/Plain");
    eng::Shader::Assign(ShaderRole::Line, "Test/Pass");
    eng::Shader::Assign(ShaderRole::ParticleAdditive, "Test/Levels");
    // Reads the shared material on purpose, as material() would give the component a private copy
    // just for being asked.
    auto shaderOf = [&](eng::RenderComponent* r) { return r->sharedMaterial()->shader()->name; };
    EXPECT_EQ(shaderOf(world().CreateGameObject("L")->AddComponent<eng::LineRenderer>()), "Test/Pass");
    EXPECT_EQ(shaderOf(world().CreateGameObject("T")->AddComponent<eng::TrailRenderer>()), "Test/Pass");
    EXPECT_EQ(shaderOf(world().CreateGameObject("B")->AddComponent<eng::Billboard>()), "Test/Plain")
        << "a role never assigned draws with the default";
    auto* ps = world().CreateGameObject("P")->AddComponent<eng::ParticleSystem>();
    eng::ParticleSettings settings;
    settings.additive = true;
    // The additive flag selects the role, so configuring the same system again must change its
    // shader. The role for ordinary particles is not assigned here, which is why the second result
    // is the default.
    ps->Configure(settings);
    EXPECT_EQ(shaderOf(ps), "Test/Levels");
    settings.additive = false;
    ps->Configure(settings);
    EXPECT_EQ(shaderOf(ps), "Test/Plain");

    eng::log::Capture capture;
    eng::Shader::Assign(ShaderRole::Line, "Test/Unregistered");
    // The failed assignment logs a warning and the role keeps Test/Pass from above, so a mistyped
    // name does not leave it without a shader.
    EXPECT_EQ(eng::Shader::For(ShaderRole::Line)->name, "Test/Pass") << "an unknown name changes nothing";
    EXPECT_TRUE(capture.Contains(eng::log::Level::Warning, "Test/Unregistered"));
}

TEST_F(MaterialTest, ADescriptionWithoutAShaderSharesTheMaterialOfTheDefaultsName) {
    eng::Shader::Assign(eng::ShaderRole::Default, "Test/Levels");
    eng::MaterialDesc unnamed;
    unnamed.color = Color::Blue();
    eng::MaterialDesc named = unnamed;
    named.shader = "Test/Levels";
    const eng::MaterialPtr m = eng::BuildMaterial(unnamed, "/nonexistent");
    EXPECT_EQ(m->shader()->name, "Test/Levels");
    EXPECT_EQ(m->name, "Test/Levels");
    // The same pointer is expected: an empty shader name is resolved to the default before
    // materials are matched, so both descriptions count as equal and share one material.
    EXPECT_EQ(eng::BuildMaterial(named, "/nonexistent"), m);
}

TEST_F(MaterialTest, RegisteringANameAgainReplacesItForNewMaterialsOnly) {
    eng::Shader first = render_test::InMemory("Test/Replaced", "void main() { fragColor = vec4(1.0); }");
    eng::Shader::Register(first);
    eng::Material before("Test/Replaced");
    // Only the queue changes between the two registrations, so it shows which version of the
    // shader a material holds.
    first.queue = eng::RenderQueue::kOverlay;
    eng::Shader::Register(first);
    EXPECT_EQ(eng::Material("Test/Replaced").renderQueue(), eng::RenderQueue::kOverlay);
    // A material keeps the shader it found when it was created. Looking it up by name on each use
    // would give kOverlay here.
    EXPECT_EQ(before.renderQueue(), eng::RenderQueue::kGeometry);
}

}  // namespace
