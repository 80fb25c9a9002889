#pragma once
// Templates: trees of game objects with their components, authored as JSON and created many times (a level,
// an enemy placed ten times, a pooled bullet, a screen).
//
// A node of the tree:
//   {"name": "Enemy", "tag": "Enemy", "layer": "Enemy" (or 9), "active": true,
//    "position": [x, y, z], "rotation": [x, y, z] (Euler degrees), "scale": [x, y, z],
//    "components": [{"type": "Enemy", "enabled": true, "health": 1, "target": {"ref": "Head"}}, ...],
//    "children": [ ...nodes... ]}
// or a placement of another template, with its own values and overrides for the objects inside it:
//   {"template": "characters/enemy_soldier", "name": "Enemy 2", "position": [...],
//    "overrides": {"": {"active": false}, "Body/Gun": {"components": {"Gun": {"ammo": 3}}}}}
// An override is keyed by a child path inside the placed template ("" is its root) and may set name, tag,
// layer, active, position, rotation, scale, and field values (and "enabled") of the first component of each
// named type. Placements nest; a template that (indirectly) includes itself is an error and the inner
// placement is skipped. Object references ({"ref": "Child/Path"}) are paths from the root of the file they
// are written in, and may reach into placed templates.
//
// Design: a template is compiled once when loaded. Type names are resolved to registry entries, every field
// value is read into a typed setter, references are resolved to indexes in the template's expanded node list
// (its own nodes and, in place, those of every placed template) and override targets likewise, so creating
// an instance walks arrays and never touches JSON or names. Instantiation runs inside one creation batch:
// every object and component exists and every field and reference is set before any Awake, then components
// are enabled in creation order. Immutable once compiled: share it freely on the main thread.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Math.h"

namespace eng {

class World;
class Transform;
class GameObject;
class Assets;

class Template {
public:
    // The deepest nesting of objects (through "children") a template may have; deeper objects are skipped
    // with one error, so a hostile file can neither exhaust the stack nor make paths grow without bound.
    static constexpr int kMaxObjectDepth = 100;

    // Compiles a template from its parsed JSON. Nested placements are loaded through `assets` (null: they
    // are errors). Errors go to `ctx`; null only when the root itself is unusable.
    static std::shared_ptr<Template> Compile(const std::string& key, const Json& root, ParseContext& ctx,
                                             Assets* assets);

    const std::string& key() const { return key_; }
    // The root object's name.
    const std::string& name() const;
    // Objects one instance creates (including those of placed templates).
    size_t objectCount() const { return expanded_.size(); }
    // The problems found when this template was compiled (its own file's; nested files keep theirs).
    const std::vector<std::string>& errors() const { return errors_; }

    // Creates an instance under `parent` (a root when null) in `world`, and returns its root. With a position
    // or rotation the root is placed there in world space; otherwise it keeps the template's local pose.
    GameObject* Instantiate(World& world, Transform* parent = nullptr,
                            const std::optional<Vec3>& position = {},
                            const std::optional<Quat>& rotation = {}) const;
    // The same in the world of `parent`, or in the current engine's world.
    GameObject* Instantiate(Transform* parent = nullptr) const;

private:
    friend class TemplateCompiler;

    struct NodePatch {
        std::optional<std::string> name, tag;
        std::optional<int> layer;
        std::optional<bool> active;
        std::optional<Vec3> position, scale;
        std::optional<Quat> rotation;
    };
    struct CompiledComponent {
        const ComponentType* type = nullptr;
        bool enabled = true;
        std::vector<ObjectSetter> fields;
    };
    struct ComponentPatch {
        int component = 0;
        const ComponentType* type = nullptr;
        std::optional<bool> enabled;
        std::vector<ObjectSetter> fields;
    };
    struct Override {
        int target = 0;  // expanded index inside the placed template
        NodePatch patch;
        std::vector<ComponentPatch> components;
    };
    struct Node {
        int parent = -1;  // index in nodes_
        int start = 0;    // index in expanded_
        std::string name = "GameObject";
        std::string tag = "Untagged";
        int layer = 0;
        bool active = true;
        Vec3 position{0.0f};
        Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        Vec3 scale{1.0f};
        std::vector<CompiledComponent> components;
        std::shared_ptr<const Template> nested;  // a placement of another template
        std::vector<Override> overrides;         // the placement's own values first
    };
    struct StaticNode {
        std::string name;
        int parent = -1;
        std::vector<const ComponentType*> components;
    };

    // Creates the objects into out[0 .. objectCount()) and applies every value.
    void Build(World& world, Transform* parent, GameObject** out) const;
    static void ApplyPatch(GameObject& g, const NodePatch& p);
    // The expanded index of `path` below expanded node `from`, or -1.
    int FindPath(int from, const std::string& path) const;

    std::string key_;
    std::vector<Node> nodes_;
    std::vector<StaticNode> expanded_;
    std::vector<std::string> errors_;
};

}  // namespace eng
