#pragma once
// The Animator: plays an AnimatorController on the bones below its object.
//
// Each update (AnimationSystem, in the frame's animation phase: after Update and routines, before
// LateUpdate):
//   1. per layer, advance the current state (and the one being faded to), then take the first transition
//   whose
//      conditions and exit time hold (Any State transitions first, then the current state's), consuming the
//      triggers it names;
//   2. per layer, sample the state's clip (or the two blend-tree clips around the blend parameter) into the
//      layer's pose buffer, starting from the rest pose, and blend in the state being faded to;
//   3. blend the layers (each later layer overrides the ones below by its weight, inside its bone mask);
//   4. write the pose to the bones (only bones some clip of the controller animates), raise clip events;
//   5. call OnAnimatorIK on the IAnimatorIK components of the object, then solve the hand/foot goals and the
//      look-at on the bone transforms.
// Pose buffers are sized when the controller is bound; an update allocates nothing.
//
// Bones are ordinary transforms under the animator's object, found by the paths the clips name (a path
// without '/' is searched anywhere below). The rest pose is the bones' local pose when the controller is
// bound (SetController / Rebind). A disabled animator leaves the bones exactly where they are (a ragdoll
// relies on that). The base layer always plays at full weight. IK and look-at weights and goals persist until
// changed. Root motion is not applied. A state or parameter name that does not exist is reported once and
// ignored. Main thread only; raw bone pointers are valid while the skeleton lives (destroying bones needs a
// Rebind).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Event.h"
#include "engine/scene/Component.h"

namespace eng {

class Animator;

// Implemented by components that set IK goals each animator update (before the IK is solved).
class IAnimatorIK {
public:
    virtual ~IAnimatorIK() = default;
    virtual void OnAnimatorIK(int layerIndex) = 0;
};

enum class AvatarIKGoal { LeftFoot = 0, RightFoot = 1, LeftHand = 2, RightHand = 3 };

// The bones of a skeleton that the IK goals and the look-at drive, by name (found like the clips' bones). A
// name left empty, or one the skeleton lacks, leaves that goal or look-at bone out.
struct AvatarBones {
    // Per AvatarIKGoal: the upper bone, the lower bone and the end of the limb (thigh, shin and foot; upper
    // arm, forearm and hand).
    std::array<std::array<std::string, 3>, 4> limbs;
    std::array<std::string, 4> lookAt;  // the spine, chest, neck and head bones
};
enum class AnimatorUpdateMode { Normal, UnscaledTime };

struct AnimatorStateInfo {
    std::string name;
    int nameHash = 0;
    float normalizedTime = 0.0f;  // grows past 1 while a looping state repeats
    float length = 0.0f;          // seconds of one cycle
    float speed = 1.0f;
    bool loop = false;
    bool valid = false;  // false when the layer plays no state (or no next state)
    bool IsName(const std::string& n) const { return valid && n == name; }
};

class Animator : public Component {
public:
    Animator() = default;
    ~Animator() override;

    // A stable hash of a state or parameter name (FNV-1a, 32 bits).
    static int StringToHash(const std::string& name);

    // Binds the controller to the bones below this object: resolves bones, captures the rest pose, resets
    // parameters to their defaults and every layer to its default state.
    void SetController(ControllerPtr controller);
    const ControllerPtr& controller() const { return controller_; }
    // Re-reads the bones and the rest pose (after the skeleton changed).
    void Rebind();
    // The clips of the controller (AnimatorController::animationClips).
    std::vector<ClipPtr> animationClips() const;

    // Parameters. Names that do not exist (or have another type) are reported once and ignored.
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    void SetBool(const std::string& name, bool value);
    void SetInteger(const std::string& name, int value);
    void SetFloat(const std::string& name, float value);
    bool GetBool(const std::string& name) const;
    int GetInteger(const std::string& name) const;
    float GetFloat(const std::string& name) const;
    bool HasParameter(const std::string& name) const;

    // Starts `state` at once at `normalizedTime` (cancelling any transition).
    void Play(const std::string& state, int layer = 0, float normalizedTime = 0.0f);
    // Fades to `state` over `normalizedDuration` lengths of the current state; the state starts at
    // `normalizedTimeOffset`.
    void CrossFade(const std::string& state, float normalizedDuration, int layer = 0,
                   float normalizedTimeOffset = 0.0f);
    void CrossFadeInFixedTime(const std::string& state, float seconds, int layer = 0,
                              float fixedTimeOffset = 0.0f);

    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    bool IsInTransition(int layer) const;
    // Progress of the running transition in [0,1] (0 when none).
    float GetTransitionWeight(int layer) const;

    int layerCount() const { return static_cast<int>(layers_.size()); }
    void SetLayerWeight(int layer, float weight);
    float GetLayerWeight(int layer) const;
    int GetLayerIndex(const std::string& name) const;

    // Playback rate of the whole animator.
    float speed = 1.0f;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
    bool applyRootMotion = false;  // kept for data compatibility; root motion is never applied

    // The skeleton's limbs and look-at chain (none by default, so IK and look-at do nothing); the figure's
    // builder sets them. Bound again at once when a controller is bound.
    void SetAvatar(AvatarBones bones);
    const AvatarBones& avatar() const { return avatar_; }

    // Inverse kinematics (hands and feet: the two-bone limbs of the avatar).
    void SetIKPositionWeight(AvatarIKGoal goal, float weight);
    void SetIKRotationWeight(AvatarIKGoal goal, float weight);
    void SetIKPosition(AvatarIKGoal goal, const Vec3& worldPosition);
    void SetIKRotation(AvatarIKGoal goal, const Quat& worldRotation);
    float GetIKPositionWeight(AvatarIKGoal goal) const;
    float GetIKRotationWeight(AvatarIKGoal goal) const;
    // The goal when one was set, else where the animation put the limb's end this update.
    Vec3 GetIKPosition(AvatarIKGoal goal) const;
    Quat GetIKRotation(AvatarIKGoal goal) const;
    // Look-at over spine and chest (body), neck and head (head); eyes are not modelled.
    void SetLookAtWeight(float weight, float bodyWeight = 0.0f, float headWeight = 1.0f,
                         float eyesWeight = 0.0f, float clampWeight = 0.5f);
    void SetLookAtPosition(const Vec3& worldPosition);

    // Poses the bones once from `clip` at `time` on top of the rest pose: every bone the controller animates
    // takes the clip's value, or its rest value where the clip keys nothing (what a ragdoll standing up
    // samples its target pose from). The state machine is not touched. Allocates; not for every frame.
    void SampleClip(const AnimationClip& clip, float time);

    // A bone found by name below this object (null when absent).
    Transform* FindBone(const std::string& name) const;

    // Raised for every clip event the current state of a layer passes.
    Event<const AnimationEvent&> onAnimationEvent;

    // One update by `deltaTime` seconds (AnimationSystem calls it; tests may too).
    void Advance(float deltaTime);

    void OnEnable() override;
    void OnDisable() override;

private:
    struct Playback {
        int state = -1;
        float time = 0.0f;  // seconds of state time (unwrapped)
    };
    struct LayerRuntime {
        Playback current, next;
        bool inTransition = false;
        bool fromSnapshot = false;  // fading from a frozen pose (an interrupted fade)
        float transitionTime = 0.0f, transitionDuration = 0.0f;
        float weight = 1.0f;
        Pose out, nextPose, blendTmp, snapshot;
        std::vector<uint8_t> mask;
        bool masked = false;
    };
    struct IKGoal {
        float positionWeight = 0.0f, rotationWeight = 0.0f;
        Vec3 position{0.0f};
        Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        bool positionSet = false, rotationSet = false;
        Vec3 animatedPosition{0.0f};
        Quat animatedRotation{1.0f, 0.0f, 0.0f, 0.0f};
        Transform* bones[3] = {nullptr, nullptr, nullptr};
    };
    struct ParamValue {
        float f = 0.0f;
        int i = 0;
        bool b = false;
    };

    int Param(const std::string& name, AnimatorParameterType type) const;
    void Warn(const std::string& what) const;
    const AnimatorState* StateDef(int layer, int state) const;
    AnimatorStateInfo Info(int layer, const Playback& p) const;
    float StateLength(int layer, int state) const;
    float StateSpeed(int layer, int state) const;
    bool ConditionsHold(const AnimatorTransition& t, const LayerRuntime& l, float prevNormalized) const;
    void StartTransition(int layer, int state, float durationSeconds, float offsetSeconds);
    void StepLayer(int layer, float dt);
    void SampleState(int layer, const Playback& p, Pose& out, Pose& tmp) const;
    void FireEvents(int layer, float fromTime, float toTime);
    void SolveIK();
    void BindAvatar();
    bool ValidLayer(int layer, const char* call) const;

    ControllerPtr controller_;
    std::vector<std::string> bonePaths_;
    std::vector<std::string> floatNames_;
    std::vector<Transform*> bones_;
    std::vector<IAnimatorIK*> ikHooks_;  // SolveIK's list of the object's IK hooks
    // [layer][state][child]: the state's clip, or one binding per blend-tree child (empty: rest pose).
    std::vector<std::vector<std::vector<ClipBinding>>> stateBindings_;
    Pose rest_, final_;
    std::vector<LayerRuntime> layers_;
    std::vector<ParamValue> params_;
    AvatarBones avatar_;
    IKGoal goals_[4];
    Transform* lookAtBones_[4] = {nullptr, nullptr, nullptr, nullptr};  // spine, chest, neck, head
    float lookWeight_ = 0.0f, lookBody_ = 0.0f, lookHead_ = 1.0f, lookClamp_ = 0.5f;
    Vec3 lookPosition_{0.0f};
    mutable std::vector<std::string> warned_;
    bool registered_ = false;

    friend class AnimationSystem;
};

}  // namespace eng
