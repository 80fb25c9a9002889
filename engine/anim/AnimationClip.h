#pragma once
// Animation clips: keyframe curves bound to bone properties, sampled into pose buffers.
//
// A clip is plain data: a length, a frame rate, a loop flag, curves (engine/core/Curve.h, cubic Hermite)
// bound to a bone path relative to the animated root plus a property, and optional events at times. Rotations
// are authored either as local Euler angles in degrees (the engine's Z, then X, then Y order) or as a local
// quaternion; a bone whose rotation channels are only partly keyed takes the missing components from its
// rest pose. Float curves ("Float" bindings) animate named values rather than transforms.
//
// Sampling never allocates: an Animator binds a clip once against its bone list (ClipBinding) and then
// SampleInto() writes the keyed channels of that pose buffer. SampleAnimation() is the one-off form that
// poses a hierarchy directly (used to read a clip's pose, e.g. for a ragdoll standing back up).
//
// Lifetime: clips are shared (ClipPtr) and immutable once bound; main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Curve.h"
#include "engine/core/Math.h"

namespace eng {

class GameObject;
class Transform;

enum class AnimProperty : uint8_t {
    PositionX,
    PositionY,
    PositionZ,
    EulerX,
    EulerY,
    EulerZ,
    RotationX,
    RotationY,
    RotationZ,
    RotationW,
    ScaleX,
    ScaleY,
    ScaleZ,
    Float,
};

// "localPosition.x", "localEulerAngles.y", "localRotation.w", "localScale.z"; nullopt for anything else.
std::optional<AnimProperty> ParseAnimProperty(const std::string& name);
const char* AnimPropertyName(AnimProperty p);

struct CurveBinding {
    // Bone path below the animated root ("" = the root itself; a bare bone name matches that bone anywhere
    // below), or the float's name.
    std::string path;
    AnimProperty property = AnimProperty::PositionX;
    AnimationCurve curve;
};

struct AnimationEvent {
    float time = 0.0f;
    std::string function;
    std::string stringParameter;
    float floatParameter = 0.0f;
    int intParameter = 0;
};

// One bone's local pose.
struct BonePose {
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 scale{1.0f};
};

// A pose buffer: one entry per bound bone, plus named float values.
struct Pose {
    std::vector<BonePose> bones;
    std::vector<float> floats;
};

// Blends `b` into `a` in place: a = mix(a, b, t) for every bone (positions and scales linearly, rotations by
// shortest-path slerp). `mask` (optional, one flag per bone) limits the blend to flagged bones.
void BlendPose(Pose& a, const Pose& b, float t, const std::vector<uint8_t>* mask = nullptr);

class AnimationClip {
public:
    std::string name;
    float length = 1.0f;  // seconds
    float frameRate = 30.0f;
    bool loop = false;
    // Position curves add to the bone's rest position instead of replacing it (so one crouch fits figures
    // of any height).
    bool relativePositions = false;
    std::vector<CurveBinding> curves;
    std::vector<AnimationEvent> events;  // sorted by time

    // Adds (or replaces) the curve of one property of one bone.
    void SetCurve(const std::string& path, AnimProperty property, AnimationCurve curve);
    const CurveBinding* FindCurve(const std::string& path, AnimProperty property) const;
    // The distinct transform paths the clip animates, in first-use order.
    std::vector<std::string> BonePaths() const;
    // Named float curves.
    std::vector<std::string> FloatNames() const;

    // The clip time for a state time: wrapped for loops, clamped otherwise.
    float WrapTime(float time) const;

    // Poses the hierarchy below `root` at `time` (a path is resolved with Transform::Find, and a bare name
    // is also searched anywhere below, as the Animator does; missing bones are skipped). Only keyed channels
    // are written, and relative positions add to the bones' current positions, so sampling twice moves them
    // twice: to pose from the rest pose use Animator::SampleClip. Allocates; not for per-frame use.
    void SampleAnimation(GameObject& root, float time) const;

    // Data form: {"name", "length", "frameRate", "loop", "curves": [{"path", "property", "keys": [[t, v, in,
    // out] | [t, v] | {"time","value","inTangent","outTangent"}], "smooth": bool}], "events": [...]}.
    // "relativePositions": bool. Keys given as [t, v] take smooth tangents. Bad entries are skipped with one
    // log line naming `source`.
    static std::shared_ptr<AnimationClip> FromJson(const nlohmann::json& j, const std::string& source);
    nlohmann::json ToJson() const;
    // Null (and one log line) when the file is missing or unreadable.
    static std::shared_ptr<AnimationClip> LoadFromFile(const std::string& path);
};

using ClipPtr = std::shared_ptr<const AnimationClip>;

// A clip resolved against an animator's bone list: per bone track, which curves feed which channel.
class ClipBinding {
public:
    ClipBinding() = default;
    // `bonePaths` are the animator's bound bones (paths below its root), `floatNames` its float channels.
    ClipBinding(ClipPtr clip, const std::vector<std::string>& bonePaths,
                const std::vector<std::string>& floatNames);

    const AnimationClip* clip() const { return clip_.get(); }
    // Writes the clip's keyed channels at clip time `time` into `pose`; channels the clip does not key keep
    // the values `rest` holds for them (so a pose starts from the rest pose, then takes the clip).
    void SampleInto(float time, const Pose& rest, Pose& pose) const;

private:
    struct Track {
        int bone = -1;
        int pos[3] = {-1, -1, -1};
        int euler[3] = {-1, -1, -1};
        int quat[4] = {-1, -1, -1, -1};
        int scale[3] = {-1, -1, -1};
    };
    ClipPtr clip_;
    std::vector<Track> tracks_;
    std::vector<std::pair<int, int>> floats_;  // (float channel, curve)
};

}  // namespace eng
