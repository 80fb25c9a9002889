// The game's shaders as the engine gets them: the roles of the engine's own components, the defaults a
// material reads before anything tints it, and each shader's GLSL files against what it registers.
#include "core/GameShaders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "engine/render/Material.h"
#include "engine/render/RenderData.h"
#include "support/EngineTest.h"

namespace {

using eng::Color;

// Checks the shaders the game registers from two sides: what materials get from them, and what
// their GLSL files declare. The fixture registers the shaders before each test; the first tests
// then look them up by role or name and read defaults through materials. The parametrised test
// runs once per registered name, collects the uniforms from the shader's files as text and
// compares them with the registered textures and defaults.
const std::filesystem::path kShaders = std::filesystem::path(SLOWSHOT_ASSETS_DIR) / "shaders";

class GameShadersTest : public testing_support::EngineTest {
protected:
    void SetUp() override { RegisterGameShaders(); }
};

TEST_F(GameShadersTest, PlainMaterialsAndTheEnginesComponentsDrawWithTheGamesShaders) {
    EXPECT_EQ(eng::Material().shader()->name, "Slowshot/Lit");
    EXPECT_EQ(eng::BuildMaterial({})->shader()->name, "Slowshot/Lit")
        << "a template material naming no shader";
    // Billboard and ParticleAlpha share one shader, so the four roles lead to three names.
    const std::pair<eng::ShaderRole, const char*> roles[] = {
        {eng::ShaderRole::Line, "Slowshot/Line"},
        {eng::ShaderRole::Billboard, "Slowshot/ParticleAlpha"},
        {eng::ShaderRole::ParticleAlpha, "Slowshot/ParticleAlpha"},
        {eng::ShaderRole::ParticleAdditive, "Slowshot/ParticleAdditive"}};
    for (const auto& [role, name] : roles) EXPECT_EQ(eng::Shader::For(role)->name, name);
}

// A body's material as the shipped characters describe it reads the game's values until a death tints it.
TEST_F(GameShadersTest, ABodysMaterialReadsTheGamesDefaultsUntilItIsTinted) {
    eng::MaterialDesc body;
    body.shader = "Slowshot/Lit";
    body.color = Color{0.17f, 0.18f, 0.19f, 1.0f};
    // The description sets neither the floats nor the emission colour read below, so those values
    // can only come from the shader's defaults. The later write goes to the clone.
    const eng::MaterialPtr m = eng::BuildMaterial(body)->Clone();
    EXPECT_FLOAT_EQ(m->GetFloat("_Grayscale"), 0.0f) << "its own colours";
    EXPECT_FLOAT_EQ(m->GetFloat("_Burn"), 1.0f) << "fully charred once drawn burned";
    EXPECT_EQ(m->GetColor("_EmissionColor"), Color::Clear());
    const eng::ImagePtr decal = m->GetTexture("_DecalColorMap");
    ASSERT_NE(decal, nullptr);
    EXPECT_EQ(decal->GetPixel(0, 0).a, 0.0f) << "no decal painted over the body";
    m->SetFloat("_Grayscale", 3.0f);  // a dead body
    // The value comes back as 3, so it is not clamped to the range 0 to 1.
    EXPECT_FLOAT_EQ(m->GetFloat("_Grayscale"), 3.0f);
    EXPECT_FLOAT_EQ(eng::Material("Slowshot/OutlineFill").GetFloat("_OutlineWidth"), 0.0f);
}

// A wrong name gives a usable material instead of a null shader, so callers can read shader()
// without a check.
TEST_F(GameShadersTest, AnUnknownNameDrawsWithTheLitShader) {
    EXPECT_EQ(eng::Material("Slowshot/NoSuchLook").shader()->name, "Slowshot/Lit");
}

// A file that cannot be opened gives an empty string and no error. Its uniforms would then go
// unnoticed, so the parametrised test checks separately that each file exists.
std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Uniform name -> GLSL type, as the shader's files declare them.
std::map<std::string, std::string> DeclaredUniforms(const eng::Shader& s) {
    std::map<std::string, std::string> out;
    // Matches only the plain form: "uniform vec4 _Look;" gives type vec4 and name _Look. Arrays,
    // initialisers and precision qualifiers do not match, while a declaration inside a GLSL
    // comment does.
    const std::regex uniform(R"(uniform\s+(\w+)\s+(\w+)\s*;)");
    for (const std::string& file : {s.vertexFile, s.fragmentFile, s.fragmentPrelude}) {
        if (file.empty()) continue;
        // The regex iterator keeps pointing into this string, so it needs a name and must outlive
        // the loop.
        const std::string text = ReadFile(kShaders / file);
        for (std::sregex_iterator it(text.begin(), text.end(), uniform), end; it != end; ++it)
            out[(*it)[2]] = (*it)[1];
    }
    // A uniform declared in several files appears once, with the type from the last file read.
    return out;
}

class EachGameShader : public GameShadersTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(EachGameShader, ReadsItsFilesBindsEverySamplerAndDefaultsTheGamesUniforms) {
    const eng::ShaderPtr s = eng::Shader::Find(GetParam());
    // If the lookup returned some other shader, the checks below would pass or fail for the wrong
    // files, so the test stops here.
    ASSERT_EQ(s->name, GetParam());
    for (const std::string& file : {s->vertexFile, s->fragmentFile, s->fragmentPrelude})
        if (!file.empty()) {
            EXPECT_TRUE(std::filesystem::exists(kShaders / file)) << file;
        }
    // The game's own uniforms that would otherwise keep the previous material's value.
    const std::set<std::string> defaulted = {"_Grayscale",    "_Burn",      "_EmissionColor",
                                             "_OutlineWidth", "_DeepColor", "_Look"};
    // Only samplers and the names in the set above are checked; another uniform without a default
    // passes silently.
    for (const auto& [name, type] : DeclaredUniforms(*s)) {
        if (type == "sampler2D") {
            EXPECT_NE(std::find(s->textures.begin(), s->textures.end(), name), s->textures.end())
                << name << " would sample another texture's unit";
        }
        if (defaulted.count(name)) {
            // The default may be a float or a colour, and one entry in either table is enough.
            EXPECT_TRUE(s->defaults.floats.count(name) || s->defaults.colors.count(name)) << name;
        }
    }
}

// GoogleTest expands this list before any SetUp runs, so GameShaderNames() must work without
// RegisterGameShaders() having been called.
INSTANTIATE_TEST_SUITE_P(Registered, EachGameShader, ::testing::ValuesIn(GameShaderNames()),
                         [](const ::testing::TestParamInfo<std::string>& p) {
                             // Test names may not contain a slash, so "Slowshot/Lit" becomes
                             // "Lit". Without a slash, npos + 1 wraps to 0 and the whole name is
                             // kept.
                             return p.param.substr(p.param.find('/') + 1);
                         });

}  // namespace
