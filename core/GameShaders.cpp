#include "core/GameShaders.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/render/Image.h"
#include "engine/render/Shader.h"

namespace {

using eng::BlendMode;
using eng::Shader;
namespace RenderQueue = eng::RenderQueue;

Shader Surface(const std::string& name, const std::string& vertex, const std::string& fragment) {
    Shader s;
    s.name = name;
    s.vertexFile = vertex;
    s.fragmentFile = fragment;
    s.fragmentPrelude = "common.glsl";
    s.defaults.floats["_Grayscale"] = 0.0f;
    // The shared vertex stage and the outline's hull pose characters on the GPU (their SKINNED variants).
    s.gpuSkinning = vertex == "standard.vert" || vertex == "outline.vert";
    return s;
}

// The lit surfaces of lit.frag: the main texture with an optional decal painted over it, optionally charred.
Shader LitSurface(const std::string& name, const std::string& define) {
    Shader s = Surface(name, "standard.vert", "lit.frag");
    if (!define.empty()) s.defines = {define};
    s.textures = {"_MainTex", "_DecalColorMap", "_AlphaTex"};  // the mask: ALPHA_MASK variant only
    auto clear = std::make_shared<eng::Image>(1, 1, eng::Color::Clear());
    clear->name = "No decal";
    clear->filterLinear = false;
    clear->repeat = true;
    s.defaults.textures["_DecalColorMap"] = clear;
    s.defaults.floats["_Burn"] = 1.0f;
    s.defaults.colors["_EmissionColor"] = eng::Color::Clear();
    return s;
}

Shader Unlit(const std::string& name, const std::string& vertex, const std::string& fragment) {
    Shader s = Surface(name, vertex, fragment);
    s.lit = false;
    return s;
}

// Drawn after the opaque world without writing depth, casting no shadow.
Shader Transparent(Shader s, BlendMode blend, int queue) {
    s.blend = blend;
    s.depthWrite = false;
    s.castsShadows = false;
    s.queue = queue;
    return s;
}

Shader Particles(const std::string& name, BlendMode blend) {
    Shader s =
        Transparent(Unlit(name, "standard.vert", "particle.frag"), blend, RenderQueue::kTransparent + 50);
    s.cull = eng::CullMode::Off;
    s.defaults.floats["_Look"] = 0.0f;
    return s;
}

// A generated tiling picture: soft crossing ripples (the water's own texture) or a smooth two-channel noise
// (its distortion), so a water plane shows moving detail before a level gives it textures.
eng::ImagePtr WaterPattern(const char* name, bool distortion) {
    constexpr int kSize = 64;
    auto img = std::make_shared<eng::Image>(kSize, kSize);
    img->name = name;
    img->repeat = true;
    const float k = 6.2831853f / kSize;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float fx = static_cast<float>(x) * k, fy = static_cast<float>(y) * k;
            if (distortion) {
                const float r =
                    0.5f + 0.25f * std::sin(fx * 2.0f + std::sin(fy * 3.0f)) + 0.2f * std::sin(fy * 5.0f);
                const float g =
                    0.5f + 0.25f * std::cos(fy * 2.0f + std::cos(fx * 3.0f)) + 0.2f * std::sin(fx * 4.0f);
                img->SetPixel(x, y, {std::clamp(r, 0.0f, 1.0f), std::clamp(g, 0.0f, 1.0f), 0.5f, 1.0f});
            } else {
                const float w = std::sin(fx * 3.0f + std::sin(fy * 2.0f) * 1.5f) *
                                std::sin(fy * 4.0f + std::sin(fx * 2.0f));
                const float c = std::clamp(std::pow(std::abs(w), 6.0f), 0.0f, 1.0f);
                img->SetPixel(x, y, {c, c, c, 1.0f});
            }
        }
    img->MarkChanged();
    return img;
}

// The level water, every look value a property (see water_surface.frag); the defaults are a calm harbour.
Shader WaterSurface() {
    Shader s = Transparent(Surface("Slowshot/WaterSurface", "water_surface.vert", "water_surface.frag"),
                           BlendMode::Alpha, RenderQueue::kTransparent - 10);
    s.textures = {"_WaterTex", "_DistTex"};
    s.defaults.textures["_WaterTex"] = WaterPattern("Water ripples", false);
    s.defaults.textures["_DistTex"] = WaterPattern("Water distortion", true);
    s.defaults.colors["_WaterColor"] = {0.12f, 0.42f, 0.55f, 0.85f};
    s.defaults.colors["_IntersectionsColor"] = {1.0f, 1.0f, 1.0f, 0.35f};
    s.defaults.colors["_farColor"] = {0.05f, 0.2f, 0.32f, 1.0f};
    s.defaults.floats["_farColorDistance"] = 60.0f;
    s.defaults.vectors["_Tiling"] = {1.0f, 1.0f, 0.0f, 0.0f};
    s.defaults.vectors["_DistTiling"] = {1.0f, 1.0f, 0.0f, 0.0f};
    s.defaults.floats["_WaterHeight"] = 0.05f;
    s.defaults.floats["_WaterDeep"] = 0.5f;
    s.defaults.floats["_WaterDepth"] = 0.6f;
    s.defaults.floats["_WaterMinAlpha"] = 0.55f;
    s.defaults.colors["_BorderColor"] = {0.9f, 0.97f, 1.0f, 0.9f};
    s.defaults.floats["_BorderWidth"] = 0.03f;
    s.defaults.vectors["_MoveDirection"] = {0.3f, 0.0f, 0.2f, 0.0f};
    return s;
}

std::vector<Shader> GameShaders() {
    std::vector<Shader> all;
    all.push_back(LitSurface("Slowshot/Lit", ""));
    all.push_back(LitSurface("Slowshot/DecalColorMap", "DECAL_COLOR_MAP"));
    all.push_back(LitSurface("Slowshot/Burned", "BURNED"));
    all.push_back(Unlit("Slowshot/Unlit", "standard.vert", "unlit.frag"));

    // The outline is two extra materials on a renderer: the mask marks the silhouette in the stencil buffer
    // without drawing colour, the fill draws the hull pushed out along the normals where the mask is not.
    Shader mask = Transparent(Unlit("Slowshot/OutlineMask", "standard.vert", "unlit.frag"), BlendMode::Opaque,
                              RenderQueue::kTransparent + 100);
    mask.colorWrite = false;
    mask.stencil = eng::StencilOp::WriteOne;
    all.push_back(mask);
    Shader fill = Transparent(Unlit("Slowshot/OutlineFill", "outline.vert", "unlit.frag"), BlendMode::Opaque,
                              RenderQueue::kTransparent + 110);
    fill.cull = eng::CullMode::Front;
    fill.stencil = eng::StencilOp::NotEqualOne;
    fill.defaults.floats["_OutlineWidth"] = 0.0f;
    all.push_back(fill);

    Shader xray = Transparent(Unlit("Slowshot/XRay", "standard.vert", "xray.frag"), BlendMode::Additive,
                              RenderQueue::kTransparent + 200);
    xray.depthTest = eng::DepthTest::Always;
    all.push_back(xray);
    all.push_back(Transparent(Surface("Slowshot/Glass", "standard.vert", "glass.frag"), BlendMode::Alpha,
                              RenderQueue::kTransparent));
    Shader water = Transparent(Surface("Slowshot/Water", "water.vert", "water.frag"), BlendMode::Alpha,
                               RenderQueue::kTransparent - 10);
    water.defaults.colors["_DeepColor"] = eng::Color::Clear();
    all.push_back(water);
    all.push_back(WaterSurface());

    all.push_back(Particles("Slowshot/ParticleAlpha", BlendMode::Alpha));
    all.push_back(Particles("Slowshot/ParticleAdditive", BlendMode::Additive));
    // Lines, trails and billboards: camera-facing strips with vertex colours.
    Shader line = Particles("Slowshot/Line", BlendMode::Alpha);
    line.fragmentFile = "unlit.frag";
    line.defaults.floats.erase("_Look");
    all.push_back(line);
    return all;
}

}  // namespace

void RegisterGameShaders() {
    for (Shader& s : GameShaders()) Shader::Register(std::move(s));
    Shader::Assign(eng::ShaderRole::Default, "Slowshot/Lit");
    Shader::Assign(eng::ShaderRole::Line, "Slowshot/Line");
    Shader::Assign(eng::ShaderRole::Billboard, "Slowshot/ParticleAlpha");
    Shader::Assign(eng::ShaderRole::ParticleAlpha, "Slowshot/ParticleAlpha");
    Shader::Assign(eng::ShaderRole::ParticleAdditive, "Slowshot/ParticleAdditive");
}

std::vector<std::string> GameShaderNames() {
    std::vector<std::string> names;
    for (const Shader& s : GameShaders()) names.push_back(s.name);
    return names;
}
