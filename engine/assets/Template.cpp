/*
 * Turns a JSON object tree into two parallel lists once, then replays them to create objects as
 * often as needed. One list holds what the file wrote, one entry per object or placement; the
 * other holds one entry per object an instance will contain, with placed templates spelled out in
 * place. Compiling appends to both in pre-order, and object references are resolved only when the
 * whole tree is in. Building creates all objects and components first and sets field values
 * second, writing each object into a pointer array under its expanded index, which is how
 * placements, overrides and references find their targets.
 */
#include "engine/assets/Template.h"

#include <cassert>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/World.h"

namespace eng {

using assets_detail::Describe;
using assets_detail::PathKey;

// Fills one Template from one document. A problem in a child, component or member is reported and
// only that part is dropped, so the rest still compiles; only an unusable root makes the whole
// result fail. For a root with a placement of a three-object template and then a child B, nodes_
// gets 3 entries and expanded_ gets 5: the root at 0, the placed objects at 1 to 3, B at 4.
class TemplateCompiler {
public:
    TemplateCompiler(Template& t, ParseContext& ctx, Assets* assets) : t_(t), ctx_(ctx), assets_(assets) {}

    bool CompileRoot(const Json& j) {
        if (!j.is_object()) {
            ctx_.Error("", "a template is an object, got " + Describe(j) + "; nothing is created");
            return false;
        }
        // The root has no parent in either list, hence -1 twice. Nothing is appended when the root
        // is itself a placement that cannot be loaded, which the next test turns into failure.
        CompileNode(j, -1, -1, "", true);
        if (t_.nodes_.empty()) return false;
        // Has to wait for the complete tree, since a reference may name an object written further
        // down the file, or one renamed by an override.
        ResolveRefs();
        return true;
    }

private:
    // Reads the members a node and an override share. Returns false for a member it does not know.
    bool ReadPatchMember(const std::string& k, const Json& v, Template::NodePatch& p,
                         const std::string& sub) {
        // Each value is read into a local first and stored in the patch only if the read succeeds,
        // so a bad value leaves the member unset and the default, or the placed template's own
        // value, stands.
        if (k == "name") {
            std::string s;
            if (assets_detail::ReadString(v, s, ctx_, sub)) p.name = s;
        } else if (k == "tag") {
            std::string s;
            if (assets_detail::ReadString(v, s, ctx_, sub)) p.tag = s;
        } else if (k == "layer") {
            int l = 0;
            if (assets_detail::ReadLayer(v, l, ctx_, sub)) p.layer = l;
        } else if (k == "active") {
            bool b = true;
            if (assets_detail::ReadBool(v, b, ctx_, sub)) p.active = b;
        } else if (k == "position" || k == "scale") {
            Vec3 x{0.0f};
            if (assets_detail::ReadVector(v, 3, &x[0], ctx_, sub))
                (k == "position" ? p.position : p.scale) = x;
        } else if (k == "rotation") {
            Quat q{1, 0, 0, 0};
            if (assets_detail::ReadQuat(v, q, ctx_, sub)) p.rotation = q;
        } else {
            return false;
        }
        // Also reached when the value was refused: the return value says whether the name is
        // known, so a bad value is not reported a second time as an unknown member.
        return true;
    }

    void CompileNode(const Json& j, int parentNode, int parentExpanded, const std::string& path,
                     bool isRoot) {
        // Tested before counting this object, so the root sees 0 and an object at the hundredth
        // level sees 99 and passes; the next level down is skipped. The check comes before any
        // recursion, which bounds the stack use. In the message, a path over 100 characters is cut
        // to its first and last 40.
        if (depth_ >= Template::kMaxObjectDepth) {
            // The path of so deep an object is long: its ends say where it is.
            const std::string where =
                path.size() > 100 ? path.substr(0, 40) + "/..." + path.substr(path.size() - 40) : path;
            ctx_.Error(where, "objects are nested deeper than " + std::to_string(Template::kMaxObjectDepth) +
                                  " levels; this object and everything under it are skipped");
            return;
        }
        // The work sits in a separate method so that its many early returns cannot skip the
        // matching decrement; siblings then start from the same depth.
        ++depth_;
        CompileNodeAtDepth(j, parentNode, parentExpanded, path, isRoot);
        --depth_;
    }

    void CompileNodeAtDepth(const Json& j, int parentNode, int parentExpanded, const std::string& path,
                            bool isRoot) {
        if (!j.is_object()) {
            ctx_.Error(path, "expected an object node, got " + Describe(j) + "; the object is skipped");
            return;
        }
        // A placement takes another route entirely: "components" and "children" beside "template"
        // are reported as unknown members there, as the inside of a placed template is changed
        // through overrides.
        if (j.contains("template")) {
            CompilePlacement(j, parentNode, parentExpanded, path);
            return;
        }
        // Both indexes are taken before the entries exist and stay right because nothing else is
        // appended to that list before this object's own entry. Children are given these numbers
        // rather than pointers, since both vectors may reallocate as they grow.
        const int index = static_cast<int>(t_.nodes_.size());
        const int start = static_cast<int>(t_.expanded_.size());
        Template::Node node;
        node.parent = parentNode;
        node.start = start;
        if (isRoot) {
            // The last part of the key is the root's default name: "characters/enemy_soldier"
            // gives "enemy_soldier", and a key without a slash is used whole. A "name" member
            // replaces it below.
            const auto slash = t_.key_.find_last_of('/');
            node.name = slash == std::string::npos ? t_.key_ : t_.key_.substr(slash + 1);
        }
        Template::NodePatch p;
        const Json* components = nullptr;
        const Json* children = nullptr;
        // Components and children are only remembered here and compiled after the loop, so the
        // result does not depend on the order of the keys: the name is settled before the expanded
        // entry is made, and that entry exists before any child refers to it.
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string sub = path + "/" + PathKey(it.key());
            if (it.key() == "components") {
                components = &it.value();
            } else if (it.key() == "children") {
                children = &it.value();
            } else if (!ReadPatchMember(it.key(), it.value(), p, sub)) {
                ctx_.Error(sub, "an object has no member \"" + it.key() + "\"; it is ignored");
            }
        }
        if (p.name) node.name = *p.name;
        if (p.tag) node.tag = *p.tag;
        if (p.layer) node.layer = *p.layer;
        if (p.active) node.active = *p.active;
        if (p.position) node.position = *p.position;
        if (p.rotation) node.rotation = *p.rotation;
        if (p.scale) node.scale = *p.scale;
        t_.expanded_.push_back({node.name, parentExpanded, {}});
        if (components) {
            const std::string cpath = path + "/components";
            if (!components->is_array()) {
                ctx_.Error(cpath, "expected a list of components, got " + Describe(*components) +
                                      "; the object has no components");
            } else {
                for (size_t i = 0; i < components->size(); ++i)
                    CompileComponent((*components)[i], node, cpath + "/" + std::to_string(i));
            }
        }
        // Lists only the components that compiled, so an index here equals the index in the
        // created object. With an unknown type first and a Rigidbody second, the Rigidbody has
        // index 0 in both.
        for (auto& c : node.components) t_.expanded_[static_cast<size_t>(start)].components.push_back(c.type);
        // Appended before the children, so a parent always precedes them in nodes_; Build depends
        // on that to find the parent object already created. The local node is moved from here on,
        // so the children use the saved indexes.
        t_.nodes_.push_back(std::move(node));
        if (children) {
            const std::string chpath = path + "/children";
            if (!children->is_array()) {
                ctx_.Error(chpath,
                           "expected a list of children, got " + Describe(*children) + "; they are skipped");
                return;
            }
            for (size_t i = 0; i < children->size(); ++i)
                CompileNode((*children)[i], index, start, chpath + "/" + std::to_string(i), false);
        }
    }

    void CompileComponent(const Json& c, Template::Node& node, const std::string& path) {
        if (!c.is_object()) {
            ctx_.Error(path, "expected a component object, got " + Describe(c) + "; it is skipped");
            return;
        }
        auto type = c.find("type");
        if (type == c.end() || !type->is_string()) {
            ctx_.Error(path + "/type", "a component needs a \"type\" name; it is skipped");
            return;
        }
        const ComponentType* ct = ctx_.registry().FindComponent(type->get<std::string>());
        if (!ct) {
            ctx_.Error(path + "/type",
                       "unknown component type " + Describe(*type) + "; the component is skipped");
            return;
        }
        // Added to the node only at the end, after the type is known. A bad field value does not
        // drop the component.
        Template::CompiledComponent cc;
        cc.type = ct;
        if (auto e = c.find("enabled"); e != c.end())
            assets_detail::ReadBool(*e, cc.enabled, ctx_, path + "/enabled");
        // The two names passed along are members of the entry itself, already handled above, and
        // not fields of the component.
        cc.fields = ct->CompileFields(c, ctx_, path, {"type", "enabled"});
        node.components.push_back(std::move(cc));
    }

    // The caller has checked that "template" is present; reading a missing key from a const JSON
    // object with [] is not allowed. Nothing is appended until the nested template is at hand, so
    // a failed placement leaves no gap in either list.
    void CompilePlacement(const Json& j, int parentNode, int parentExpanded, const std::string& path) {
        const Json& k = j["template"];
        if (!k.is_string()) {
            ctx_.Error(path + "/template",
                       "expected a template key, got " + Describe(k) + "; the object is skipped");
            return;
        }
        std::shared_ptr<const Template> nested;
        if (assets_)
            nested = assets_->LoadNested(k.get<std::string>(), ctx_, path + "/template");
        else
            ctx_.Error(path + "/template", "placed templates need the asset service; the object is skipped");
        if (!nested) return;

        // Copies the nested template's expanded entries behind the existing ones and shifts their
        // parents by the start index. Placed at start 5, a nested object with parent 0 gets parent
        // 5 and one with parent 2 gets 7; the nested root, with parent -1, hangs under the object
        // holding the placement. Being copies, they can be renamed for this placement without
        // touching the shared template.
        Template::Node node;
        node.parent = parentNode;
        node.start = static_cast<int>(t_.expanded_.size());
        node.nested = nested;
        for (const auto& s : nested->expanded_)
            t_.expanded_.push_back(
                {s.name, s.parent < 0 ? parentExpanded : s.parent + node.start, s.components});

        // Values written beside "template" become an override of target 0, the placed root. It
        // goes in first, so an entry keyed "" under "overrides" is applied later and wins where
        // both set the same member.
        Template::Override own;
        const Json* overrides = nullptr;
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string sub = path + "/" + PathKey(it.key());
            if (it.key() == "template") continue;
            if (it.key() == "overrides")
                overrides = &it.value();
            else if (!ReadPatchMember(it.key(), it.value(), own.patch, sub))
                ctx_.Error(sub, "a placed template has no member \"" + it.key() +
                                    "\" (use \"overrides\" to change what is inside); it is ignored");
        }
        // Paths are looked up in the expanded list, so the new name has to be stored there as
        // well: a reference from this file finds the placed root under the name given here.
        if (own.patch.name) t_.expanded_[static_cast<size_t>(node.start)].name = *own.patch.name;
        node.overrides.push_back(std::move(own));
        if (overrides) CompileOverrides(*overrides, node, path + "/overrides");
        t_.nodes_.push_back(std::move(node));
    }

    void CompileOverrides(const Json& o, Template::Node& node, const std::string& path) {
        if (!o.is_object()) {
            ctx_.Error(path, "expected an object keyed by child paths, got " + Describe(o) +
                                 "; no override applies");
            return;
        }
        for (auto it = o.begin(); it != o.end(); ++it) {
            const std::string sub = path + "/" + PathKey(it.key());
            // The search starts at the placed root, so keys do not include its name. The result is
            // an index in this template's list.
            const int target = t_.FindPath(node.start, it.key());
            if (target < 0) {
                ctx_.Error(sub, "the placed template has no object at \"" + it.key() +
                                    "\"; the override is skipped");
                continue;
            }
            if (!it.value().is_object()) {
                ctx_.Error(sub,
                           "expected an override object, got " + Describe(it.value()) + "; it is skipped");
                continue;
            }
            Template::Override ov;
            // Stored relative to the placement, and Build adds the start back: index 7 in a
            // placement starting at 5 is kept as 2.
            ov.target = target - node.start;
            for (auto m = it.value().begin(); m != it.value().end(); ++m) {
                const std::string msub = sub + "/" + PathKey(m.key());
                if (m.key() == "components")
                    CompileComponentOverrides(m.value(), ov, t_.expanded_[static_cast<size_t>(target)], msub);
                else if (!ReadPatchMember(m.key(), m.value(), ov.patch, msub))
                    ctx_.Error(msub, "an override has no member \"" + m.key() + "\"; it is ignored");
            }
            // Keeps the static name in step with the created object's, so references, which are
            // resolved later, must use the new name.
            if (ov.patch.name) t_.expanded_[static_cast<size_t>(target)].name = *ov.patch.name;
            node.overrides.push_back(std::move(ov));
        }
    }

    // The target is a reference into expanded_, which holds as long as nothing is appended to that
    // list during this call.
    void CompileComponentOverrides(const Json& c, Template::Override& ov, const Template::StaticNode& target,
                                   const std::string& path) {
        if (!c.is_object()) {
            ctx_.Error(path,
                       "expected an object keyed by component type, got " + Describe(c) + "; it is ignored");
            return;
        }
        for (auto it = c.begin(); it != c.end(); ++it) {
            const std::string sub = path + "/" + PathKey(it.key());
            int index = -1;
            // The search stops at the first match, so of two components of one type only the first
            // can be overridden. The index found is what Build uses on the created object's
            // component list.
            for (size_t i = 0; i < target.components.size() && index < 0; ++i)
                if (target.components[i]->name == it.key()) index = static_cast<int>(i);
            if (index < 0) {
                ctx_.Error(sub, "the object \"" + target.name + "\" has no " + it.key() +
                                    " component; the override is skipped");
                continue;
            }
            if (!it.value().is_object()) {
                ctx_.Error(sub, "expected an object of field values, got " + Describe(it.value()) +
                                    "; it is skipped");
                continue;
            }
            Template::ComponentPatch cp;
            cp.component = index;
            cp.type = target.components[static_cast<size_t>(index)];
            if (auto e = it.value().find("enabled"); e != it.value().end()) {
                bool b = true;
                if (assets_detail::ReadBool(*e, b, ctx_, sub + "/enabled")) cp.enabled = b;
            }
            // References among these values are recorded in this file's context, so their paths
            // start at the root of the outer template and not at the placed one.
            cp.fields = cp.type->CompileFields(it.value(), ctx_, sub, {"enabled"});
            ov.components.push_back(std::move(cp));
        }
    }

    // The slots are shared, so an index written here is seen by whoever received the slot from
    // AddRef. All slots in the context are resolved against this template from its root, so a
    // context must not carry slots of another one.
    void ResolveRefs() {
        for (auto& slot : ctx_.refs()) {
            slot->node = t_.FindPath(0, slot->path);
            if (slot->node < 0) {
                ctx_.Error(slot->jsonPath,
                           "no object at \"" + slot->path + "\" in this template; the reference stays empty");
                continue;
            }
            // With no component named, the node alone is enough and componentIndex stays -1.
            if (slot->component.empty()) continue;
            const auto& comps = t_.expanded_[static_cast<size_t>(slot->node)].components;
            for (size_t i = 0; i < comps.size() && slot->componentIndex < 0; ++i)
                if (comps[i]->name == slot->component) slot->componentIndex = static_cast<int>(i);
            if (slot->componentIndex < 0) {
                ctx_.Error(slot->jsonPath, "the object \"" + slot->path + "\" has no " + slot->component +
                                               " component; the reference stays empty");
                // Undoes the half success, so a slot never points at an object that lacks the
                // component it named.
                slot->node = -1;
            }
        }
    }

    Template& t_;
    ParseContext& ctx_;
    Assets* assets_;
    int depth_ = 0;  // objects being compiled, the root included
};

// Object references are allowed only for the duration of the compile and the earlier setting is
// put back, on failure too. The context may already hold errors, so the template copies just those
// added since the start; when null is returned they remain in the context alone.
std::shared_ptr<Template> Template::Compile(const std::string& key, const Json& root, ParseContext& ctx,
                                            Assets* assets) {
    auto t = std::make_shared<Template>();
    t->key_ = key;
    const size_t errorsBefore = ctx.errors().size();
    const bool refsWere = ctx.allowsObjectRefs();
    ctx.AllowObjectRefs(true);
    TemplateCompiler compiler(*t, ctx, assets);
    const bool ok = compiler.CompileRoot(root);
    ctx.AllowObjectRefs(refsWere);
    t->errors_.assign(ctx.errors().begin() + static_cast<std::ptrdiff_t>(errorsBefore), ctx.errors().end());
    return ok ? t : nullptr;
}

// Returns a reference, so the empty case needs a string that outlives the call.
const std::string& Template::name() const {
    static const std::string kNone;
    return expanded_.empty() ? kNone : expanded_.front().name;
}

// Walks one path part per round. For "Body/Gun" the first part ends at 4 and the search resumes at
// 5; the second ends at the string's length, 8, which moves the position to 9 and ends the loop. A
// trailing slash adds a last, empty part, which matches only a child with an empty name. An empty
// path or "." is the starting object itself.
int Template::FindPath(int from, const std::string& path) const {
    if (path.empty() || path == ".") return from;
    int at = from;
    size_t pos = 0;
    while (pos <= path.size()) {
        const size_t slash = std::min(path.find('/', pos), path.size());
        const std::string_view part(path.data() + pos, slash - pos);
        int found = -1;
        // Children of `at` follow it in the expanded list (pre-order); the first child of that name wins.
        for (size_t i = static_cast<size_t>(at) + 1; i < expanded_.size(); ++i) {
            if (expanded_[i].parent == at && expanded_[i].name == part) {
                found = static_cast<int>(i);
                break;
            }
        }
        if (found < 0) return -1;
        at = found;
        pos = slash + 1;
    }
    return at;
}

// Used for overrides only: a member the override left out is not touched and keeps what the placed
// template set. Positions, rotations and scales are local to the parent.
void Template::ApplyPatch(GameObject& g, const NodePatch& p) {
    if (p.name) g.SetName(*p.name);
    if (p.tag) g.SetTag(*p.tag);
    if (p.layer) g.SetLayer(*p.layer);
    if (p.position) g.transform().SetLocalPosition(*p.position);
    if (p.rotation) g.transform().SetLocalRotation(*p.rotation);
    if (p.scale) g.transform().SetLocalScale(*p.scale);
    if (p.active) g.SetActive(*p.active);
}

// The caller provides one slot in `out` for each expanded entry. A placed template builds itself
// into the part of the array beginning at its start, so its own indexes and references work
// unchanged there.
void Template::Build(World& world, Transform* parent, GameObject** out) const {
    // Pass 1: every object and component, so that references in pass 2 find their targets.
    for (const Node& n : nodes_) {
        // The parent's slot is already filled, because parents come before their children in
        // nodes_. Top-level nodes go under the transform passed in, which may be null.
        Transform* p = n.parent < 0 ? parent : &out[nodes_[static_cast<size_t>(n.parent)].start]->transform();
        if (n.nested) {
            // Runs both passes of the nested template now, so its field values are set before this
            // template's second pass puts overrides on top. With placements inside placements, the
            // outermost override is applied last.
            n.nested->Build(world, p, out + n.start);
            continue;
        }
        GameObject* g = world.CreateGameObject(n.name, p);
        out[n.start] = g;
        // Values equal to the defaults are skipped, which saves calls and takes a new object to
        // start out with those same defaults.
        if (n.tag != "Untagged") g->SetTag(n.tag);
        if (n.layer != 0) g->SetLayer(n.layer);
        g->transform().SetLocalPositionAndRotation(n.position, n.rotation);
        if (n.scale != Vec3(1.0f)) g->transform().SetLocalScale(n.scale);
        // Attached in compiled order, since the second pass and the overrides address components
        // by position.
        for (const CompiledComponent& c : n.components) {
            Component* made = g->Attach(c.type->create());
            made->SetTypeName(&c.type->name);
            if (!c.enabled) made->SetEnabled(false);
        }
        if (!n.active) g->SetActive(false);
    }
    // Pass 2: field values, then the overrides of placements (after the placed template's own values).
    const ApplyContext ctx{out, expanded_.size()};
    // All slots are filled by now, so a reference may point forward, backward or into a placed
    // template, whatever the order of the nodes.
    for (const Node& n : nodes_) {
        if (n.nested) {
            for (const Override& o : n.overrides) {
                GameObject* g = out[n.start + o.target];
                ApplyPatch(*g, o.patch);
                for (const ComponentPatch& cp : o.components) {
                    Component* c = g->components()[static_cast<size_t>(cp.component)].get();
                    // Setters take an untyped pointer and cast it straight to the concrete
                    // component type, so the component pointer has to be converted by the type's
                    // own function first; the base pointer need not have the same address.
                    void* obj = cp.type->toObject(c);
                    for (const ObjectSetter& s : cp.fields) s(obj, ctx);
                    if (cp.enabled) c->SetEnabled(*cp.enabled);
                }
            }
            continue;
        }
        GameObject* g = out[n.start];
        const auto& comps = g->components();
        for (size_t k = 0; k < n.components.size(); ++k) {
            void* obj = n.components[k].type->toObject(comps[k].get());
            for (const ObjectSetter& s : n.components[k].fields) s(obj, ctx);
        }
    }
}

// The position and rotation are optional and independent: giving one leaves the other at the
// template's local value.
GameObject* Template::Instantiate(World& world, Transform* parent, const std::optional<Vec3>& position,
                                  const std::optional<Quat>& rotation) const {
    assert(!expanded_.empty() && "a compiled template always has a root");
    std::vector<GameObject*> out(expanded_.size(), nullptr);
    {
        // The inner scope ends the batch before the return. The root is moved while the batch is
        // still open, so components wake with the object already at its final place.
        World::CreationBatch batch(world);
        Build(world, parent, out.data());
        Transform& root = out[0]->transform();
        if (position) root.SetPosition(*position);
        if (rotation) root.SetRotation(*rotation);
    }
    return out[0];
}

// The engine's current world is looked up only without a parent; with one, the instance joins the
// parent's world.
GameObject* Template::Instantiate(Transform* parent) const {
    World& world = parent ? parent->gameObject().world() : Engine::Current().world();
    return Instantiate(world, parent);
}

}  // namespace eng
