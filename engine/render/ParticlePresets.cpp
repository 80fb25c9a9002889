/*
 * Keeps one process-wide table of particle settings and multi-part effects by name, fills it from
 * code or JSON, and spawns playing objects from it. Load works in a fixed order, presets, then
 * effects, then the fallback, because the last two are checked against the presets already in the
 * table. PresetReader resolves presets that start from one another by reading the base first.
 * SpawnEffect looks a name up among the effects, treats any other name as a single preset, and
 * lets Get supply the fallback for unknown ones.
 */
#include "engine/render/ParticlePresets.h"

#include <algorithm>
#include <map>
#include <set>
#include <typeinfo>

#include <nlohmann/json.hpp>

#include "engine/assets/ParseContext.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/assets/ValueReaders.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace eng {
namespace {

using Json = nlohmann::json;

// Presets and effects are separate maps, so one name may stand in both; SpawnEffect then takes the
// effect.
struct Registry {
    std::map<std::string, ParticleSettings> presets;
    std::map<std::string, std::vector<std::string>> effects;
    std::string fallback;
    std::set<std::string> warned;  // unknown names already reported
};

// The local static is built on the first call, so registering works even from another file's
// static initialiser.
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

// Reads the "presets" member of one file: each preset after the one it starts from.
class PresetReader {
public:
    // Keeps references only, so the JSON, context and record must outlive the reader; Load uses it
    // as a temporary within one expression.
    PresetReader(const Json& presets, ParseContext& ctx, const RecordType& record)
        : presets_(presets), ctx_(ctx), record_(record) {}

    int ReadAll() {
        for (auto it = presets_.begin(); it != presets_.end(); ++it) Read(it.key());
        return count_;
    }

private:
    // A name absent from state_ has not been reached yet. Reading means its Read call is still on
    // the stack, which is how Base recognises a circle.
    enum class State { Reading, Done };

    // Depth-first: if "a" starts from "b", Read("a") marks itself Reading, Base reads and
    // registers "b", and "a" then copies the result. If "b" also starts from "a", Base finds "a"
    // still Reading, so "b" is built on the defaults and "a" on that "b".
    void Read(const std::string& name) {
        if (state_.count(name)) return;
        state_[name] = State::Reading;
        const Json& j = presets_.at(name);
        const std::string path = "/presets/" + assets_detail::PathKey(name);
        if (!j.is_object()) {
            ctx_.Error(path, "expected a ParticleSettings object, got " + assets_detail::Describe(j) +
                                 "; the preset is not registered");
            state_[name] = State::Done;
            return;
        }
        ParticleSettings s;
        // The base has to be copied in before the field setters run, since they overwrite only the
        // members this preset names.
        if (auto base = j.find("preset"); base != j.end()) s = Base(*base, path + "/preset");
        for (auto& set : record_.CompileFields(j, ctx_, path, {"preset"})) set(&s, ApplyContext{});
        // Set after the base copy and the setters, because either may have left another name in s
        // and Register uses s.name as the key.
        s.name = name;
        ParticlePresets::Register(s);
        ++count_;
        state_[name] = State::Done;
    }

    // The settings a preset starts from: the base preset's, or the defaults when it is missing or circular.
    ParticleSettings Base(const Json& base, const std::string& path) {
        if (!base.is_string()) {
            ctx_.Error(path, "expected a preset name, got " + assets_detail::Describe(base) +
                                 "; the default settings are used");
            return {};
        }
        const std::string name = base.get<std::string>();
        // A base in the same file is read first and replaces an earlier registration of that name,
        // so the lookup below finds the file's version. Read returns at once if the base is
        // already done.
        if (presets_.contains(name)) {
            if (auto it = state_.find(name); it != state_.end() && it->second == State::Reading) {
                ctx_.Error(path, "preset \"" + name +
                                     "\" starts from itself in a circle; the default settings are used");
                return {};
            }
            Read(name);
        }
        const auto& table = TheRegistry().presets;
        if (auto it = table.find(name); it != table.end()) return it->second;
        ctx_.Error(path, "no particle preset \"" + name + "\"; the default settings are used");
        return {};
    }

    const Json& presets_;
    ParseContext& ctx_;
    const RecordType& record_;
    std::map<std::string, State> state_;
    int count_ = 0;
};

// Parts are matched against presets only, so an effect can't contain another effect. A bad part is
// dropped but the rest is still registered, even when the list ends up empty.
void ReadEffects(const Json& effects, ParseContext& ctx) {
    for (auto it = effects.begin(); it != effects.end(); ++it) {
        const std::string path = "/effects/" + assets_detail::PathKey(it.key());
        if (!it.value().is_array()) {
            ctx.Error(path, "expected a list of preset names, got " + assets_detail::Describe(it.value()) +
                                "; the effect is not registered");
            continue;
        }
        std::vector<std::string> parts;
        for (size_t i = 0; i < it.value().size(); ++i) {
            const Json& part = it.value()[i];
            if (!part.is_string() || !TheRegistry().presets.count(part.get<std::string>())) {
                ctx.Error(path + "/" + std::to_string(i),
                          "no particle preset " + assets_detail::Describe(part) + "; the part is left out");
                continue;
            }
            parts.push_back(part.get<std::string>());
        }
        ParticlePresets::RegisterEffect(it.key(), std::move(parts));
    }
}

// Destroys its object once every particle system below it has finished.
class EffectLifetime : public Component {
public:
    // One living system is enough to keep the object. A system waiting out its start delay counts
    // as alive, because it is already playing.
    void Update() override {
        for (ParticleSystem* p : gameObject().GetComponentsInChildren<ParticleSystem>())
            if (p->IsAlive()) return;
        world().Destroy(&gameObject());
    }
};

}  // namespace

// Replacing assigns into the existing map entry, so references handed out by Get stay valid and
// see the new settings.
void ParticlePresets::Register(const ParticleSettings& settings) {
    TheRegistry().presets[settings.name] = settings;
}

void ParticlePresets::RegisterEffect(const std::string& name, std::vector<std::string> parts) {
    TheRegistry().effects[name] = std::move(parts);
}

void ParticlePresets::SetFallback(const std::string& name) {
    TheRegistry().fallback = name;
}

int ParticlePresets::Load(const Json& data, ParseContext& ctx) {
    if (!data.is_object()) {
        ctx.Error("", "expected {\"presets\": {...}, \"effects\": {...}}, got " +
                          assets_detail::Describe(data) + "; no particle preset is registered");
        return 0;
    }
    // Looked up before any member is read: without the record, the effects and the fallback are
    // skipped too.
    const RecordType* record = ctx.registry().FindRecord(typeid(ParticleSettings));
    if (!record) {
        ctx.Error("",
                  "ParticleSettings is not a registered record (RegisterRenderTypes); no particle preset is "
                  "registered");
        return 0;
    }
    for (auto it = data.begin(); it != data.end(); ++it)
        if (it.key() != "presets" && it.key() != "effects" && it.key() != "fallback")
            ctx.Error("/" + assets_detail::PathKey(it.key()), "unknown member; it is ignored");
    // Counts presets only; effects and the fallback don't add to it.
    int count = 0;
    if (auto presets = data.find("presets"); presets != data.end()) {
        if (presets->is_object())
            count = PresetReader(*presets, ctx, *record).ReadAll();
        else
            ctx.Error("/presets",
                      "expected an object of presets by name, got " + assets_detail::Describe(*presets));
    }
    if (auto effects = data.find("effects"); effects != data.end()) {
        if (effects->is_object())
            ReadEffects(*effects, ctx);
        else
            ctx.Error("/effects",
                      "expected an object of effects by name, got " + assets_detail::Describe(*effects));
    }
    // Comes after the presets so that the fallback may name one from this same data.
    if (auto fallback = data.find("fallback"); fallback != data.end()) {
        if (fallback->is_string() && TheRegistry().presets.count(fallback->get<std::string>()))
            SetFallback(fallback->get<std::string>());
        else
            ctx.Error("/fallback", "no particle preset " + assets_detail::Describe(*fallback) +
                                       "; unknown names keep the previous fallback");
    }
    return count;
}

// A result of 0 doesn't prove failure: a readable file holding only effects returns it too.
int ParticlePresets::LoadFile(const std::string& path, const TypeRegistry& types) {
    Json data;
    if (!assets_detail::ReadJsonFile(path, data, "Particle presets", "no preset is registered from it"))
        return 0;
    ParseContext ctx(path, types);
    return Load(data, ctx);
}

// Also empties the set of reported names, so an unknown name logs again. References from Get into
// the table dangle after this.
void ParticlePresets::Clear() {
    TheRegistry() = Registry{};
}

const ParticleSettings& ParticlePresets::Get(const std::string& name) {
    Registry& r = TheRegistry();
    if (auto it = r.presets.find(name); it != r.presets.end()) return it->second;
    // insert().second is true only the first time a name is added, which limits the warning to one
    // per name.
    if (r.warned.insert(name).second) {
        if (r.presets.count(r.fallback))
            log::Warning("Particle effect '{}' does not exist; using '{}'", name, r.fallback);
        else
            log::Warning("Particle effect '{}' does not exist; using the default settings", name);
    }
    return Fallback();
}

// The fallback is looked up on each call because SetFallback doesn't check its name; it may be set
// before its preset is registered.
const ParticleSettings& ParticlePresets::Fallback() {
    static const ParticleSettings defaults;
    const Registry& r = TheRegistry();
    if (auto it = r.presets.find(r.fallback); it != r.presets.end()) return it->second;
    return defaults;
}

const std::string& ParticlePresets::FallbackName() {
    static const std::string none;
    const Registry& r = TheRegistry();
    return r.presets.count(r.fallback) ? r.fallback : none;
}

bool ParticlePresets::Exists(const std::string& name) {
    const Registry& r = TheRegistry();
    return r.presets.count(name) != 0 || r.effects.count(name) != 0;
}

std::vector<std::string> ParticlePresets::Names() {
    std::vector<std::string> out;
    for (auto& [n, s] : TheRegistry().presets) out.push_back(n);
    return out;
}

GameObject* ParticlePresets::SpawnEffect(World& world, const std::string& name, const Vec3& position,
                                         bool looping) {
    GameObject* root = world.CreateGameObject("FX " + name);
    root->transform().SetPosition(position);
    const auto& effects = TheRegistry().effects;
    const auto effect = effects.find(name);
    // A name that is no effect becomes a one-part list. The list is a copy, so the loop doesn't
    // depend on the registry staying unchanged.
    const std::vector<std::string> parts = effect != effects.end() ? effect->second : std::vector{name};
    for (const std::string& part : parts) {
        // A single part sits on the root itself; several parts get a child each.
        GameObject* holder = parts.size() == 1 ? root : world.CreateGameObject(part, &root->transform());
        if (holder != root) holder->transform().SetLocalPosition(Vec3(0.0f));
        auto* ps = holder->AddComponent<ParticleSystem>();
        ParticleSettings s = Get(part);
        if (looping) {
            // One-shot effects loop at a calm pace rather than bursting every few frames.
            s.looping = true;
            // A 0.3 s preset is stretched to 1.6 s, while one of 2.5 s keeps its length.
            s.duration = std::max(s.duration, 1.6f);
        }
        ps->Configure(s);
        // Starts presets whose playOnAwake is false; for a system that Configure left playing this
        // does nothing.
        ps->Play();
    }
    // Added after every part has been started, so its first Update can't mistake an unstarted
    // system for a finished one.
    if (!looping) root->AddComponent<EffectLifetime>();
    return root;
}

}  // namespace eng
