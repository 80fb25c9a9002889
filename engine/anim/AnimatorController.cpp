/*
 * Turns controller JSON into an AnimatorController whose clip, state and parameter names are
 * already looked up. Clips go into a ClipLibrary first, because names are matched against it only
 * while a controller is parsed. Parsing then reads parameters, next each layer's states, next its
 * transitions, since each step checks names against the ones before it. Bad entries are logged and
 * dropped along the way, and a last pass turns the surviving names into vector indices.
 */
#include "engine/anim/AnimatorController.h"

#include <algorithm>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/assets/DataFile.h"
#include "engine/core/Log.h"

namespace eng {

using nlohmann::json;

// Linear search where the first match wins, so a later state with a duplicate name can't be
// reached by name. Returns -1 when nothing matches; the transition checks in FromJson rely on
// that.
int AnimatorLayer::FindState(const std::string& n) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n) return static_cast<int>(i);
    return -1;
}

// Adding a clip under a name already present replaces the old one in both containers and keeps its
// place in order_. States resolved earlier keep the clip they found, since nothing here updates
// them.
void ClipLibrary::Add(ClipPtr clip) {
    if (!clip) return;
    auto [it, inserted] = byName_.emplace(clip->name, clip);
    if (!inserted) {
        // Must run before the map entry is overwritten: it->second is still the old pointer, which
        // is the value searched for in order_.
        std::replace(order_.begin(), order_.end(), it->second, clip);
        it->second = clip;
    } else {
        order_.push_back(clip);
    }
}

ClipPtr ClipLibrary::Find(const std::string& n) const {
    auto it = byName_.find(n);
    return it == byName_.end() ? nullptr : it->second;
}

// Returns the number of files loaded, not of distinct names: if a.json and b.json both hold a clip
// named "Run", the result is 2 but only the clip from b.json stays.
int ClipLibrary::LoadDirectory(const std::string& folder) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        log::Warning("Clip folder {} not found; no clips loaded from it", folder);
        return 0;
    }
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        if (e.path().extension() == ".json") files.push_back(e.path());
    // Directory iteration order is unspecified. Sorting fixes both the order of clips() and which
    // file wins when two clips share a name.
    std::sort(files.begin(), files.end());
    int n = 0;
    for (const auto& f : files)
        if (auto clip = AnimationClip::LoadFromFile(f.string())) {
            // A nameless clip takes its file name, so walk.json becomes "walk". This has to happen
            // before Add, which uses the name as the key.
            if (clip->name.empty()) clip->name = f.stem().string();
            Add(clip);
            ++n;
        }
    return n;
}

// Duplicates are detected by pointer, not by name. Within a state its own clip comes before its
// blend tree's clips, and unresolved ones are left out.
std::vector<ClipPtr> AnimatorController::animationClips() const {
    std::vector<ClipPtr> out;
    auto add = [&](const ClipPtr& c) {
        if (c && std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
    };
    for (const auto& l : layers)
        for (const auto& s : l.states) {
            add(s.resolved);
            for (const auto& b : s.blendTree) add(b.resolved);
        }
    return out;
}

int AnimatorController::FindParameter(const std::string& n) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == n) return static_cast<int>(i);
    return -1;
}

// The indices are positions in the parameters and states vectors, so call this again after adding,
// removing, reordering or renaming entries. An unmatched name gives -1, which is also how an unset
// optional parameter ends up.
void AnimatorController::ResolveIndices() {
    for (auto& l : layers) {
        for (auto& st : l.states) {
            st.blendParameterIndex = FindParameter(st.blendParameter);
            st.speedParameterIndex = FindParameter(st.speedParameter);
        }
        for (auto& t : l.transitions) {
            // Any State and an unknown source both give -1. FromJson drops transitions with
            // unknown sources beforehand, so in a controller it loads, -1 means Any State.
            t.fromIndex = t.from == kAnyState ? -1 : l.FindState(t.from);
            t.toIndex = l.FindState(t.to);
            for (auto& c : t.conditions) c.parameterIndex = FindParameter(c.parameter);
        }
    }
}

namespace {

// Matching is case-sensitive, and `out` is left untouched when the function returns false.
bool ParseType(const std::string& s, AnimatorParameterType& out) {
    if (s == "float")
        out = AnimatorParameterType::Float;
    else if (s == "int")
        out = AnimatorParameterType::Int;
    else if (s == "bool")
        out = AnimatorParameterType::Bool;
    else if (s == "trigger")
        out = AnimatorParameterType::Trigger;
    else
        return false;
    return true;
}

// Several spellings share a mode: "if", "true" and "trigger" all give If, while "ifNot" and
// "false" give IfNot.
bool ParseMode(const std::string& s, AnimatorConditionMode& out) {
    if (s == "if" || s == "true" || s == "trigger")
        out = AnimatorConditionMode::If;
    else if (s == "ifNot" || s == "false")
        out = AnimatorConditionMode::IfNot;
    else if (s == "greater")
        out = AnimatorConditionMode::Greater;
    else if (s == "less")
        out = AnimatorConditionMode::Less;
    else if (s == "equals")
        out = AnimatorConditionMode::Equals;
    else if (s == "notEqual")
        out = AnimatorConditionMode::NotEqual;
    else
        return false;
    return true;
}

ClipPtr Resolve(const ClipLibrary& clips, const std::string& name, const std::string& where) {
    // An empty name is normal, for example in a state that only has a blend tree, so it gives null
    // without an error.
    if (name.empty()) return nullptr;
    ClipPtr c = clips.Find(name);
    if (!c)
        log::Error("Animator controller {}: clip \"{}\" not found; the state holds the rest pose", where,
                   name);
    return c;
}

// Absent keys take the defaults given here. The caller has already checked that `s` is an object
// with a name, and the index fields stay -1 until ResolveIndices.
AnimatorState ParseState(const json& s, const ClipLibrary& clips, const std::string& where) {
    AnimatorState st;
    st.name = s.value("name", std::string{});
    st.clip = s.value("clip", std::string{});
    st.speed = s.value("speed", 1.0f);
    st.speedParameter = s.value("speedParameter", std::string{});
    st.cycleOffset = s.value("cycleOffset", 0.0f);
    st.resolved = Resolve(clips, st.clip, where);
    if (s.contains("blendTree") && s["blendTree"].is_object()) {
        const json& bt = s["blendTree"];
        st.blendParameter = bt.value("parameter", std::string{});
        if (bt.contains("children") && bt["children"].is_array())
            for (const auto& c : bt["children"]) {
                if (!c.is_object()) continue;
                BlendTreeChild ch;
                ch.clip = c.value("clip", std::string{});
                ch.threshold = c.value("threshold", 0.0f);
                ch.timeScale = c.value("timeScale", 1.0f);
                ch.resolved = Resolve(clips, ch.clip, where + ".blendTree");
                st.blendTree.push_back(ch);
            }
        // Puts children in ascending threshold order whatever their order in the file: 0, 1, 0.5
        // becomes 0, 0.5, 1. The stable sort keeps file order between equal thresholds.
        std::stable_sort(
            st.blendTree.begin(), st.blendTree.end(),
            [](const BlendTreeChild& a, const BlendTreeChild& b) { return a.threshold < b.threshold; });
    }
    return st;
}

}  // namespace

// Never returns null: unusable input still gives a controller with one empty layer, so layers[0]
// exists in every result.
std::shared_ptr<AnimatorController> AnimatorController::FromJson(const json& j, const ClipLibrary& clips,
                                                                 const std::string& source) {
    auto c = std::make_shared<AnimatorController>();
    if (!j.is_object()) {
        log::Error("Animator controller {}: not a JSON object; using an empty controller", source);
        c->layers.push_back({});
        return c;
    }
    c->name = j.value("name", std::string{});
    // Parameters are read before layers, whatever the key order in the JSON, because each
    // condition is checked against this list.
    if (j.contains("parameters") && j["parameters"].is_array())
        for (const auto& p : j["parameters"]) {
            AnimatorParameter par;
            par.name = p.value("name", std::string{});
            const std::string type = p.value("type", std::string{"float"});
            if (par.name.empty() || !ParseType(type, par.type)) {
                log::Error("Animator controller {}: parameter \"{}\" of type \"{}\" is invalid; skipped",
                           source, par.name, type);
                continue;
            }
            if (p.contains("default")) {
                const json& d = p["default"];
                if (d.is_boolean())
                    par.defaultBool = d.get<bool>();
                else if (d.is_number()) {
                    // A number fills both numeric defaults, and the int is truncated: 2.7 gives
                    // 2.7 and 2. It doesn't touch defaultBool, so a bool parameter needs true or
                    // false here.
                    par.defaultFloat = d.get<float>();
                    par.defaultInt = d.get<int>();
                }
            }
            c->parameters.push_back(par);
        }
    if (j.contains("layers") && j["layers"].is_array())
        for (const auto& lj : j["layers"]) {
            AnimatorLayer layer;
            layer.name = lj.value("name", std::string{"Base Layer"});
            // Prefix for every message about this layer; state messages extend it, as in:
            // hero.json layer "Base Layer" state "Run".
            const std::string where = source + " layer \"" + layer.name + "\"";
            layer.defaultWeight = lj.value("weight", 1.0f);
            layer.defaultState = lj.value("defaultState", std::string{});
            layer.ikPass = lj.value("ikPass", true);
            if (lj.contains("mask") && lj["mask"].is_array())
                for (const auto& m : lj["mask"])
                    if (m.is_string()) layer.mask.push_back(m.get<std::string>());
            // States have to be complete before the transitions are read, since FindState decides
            // which transitions are kept.
            if (lj.contains("states") && lj["states"].is_array())
                for (const auto& s : lj["states"]) {
                    // The is_object test comes first because value() throws on anything that isn't
                    // an object.
                    if (!s.is_object() || s.value("name", std::string{}).empty()) {
                        log::Error("Animator controller {}: a state without a name; skipped", where);
                        continue;
                    }
                    layer.states.push_back(
                        ParseState(s, clips, where + " state \"" + s.value("name", "") + "\""));
                }
            if (lj.contains("transitions") && lj["transitions"].is_array())
                for (const auto& tj : lj["transitions"]) {
                    AnimatorTransition t;
                    // Leaving out "from" means Any State, but an explicit empty string is looked
                    // up as a state name and fails.
                    t.from = tj.value("from", std::string{kAnyState});
                    t.to = tj.value("to", std::string{});
                    t.hasExitTime = tj.value("hasExitTime", false);
                    t.exitTime = tj.value("exitTime", 0.9f);
                    t.fixedDuration = tj.value("fixedDuration", false);
                    // A negative duration becomes 0.
                    t.duration = std::max(0.0f, tj.value("duration", 0.1f));
                    t.offset = tj.value("offset", 0.0f);
                    t.canTransitionToSelf = tj.value("canTransitionToSelf", true);
                    // Collects the verdict while parsing goes on; later checks can only turn it
                    // false.
                    bool ok =
                        layer.FindState(t.to) >= 0 && (t.from == kAnyState || layer.FindState(t.from) >= 0);
                    if (tj.contains("conditions") && tj["conditions"].is_array())
                        for (const auto& cj : tj["conditions"]) {
                            AnimatorCondition cond;
                            cond.parameter = cj.value("parameter", std::string{});
                            cond.threshold = cj.value("threshold", 0.0f);
                            const std::string mode = cj.value("mode", std::string{"if"});
                            if (!ParseMode(mode, cond.mode) || c->FindParameter(cond.parameter) < 0) {
                                log::Error(
                                    "Animator controller {}: transition {} -> {} has a bad condition "
                                    "(mode \"{}\", parameter \"{}\"); transition skipped",
                                    where, t.from, t.to, mode, cond.parameter);
                                // One bad condition drops the whole transition. Keeping it without
                                // that condition would let it fire in cases the data meant to
                                // exclude.
                                ok = false;
                                break;
                            }
                            t.conditions.push_back(cond);
                        }
                    // With neither conditions nor an exit time, nothing would hold the transition
                    // back.
                    if (ok && t.conditions.empty() && !t.hasExitTime) {
                        log::Error(
                            "Animator controller {}: transition {} -> {} has neither conditions nor an exit "
                            "time; skipped",
                            where, t.from, t.to);
                        ok = false;
                    } else if (!ok && (layer.FindState(t.to) < 0 ||
                                       (t.from != kAnyState && layer.FindState(t.from) < 0))) {
                        log::Error(
                            "Animator controller {}: transition {} -> {} names an unknown state; skipped",
                            where, t.from, t.to);
                    }
                    if (ok) layer.transitions.push_back(std::move(t));
                }
            c->layers.push_back(std::move(layer));
        }
    if (c->layers.empty()) {
        log::Error("Animator controller {}: no layers; using one empty base layer", source);
        c->layers.push_back({});
    }
    // Runs last, once every layer has been moved into the controller and skipped entries can no
    // longer shift positions.
    c->ResolveIndices();
    return c;
}

// Unlike FromJson, this returns null when the file can't be read, so callers must check. The path
// doubles as the source name in later messages.
std::shared_ptr<AnimatorController> AnimatorController::LoadFromFile(const std::string& path,
                                                                     const ClipLibrary& clips) {
    json j;
    std::string why;
    if (!ReadJsonFile(path, j, why)) {
        log::Error("Animator controller {}: {}; controller not loaded", path, why);
        return nullptr;
    }
    return FromJson(j, clips, path);
}

}  // namespace eng
