/*
 * Stores and looks up named properties for materials and for the blocks that override them. A
 * material read falls back from its own value to the shader's default and then to a neutral one,
 * so shader_ must not be null: the constructor replaces a null shader and SetShader refuses one. A
 * block has no fallback and reports whether the value was set, leaving the choice to its caller.
 */
#include "engine/render/Material.h"

#include "engine/core/Log.h"

namespace eng {

Material::Material(ShaderPtr shader) : shader_(std::move(shader)) {
    if (!shader_) {
        shader_ = Shader::Default();
        log::Warning("Material created without a shader; using {}", shader_->name);
    }
}

std::shared_ptr<Material> Material::Clone() const {
    // The property maps and keywords are copied, but the shader and images are shared pointers, so
    // editing an image's pixels shows in both materials.
    auto m = std::make_shared<Material>(*this);
    m->name = name + " (Instance)";
    return m;
}

void Material::SetShader(ShaderPtr shader) {
    if (!shader) {
        log::Warning("Material '{}': SetShader(null) ignored; the shader stays {}", name, shader_->name);
        return;
    }
    // Properties stay as they were; names the material never set now read the new shader's
    // defaults.
    shader_ = std::move(shader);
}

namespace {

// The material's value, else the shader's default, else `neutral`.
template <class T>
T Lookup(const std::map<std::string, T>& own, const std::map<std::string, T>& defaults, const std::string& n,
         T neutral) {
    // Being present is what counts, so a texture set to null hides the shader's default texture.
    if (auto it = own.find(n); it != own.end()) return it->second;
    if (auto it = defaults.find(n); it != defaults.end()) return it->second;
    return neutral;
}

}  // namespace

Color Material::GetColor(const std::string& n) const {
    return Lookup(props_.colors, shader_->defaults.colors, n, Color::White());
}

float Material::GetFloat(const std::string& n) const {
    return Lookup(props_.floats, shader_->defaults.floats, n, 0.0f);
}

Vec4 Material::GetVector(const std::string& n) const {
    return Lookup(props_.vectors, shader_->defaults.vectors, n, Vec4(0.0f));
}

ImagePtr Material::GetTexture(const std::string& n) const {
    return Lookup(props_.textures, shader_->defaults.textures, n, ImagePtr());
}

void Material::SetTextureScale(const std::string& n, const Vec2& scale) {
    // Scale and offset share one vector, so each setter keeps the other half: offset (0.5, 0)
    // followed by scale (2, 2) stores (2, 2, 0.5, 0).
    Vec4 st = props_.vectors.count(n + "_ST") ? props_.vectors[n + "_ST"] : Vec4(1, 1, 0, 0);
    props_.vectors[n + "_ST"] = {scale.x, scale.y, st.z, st.w};
}

void Material::SetTextureOffset(const std::string& n, const Vec2& offset) {
    Vec4 st = props_.vectors.count(n + "_ST") ? props_.vectors[n + "_ST"] : Vec4(1, 1, 0, 0);
    props_.vectors[n + "_ST"] = {st.x, st.y, offset.x, offset.y};
}

Vec2 Material::GetTextureScale(const std::string& n) const {
    auto it = props_.vectors.find(n + "_ST");
    return it != props_.vectors.end() ? Vec2(it->second.x, it->second.y) : Vec2(1.0f);
}

Vec2 Material::GetTextureOffset(const std::string& n) const {
    auto it = props_.vectors.find(n + "_ST");
    return it != props_.vectors.end() ? Vec2(it->second.z, it->second.w) : Vec2(0.0f);
}

// Looks only at values set on this material; a shader default doesn't count.
bool Material::HasProperty(const std::string& n) const {
    return props_.colors.count(n) || props_.floats.count(n) || props_.vectors.count(n) ||
           props_.textures.count(n);
}

// On false, `out` is left untouched, so a caller can fill it with a fallback beforehand.
bool MaterialPropertyBlock::GetColor(const std::string& n, Color& out) const {
    auto it = props_.colors.find(n);
    if (it == props_.colors.end()) return false;
    out = it->second;
    return true;
}

bool MaterialPropertyBlock::GetFloat(const std::string& n, float& out) const {
    auto it = props_.floats.find(n);
    if (it == props_.floats.end()) return false;
    out = it->second;
    return true;
}

}  // namespace eng
