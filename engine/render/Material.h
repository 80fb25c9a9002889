#pragma once
// Materials: a shader plus named properties, and property blocks that override them per renderer.
//
// Property names are the shader's uniform names ("_Color", "_MainTex" and the shader's own). A texture
// property "X" also has a scale/offset "X_ST" (xy scale, zw offset), read and written through
// SetTextureScale/SetTextureOffset or directly as a vector. Keywords are turned on and off by name and become
// #defines of the shader variant. Reading a property that was never set gives what the material draws with:
// the shader's default for it (Shader::defaults), else the neutral value (white, 0, zero vector, no texture).
//
// Sharing: renderers point at shared materials (MaterialPtr). A renderer's material() clones its shared one
// on first access so that changes stay local; sharedMaterial() never clones. A MaterialPropertyBlock set on
// many renderers overrides values without creating materials (the cheap way to tint hundreds of objects).
// Plain data; main thread only.
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/Image.h"
#include "engine/render/PropertySet.h"
#include "engine/render/Shader.h"

namespace eng {

class Material {
public:
    // With no shader given: the default one (Shader::Default).
    explicit Material(ShaderPtr shader = Shader::Default());
    explicit Material(const std::string& shaderName) : Material(Shader::Find(shaderName)) {}
    // A copy with the same shader, properties and keywords (and "<name> (Instance)").
    std::shared_ptr<Material> Clone() const;

    std::string name;

    const ShaderPtr& shader() const { return shader_; }
    void SetShader(ShaderPtr shader);
    // The shader's queue unless overridden (-1: the shader's).
    int renderQueue() const { return renderQueue_ >= 0 ? renderQueue_ : shader_->queue; }
    void SetRenderQueue(int queue) { renderQueue_ = queue; }

    void SetColor(const std::string& name, const Color& c) { props_.colors[name] = c; }
    Color GetColor(const std::string& name) const;
    void SetFloat(const std::string& name, float v) { props_.floats[name] = v; }
    float GetFloat(const std::string& name) const;
    void SetVector(const std::string& name, const Vec4& v) { props_.vectors[name] = v; }
    Vec4 GetVector(const std::string& name) const;
    void SetTexture(const std::string& name, ImagePtr image) { props_.textures[name] = std::move(image); }
    ImagePtr GetTexture(const std::string& name) const;
    void SetTextureScale(const std::string& name, const Vec2& scale);
    void SetTextureOffset(const std::string& name, const Vec2& offset);
    Vec2 GetTextureScale(const std::string& name) const;
    Vec2 GetTextureOffset(const std::string& name) const;
    bool HasProperty(const std::string& name) const;

    // "_Color" and "_MainTex", as the level editor's engine names them.
    Color color() const { return GetColor("_Color"); }
    void SetColor(const Color& c) { SetColor("_Color", c); }
    ImagePtr mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(ImagePtr image) { SetTexture("_MainTex", std::move(image)); }

    void EnableKeyword(const std::string& keyword) { keywords_.insert(keyword); }
    void DisableKeyword(const std::string& keyword) { keywords_.erase(keyword); }
    bool IsKeywordEnabled(const std::string& keyword) const { return keywords_.count(keyword) != 0; }
    const std::set<std::string>& keywords() const { return keywords_; }

    const PropertySet& properties() const { return props_; }

private:
    ShaderPtr shader_;
    PropertySet props_;
    std::set<std::string> keywords_;
    int renderQueue_ = -1;
};

using MaterialPtr = std::shared_ptr<Material>;

class MaterialPropertyBlock {
public:
    void SetColor(const std::string& name, const Color& c) { props_.colors[name] = c; }
    void SetFloat(const std::string& name, float v) { props_.floats[name] = v; }
    void SetVector(const std::string& name, const Vec4& v) { props_.vectors[name] = v; }
    void SetTexture(const std::string& name, ImagePtr image) { props_.textures[name] = std::move(image); }
    bool GetColor(const std::string& name, Color& out) const;
    bool GetFloat(const std::string& name, float& out) const;
    void Clear() { props_ = {}; }
    bool empty() const { return props_.empty(); }
    const PropertySet& properties() const { return props_; }

private:
    PropertySet props_;
};

using MaterialPropertyBlockPtr = std::shared_ptr<MaterialPropertyBlock>;

}  // namespace eng
