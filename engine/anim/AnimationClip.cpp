/*
 * Turns keyframe curves into bone poses, and reads and writes clips as JSON. FromJson fills the
 * curve list through SetCurve; a ClipBinding then resolves each curve's path to an index in the
 * caller's bone or float list, and SampleInto evaluates the curves through those indices into a
 * Pose, which BlendPose can mix with another. SampleAnimation runs bind and sample in one go on a
 * live hierarchy, taking its current transforms as the rest pose. Bindings store positions in the
 * clip's curve list, so that list must stay unchanged once bound. SampleInto uses the time as
 * given, so callers apply WrapTime first.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/assets/DataFile.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace eng {

namespace {

struct PropertyName {
    AnimProperty property;
    const char* name;
};
// These names are the file format: FromJson reads them and ToJson writes them, so renaming one
// makes existing clips lose that curve. A property without an entry here would be written as "?",
// which does not parse back.
constexpr PropertyName kPropertyNames[] = {
    {AnimProperty::PositionX, "localPosition.x"}, {AnimProperty::PositionY, "localPosition.y"},
    {AnimProperty::PositionZ, "localPosition.z"}, {AnimProperty::EulerX, "localEulerAngles.x"},
    {AnimProperty::EulerY, "localEulerAngles.y"}, {AnimProperty::EulerZ, "localEulerAngles.z"},
    {AnimProperty::RotationX, "localRotation.x"}, {AnimProperty::RotationY, "localRotation.y"},
    {AnimProperty::RotationZ, "localRotation.z"}, {AnimProperty::RotationW, "localRotation.w"},
    {AnimProperty::ScaleX, "localScale.x"},       {AnimProperty::ScaleY, "localScale.y"},
    {AnimProperty::ScaleZ, "localScale.z"},       {AnimProperty::Float, "float"},
};

// ClipBinding files whatever passes this test under a bone track, with scale as the last case, so
// a new property that is not a transform channel must be excluded here.
bool IsTransformProperty(AnimProperty p) {
    return p != AnimProperty::Float;
}

Quat ShortestTowards(const Quat& reference, Quat q) {
    // q and -q are the same rotation, but a negative dot product means interpolation would go the
    // long way round. Against the identity, a q with w = -1 gives a dot of -1 and is flipped to w
    // = 1, so no turn is left.
    if (glm::dot(reference, q) < 0.0f) q = -q;
    return q;
}

}  // namespace

std::optional<AnimProperty> ParseAnimProperty(const std::string& name) {
    for (const auto& p : kPropertyNames)
        if (name == p.name) return p.property;
    return std::nullopt;
}

const char* AnimPropertyName(AnimProperty p) {
    for (const auto& n : kPropertyNames)
        if (n.property == p) return n.name;
    return "?";
}

void BlendPose(Pose& a, const Pose& b, float t, const std::vector<uint8_t>* mask) {
    assert(a.bones.size() == b.bones.size() && "poses blended together come from the same animator");
    if (t <= 0.0f) return;
    // At full weight the bones are copied, which spares the slerp and gives exactly b's pose.
    const bool full = t >= 1.0f;
    for (size_t i = 0; i < a.bones.size(); ++i) {
        // The mask is indexed by bone, so it needs a flag for every bone of the pose.
        if (mask && !(*mask)[i]) continue;
        BonePose& x = a.bones[i];
        const BonePose& y = b.bones[i];
        if (full) {
            x = y;
            continue;
        }
        x.position = glm::mix(x.position, y.position, t);
        x.scale = glm::mix(x.scale, y.scale, t);
        x.rotation = glm::normalize(glm::slerp(x.rotation, ShortestTowards(x.rotation, y.rotation), t));
    }
    // Floats are blended whatever the mask says, and only as far as both poses have them. With a =
    // 2, b = 6 and t = 0.25 the result is 3.
    for (size_t i = 0; i < a.floats.size() && i < b.floats.size(); ++i)
        a.floats[i] += (b.floats[i] - a.floats[i]) * t;
}

void AnimationClip::SetCurve(const std::string& path, AnimProperty property, AnimationCurve curve) {
    for (auto& c : curves)
        if (c.path == path && c.property == property) {
            // Replacing in place keeps the other curves' positions and leaves a single curve per
            // path and property; when a file lists a pair twice, the later one wins.
            c.curve = std::move(curve);
            return;
        }
    curves.push_back({path, property, std::move(curve)});
}

// The pointer leads into the curves vector, so adding a curve can invalidate it. Null means the
// property is not keyed.
const CurveBinding* AnimationClip::FindCurve(const std::string& path, AnimProperty property) const {
    for (const auto& c : curves)
        if (c.path == path && c.property == property) return &c;
    return nullptr;
}

std::vector<std::string> AnimationClip::BonePaths() const {
    std::vector<std::string> out;
    for (const auto& c : curves)
        if (IsTransformProperty(c.property) && std::find(out.begin(), out.end(), c.path) == out.end())
            out.push_back(c.path);
    return out;
}

std::vector<std::string> AnimationClip::FloatNames() const {
    std::vector<std::string> out;
    for (const auto& c : curves)
        if (!IsTransformProperty(c.property) && std::find(out.begin(), out.end(), c.path) == out.end())
            out.push_back(c.path);
    return out;
}

float AnimationClip::WrapTime(float time) const {
    // Also keeps fmod from dividing by zero, which would give NaN.
    if (length <= 0.0f) return 0.0f;
    if (loop) {
        // fmod keeps the sign of the time, so negative times are shifted up by one length: with
        // length 2, -0.5 becomes 1.5. A looping clip at time 2 is back at 0, while a clamped one
        // stays at 2.
        float t = std::fmod(time, length);
        if (t < 0.0f) t += length;
        return t;
    }
    return std::clamp(time, 0.0f, length);
}

void AnimationClip::SampleAnimation(GameObject& root, float time) const {
    const std::vector<std::string> paths = BonePaths();
    Pose rest, pose;
    std::vector<Transform*> bones;
    for (const auto& p : paths) {
        Transform* t = p.empty() ? &root.transform() : root.transform().Find(p);
        // Only a name without a slash is searched at any depth; a longer path has to match from
        // the root.
        if (!t && p.find('/') == std::string::npos) t = root.transform().FindDeep(p);
        bones.push_back(t);
        BonePose b;
        if (t) b = {t->localPosition(), t->localRotation(), t->localScale()};
        // A missing bone still gets a default entry, so paths, bones and rest.bones share one
        // index.
        rest.bones.push_back(b);
    }
    // Gives pose its full size, since SampleInto writes by bone index and does not resize.
    pose = rest;
    // The no-op deleter lets the binding point at this clip without owning it, which holds because
    // the binding ends with this function. With no float names passed, float curves are left out
    // and pose.floats can stay empty.
    ClipBinding binding(std::shared_ptr<const AnimationClip>(this, [](const AnimationClip*) {}), paths, {});
    binding.SampleInto(WrapTime(time), rest, pose);
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i]) {
            bones[i]->SetLocalPositionAndRotation(pose.bones[i].position, pose.bones[i].rotation);
            bones[i]->SetLocalScale(pose.bones[i].scale);
        }
}

ClipBinding::ClipBinding(ClipPtr clip, const std::vector<std::string>& bonePaths,
                         const std::vector<std::string>& floatNames)
    : clip_(std::move(clip)) {
    assert(clip_ && "a clip binding needs a clip");
    for (size_t ci = 0; ci < clip_->curves.size(); ++ci) {
        const CurveBinding& c = clip_->curves[ci];
        const int curve = static_cast<int>(ci);
        if (!IsTransformProperty(c.property)) {
            auto it = std::find(floatNames.begin(), floatNames.end(), c.path);
            // Floats are matched by name, and one the animator does not list is dropped.
            if (it != floatNames.end()) floats_.push_back({static_cast<int>(it - floatNames.begin()), curve});
            continue;
        }
        auto it = std::find(bonePaths.begin(), bonePaths.end(), c.path);
        if (it == bonePaths.end()) continue;  // a bone this animator does not have
        const int bone = static_cast<int>(it - bonePaths.begin());
        // The curves of one bone may be scattered over the list, so each looks for a track already
        // begun for its bone.
        auto track =
            std::find_if(tracks_.begin(), tracks_.end(), [&](const Track& t) { return t.bone == bone; });
        if (track == tracks_.end()) {
            tracks_.push_back({});
            // push_back may move the vector's storage, so the iterator is taken afresh.
            track = tracks_.end() - 1;
            track->bone = bone;
        }
        // Relies on the order of AnimProperty: positions are 0 to 2, Euler angles 3 to 5,
        // quaternion parts 6 to 9, scales 10 to 12. RotationW is 9 and lands in quat[3]; ScaleY is
        // 11 and lands in scale[1]. Reordering the enum breaks these offsets.
        const int p = static_cast<int>(c.property);
        if (p <= static_cast<int>(AnimProperty::PositionZ))
            track->pos[p] = curve;
        else if (p <= static_cast<int>(AnimProperty::EulerZ))
            track->euler[p - 3] = curve;
        else if (p <= static_cast<int>(AnimProperty::RotationW))
            track->quat[p - 6] = curve;
        else
            track->scale[p - 10] = curve;
    }
}

// rest and pose must be laid out like the lists given to the constructor, with an entry for each
// bone and float channel, as the indices are not checked here.
void ClipBinding::SampleInto(float time, const Pose& rest, Pose& pose) const {
    const auto& curves = clip_->curves;
    auto eval = [&](int curve) { return curves[static_cast<size_t>(curve)].curve.Evaluate(time); };
    for (const Track& t : tracks_) {
        const BonePose& r = rest.bones[static_cast<size_t>(t.bone)];
        BonePose& out = pose.bones[static_cast<size_t>(t.bone)];
        for (int k = 0; k < 3; ++k) {
            // An index below 0 marks an unkeyed channel. With relative positions, a rest height of
            // 1.0 and a curve value of -0.4 give 0.6; scales always replace the rest value.
            out.position[k] = t.pos[k] < 0               ? r.position[k]
                              : clip_->relativePositions ? r.position[k] + eval(t.pos[k])
                                                         : eval(t.pos[k]);
            out.scale[k] = t.scale[k] >= 0 ? eval(t.scale[k]) : r.scale[k];
        }
        // Quaternion curves take precedence: if a bone has even one, its Euler curves are ignored.
        if (t.quat[0] >= 0 || t.quat[1] >= 0 || t.quat[2] >= 0 || t.quat[3] >= 0) {
            Quat q = r.rotation;
            if (t.quat[0] >= 0) q.x = eval(t.quat[0]);
            if (t.quat[1] >= 0) q.y = eval(t.quat[1]);
            if (t.quat[2] >= 0) q.z = eval(t.quat[2]);
            if (t.quat[3] >= 0) q.w = eval(t.quat[3]);
            // Components interpolated one by one, or mixed with rest values, seldom have unit
            // length, so the result is normalized. Near zero length there is no direction to keep,
            // and the rest rotation stands in.
            const float len = glm::length(q);
            out.rotation = len > 1e-6f ? q / len : r.rotation;
        } else if (t.euler[0] >= 0 || t.euler[1] >= 0 || t.euler[2] >= 0) {
            Vec3 e{0.0f};
            // The rest rotation is converted to angles only when at least one axis has no curve to
            // fill it.
            if (t.euler[0] < 0 || t.euler[1] < 0 || t.euler[2] < 0) e = ToEuler(r.rotation);
            for (int k = 0; k < 3; ++k)
                if (t.euler[k] >= 0) e[k] = eval(t.euler[k]);
            out.rotation = Euler(e);
        } else {
            out.rotation = r.rotation;
        }
    }
    for (const auto& [channel, curve] : floats_) pose.floats[static_cast<size_t>(channel)] = eval(curve);
}

// ---- data form ----

std::shared_ptr<AnimationClip> AnimationClip::FromJson(const nlohmann::json& j, const std::string& source) {
    auto clip = std::make_shared<AnimationClip>();
    if (!j.is_object()) {
        log::Error("Animation clip {}: not a JSON object; using an empty clip", source);
        return clip;
    }
    clip->name = j.value("name", std::string{});
    clip->length = j.value("length", 1.0f);
    clip->frameRate = j.value("frameRate", 30.0f);
    clip->loop = j.value("loop", false);
    clip->relativePositions = j.value("relativePositions", false);
    // Written as a negated comparison so that NaN is caught as well as zero and negative lengths.
    if (!(clip->length > 0.0f)) {
        log::Error("Animation clip {} ({}): length {} is not positive; using 1 s", source, clip->name,
                   clip->length);
        clip->length = 1.0f;
    }
    if (j.contains("curves") && j["curves"].is_array()) {
        int index = 0;
        for (const auto& c : j["curves"]) {
            // The index advances before any check can skip the entry, so the log names its real
            // position in the file.
            const std::string where = source + " curves[" + std::to_string(index++) + "]";
            if (!c.is_object()) {
                log::Error("Animation clip {}: not an object; curve skipped", where);
                continue;
            }
            const std::string propName = c.value("property", std::string{});
            const auto prop = ParseAnimProperty(propName);
            if (!prop) {
                log::Error("Animation clip {}: unknown property \"{}\"; curve skipped", where, propName);
                continue;
            }
            AnimationCurve curve;
            bool smooth = c.value("smooth", false);
            bool bad = false;
            if (c.contains("keys") && c["keys"].is_array()) {
                for (const auto& k : c["keys"]) {
                    Keyframe key;
                    if (k.is_array() && k.size() >= 2 && k[0].is_number() && k[1].is_number()) {
                        key.time = k[0].get<float>();
                        key.value = k[1].get<float>();
                        if (k.size() >= 4 && k[2].is_number() && k[3].is_number()) {
                            key.inTangent = k[2].get<float>();
                            key.outTangent = k[3].get<float>();
                        } else {
                            // One key without usable tangents turns smoothing on for the whole
                            // curve, not just for that key.
                            smooth = true;
                        }
                    } else if (k.is_object()) {
                        key.time = k.value("time", 0.0f);
                        key.value = k.value("value", 0.0f);
                        // Keys in object form do not trigger smoothing; a tangent left out is 0,
                        // which makes the curve flat there.
                        key.inTangent = k.value("inTangent", 0.0f);
                        key.outTangent = k.value("outTangent", 0.0f);
                    } else {
                        bad = true;
                        continue;
                    }
                    curve.AddKey(key);
                }
            }
            if (bad) log::Error("Animation clip {}: malformed keys skipped", where);
            // Also covers a missing "keys" array and one in which every key was malformed.
            if (curve.length() == 0) {
                log::Error("Animation clip {}: no keys; curve skipped", where);
                continue;
            }
            if (smooth) curve.SmoothTangents();
            clip->SetCurve(c.value("path", std::string{}), *prop, std::move(curve));
        }
    }
    if (j.contains("events") && j["events"].is_array()) {
        for (const auto& e : j["events"]) {
            if (!e.is_object()) continue;
            AnimationEvent ev;
            ev.time = e.value("time", 0.0f);
            ev.function = e.value("function", std::string{});
            ev.stringParameter = e.value("stringParameter", std::string{});
            ev.floatParameter = e.value("floatParameter", 0.0f);
            ev.intParameter = e.value("intParameter", 0);
            clip->events.push_back(ev);
        }
        // Files may list events in any order, but the events member is kept sorted by time.
        std::sort(clip->events.begin(), clip->events.end(),
                  [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    }
    return clip;
}

nlohmann::json AnimationClip::ToJson() const {
    nlohmann::json j;
    j["name"] = name;
    j["length"] = length;
    j["frameRate"] = frameRate;
    j["loop"] = loop;
    j["relativePositions"] = relativePositions;
    auto& cs = j["curves"] = nlohmann::json::array();
    for (const auto& c : curves) {
        nlohmann::json keys = nlohmann::json::array();
        // Keys are written with both tangents, so FromJson takes them as they are and does not
        // smooth the curve again.
        for (const auto& k : c.curve.keys()) keys.push_back({k.time, k.value, k.inTangent, k.outTangent});
        cs.push_back({{"path", c.path}, {"property", AnimPropertyName(c.property)}, {"keys", keys}});
    }
    auto& es = j["events"] = nlohmann::json::array();
    for (const auto& e : events)
        es.push_back({{"time", e.time},
                      {"function", e.function},
                      {"stringParameter", e.stringParameter},
                      {"floatParameter", e.floatParameter},
                      {"intParameter", e.intParameter}});
    return j;
}

std::shared_ptr<AnimationClip> AnimationClip::LoadFromFile(const std::string& path) {
    nlohmann::json j;
    std::string why;
    if (!ReadJsonFile(path, j, why)) {
        log::Error("Animation clip {}: {}; clip not loaded", path, why);
        return nullptr;
    }
    // Once the JSON has parsed, the result is never null: content that is not an object yields an
    // empty clip.
    return FromJson(j, path);
}

}  // namespace eng
