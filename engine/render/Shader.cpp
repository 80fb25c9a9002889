/*
 * Keeps the process-wide table of shaders by name and the choice of which shader each engine role
 * draws with. Shaders are registered first and assigned to roles after that, because a role only
 * accepts a name already in the table. Lookups by name or role fall back to the default role and
 * then to a built-in flat shader, so they never return null. Stored shaders are shared and
 * constant, so replacing one leaves those who hold the old one untouched.
 */
#include "engine/render/Shader.h"

#include <array>
#include <map>
#include <set>

#include "engine/core/Log.h"

namespace eng {
namespace {

constexpr const char* kFlatName = "Engine/Flat";

// Flat neutral grey in the material's colour, so a broken or missing shader shows as a plain surface
// instead of nothing.
constexpr const char* kFlatVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 _ObjectToWorld;
uniform mat4 _MatrixVP;
void main() { gl_Position = _MatrixVP * _ObjectToWorld * vec4(aPosition, 1.0); }
)";
constexpr const char* kFlatFragment = R"(
uniform vec4 _Color;
out vec4 fragColor;
void main() { fragColor = vec4(_Color.rgb * 0.8, _Color.a); }
)";

// One more than the last role's index, here 4 + 1 = 5. A role added after ParticleAdditive must be
// named here instead, or its slot lies outside the array.
constexpr size_t kRoles = static_cast<size_t>(ShaderRole::ParticleAdditive) + 1;

struct Registry {
    std::map<std::string, ShaderPtr> shaders;
    std::array<ShaderPtr, kRoles> roles;  // null: the default's (and the default's null: the flat shader)
    ShaderPtr flat;
};

Registry& TheRegistry() {
    static Registry r = [] {
        Registry made;
        Shader flat;
        flat.name = kFlatName;
        flat.vertexSource = kFlatVertex;
        flat.fragmentSource = kFlatFragment;
        flat.textures.clear();
        flat.lit = false;
        made.flat = std::make_shared<const Shader>(std::move(flat));
        // Listed by name as well, so it can be found and assigned. Registering another shader
        // under this name replaces only the entry; `flat` keeps the built-in one.
        made.shaders[kFlatName] = made.flat;
        return made;
    }();
    return r;
}

}  // namespace

void Shader::Register(Shader shader) {
    if (shader.name.empty()) {
        log::Warning("A shader without a name cannot be registered; it is ignored");
        return;
    }
    if (shader.textures.size() > kMaxTextures) {
        log::Warning("Shader '{}' names {} textures; only the first {} are bound", shader.name,
                     shader.textures.size(), kMaxTextures);
        shader.textures.resize(kMaxTextures);
    }
    // Copied first because the move empties `shader`, and the right side of the assignment is
    // evaluated before the index.
    auto name = shader.name;
    TheRegistry().shaders[name] = std::make_shared<const Shader>(std::move(shader));
}

ShaderPtr Shader::Find(const std::string& name) {
    auto& shaders = TheRegistry().shaders;
    if (auto it = shaders.find(name); it != shaders.end()) return it->second;
    const ShaderPtr fallback = Default();
    // Remembers names for the whole run, so a lookup repeated each frame logs once.
    static std::set<std::string> warned;
    if (warned.insert(name).second)
        log::Warning("Shader '{}' does not exist; drawing with {} instead", name, fallback->name);
    return fallback;
}

bool Shader::Exists(const std::string& name) {
    return TheRegistry().shaders.count(name) != 0;
}

std::vector<std::string> Shader::RegisteredNames() {
    std::vector<std::string> out;
    for (auto& [name, s] : TheRegistry().shaders) out.push_back(name);
    return out;
}

void Shader::Assign(ShaderRole role, const std::string& name) {
    Registry& r = TheRegistry();
    ShaderPtr& slot = r.roles[static_cast<size_t>(role)];
    if (name.empty()) {
        slot = nullptr;
        return;
    }
    auto it = r.shaders.find(name);
    if (it == r.shaders.end()) {
        log::Warning("Shader '{}' is not registered; the engine's components keep drawing with {}", name,
                     For(role)->name);
        return;
    }
    // The role holds the shader, not its name: registering a new one under that name later changes
    // nothing here until Assign is called again.
    slot = it->second;
}

ShaderPtr Shader::For(ShaderRole role) {
    const Registry& r = TheRegistry();
    if (const ShaderPtr& s = r.roles[static_cast<size_t>(role)]) return s;
    if (const ShaderPtr& d = r.roles[static_cast<size_t>(ShaderRole::Default)]) return d;
    return r.flat;
}

ShaderPtr Shader::Flat() {
    return TheRegistry().flat;
}

}  // namespace eng
