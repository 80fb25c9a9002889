/*
 * Builds the table of built-in shaders once, on the first lookup, and answers queries by name from
 * it. Every entry after the lit one starts as a copy of an earlier entry and overrides only what
 * differs, so a change to a base shader also reaches the shaders copied from it, unless they set
 * that field themselves. Find hands out shared pointers to const data, so all users of a name see
 * the same Shader.
 */
#include "engine/render/Shader.h"

#include <map>
#include <set>

#include "engine/core/Log.h"

namespace eng {
namespace {

std::map<std::string, ShaderPtr> BuildTable() {
    std::map<std::string, ShaderPtr> t;
    auto add = [&](Shader s) {
        // The name is copied first because the move below empties the shader that holds it. The
        // parameter is by value, so the caller's shader stays intact as a base for later copies.
        auto name = s.name;
        t[name] = std::make_shared<const Shader>(std::move(s));
    };
    Shader lit;
    lit.name = "Slowshot/Lit";
    lit.vertexFile = "standard.vert";
    lit.fragmentFile = "lit.frag";
    add(lit);

    Shader decal = lit;
    decal.name = "Slowshot/DecalColorMap";
    decal.defines = {"DECAL_COLOR_MAP"};
    add(decal);

    Shader burned = lit;
    burned.name = "Slowshot/Burned";
    burned.defines = {"BURNED"};
    add(burned);

    Shader unlit = lit;
    unlit.name = "Slowshot/Unlit";
    unlit.fragmentFile = "unlit.frag";
    unlit.lit = false;
    add(unlit);

    // The outline is two extra materials on a renderer: the mask marks the silhouette in the stencil buffer
    // without drawing colour, the fill draws the hull pushed out along the normals where the mask is not.
    Shader mask = unlit;
    mask.name = "Slowshot/OutlineMask";
    mask.fragmentFile = "unlit.frag";
    mask.colorWrite = false;
    mask.depthWrite = false;
    mask.stencil = StencilOp::WriteOne;
    mask.castsShadows = false;
    // Queue 3100 comes before the fill's 3110, so the stencil is marked before the fill tests it.
    mask.queue = RenderQueue::kTransparent + 100;
    add(mask);

    Shader fill = unlit;
    fill.name = "Slowshot/OutlineFill";
    fill.vertexFile = "outline.vert";
    fill.fragmentFile = "unlit.frag";
    // Culling front faces leaves the far side of the pushed-out hull.
    fill.cull = CullMode::Front;
    fill.depthWrite = false;
    fill.stencil = StencilOp::NotEqualOne;
    fill.castsShadows = false;
    fill.queue = RenderQueue::kTransparent + 110;
    add(fill);

    Shader xray = unlit;
    xray.name = "Slowshot/XRay";
    xray.fragmentFile = "xray.frag";
    xray.blend = BlendMode::Additive;
    // Always passing the depth test lets it show through geometry already drawn in front of it.
    xray.depthTest = DepthTest::Always;
    xray.depthWrite = false;
    xray.castsShadows = false;
    xray.queue = RenderQueue::kTransparent + 200;
    add(xray);

    Shader glass = lit;
    glass.name = "Slowshot/Glass";
    glass.fragmentFile = "glass.frag";
    glass.blend = BlendMode::Alpha;
    glass.depthWrite = false;
    glass.castsShadows = false;
    glass.queue = RenderQueue::kTransparent;
    add(glass);

    Shader water = lit;
    water.name = "Slowshot/Water";
    water.vertexFile = "water.vert";
    water.fragmentFile = "water.frag";
    water.blend = BlendMode::Alpha;
    water.depthWrite = false;
    water.castsShadows = false;
    // Queue 2990 puts water before glass at 3000, whatever their distances from the camera.
    water.queue = RenderQueue::kTransparent - 10;
    add(water);

    Shader particleAlpha = unlit;
    particleAlpha.name = "Slowshot/ParticleAlpha";
    particleAlpha.fragmentFile = "particle.frag";
    particleAlpha.blend = BlendMode::Alpha;
    particleAlpha.cull = CullMode::Off;
    particleAlpha.depthWrite = false;
    particleAlpha.castsShadows = false;
    particleAlpha.queue = RenderQueue::kTransparent + 50;
    add(particleAlpha);

    Shader particleAdd = particleAlpha;
    particleAdd.name = "Slowshot/ParticleAdditive";
    particleAdd.blend = BlendMode::Additive;
    add(particleAdd);

    // Lines, trails and billboards: camera-facing strips with vertex colours.
    Shader line = particleAlpha;
    line.name = "Slowshot/Line";
    line.fragmentFile = "unlit.frag";
    add(line);
    return t;
}

std::map<std::string, ShaderPtr>& Table() {
    static std::map<std::string, ShaderPtr> table = BuildTable();
    return table;
}

}  // namespace

ShaderPtr Shader::Find(const std::string& name) {
    auto& t = Table();
    if (auto it = t.find(name); it != t.end()) return it->second;
    static std::set<std::string> warned;
    // insert() reports true only the first time a name is added, so a shader looked up repeatedly
    // logs one line.
    if (warned.insert(name).second)
        log::Warning("Shader '{}' does not exist; drawing with Slowshot/Lit instead", name);
    // at() throws on a missing key, so the table must keep an entry with exactly this name.
    return t.at("Slowshot/Lit");
}

bool Shader::Exists(const std::string& name) {
    return Table().count(name) != 0;
}

std::vector<std::string> Shader::BuiltInNames() {
    std::vector<std::string> out;
    // The map is ordered by key, so the names come out sorted.
    for (auto& [name, s] : Table()) out.push_back(name);
    return out;
}

}  // namespace eng
