/*
 * Plays layered state machines on a hierarchy of transforms. Rebind turns the controller's names
 * into parallel arrays (bones, rest pose, masks, clip bindings, parameters), and the other methods
 * index them without searching for bones again. Parameter, playback and goal setters just store
 * state; Advance later turns it into a pose by stepping each layer, sampling and blending the
 * layers, writing the bones and finishing with SolveIK. StepLayer and the CrossFade calls meet in
 * StartTransition, while StateLength and SampleState pick blend-tree children by the same rule.
 * Without a bound controller there are no layers, and Advance does nothing.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/IKSolver.h"
#include "engine/core/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace eng {

namespace {

// Lower bound for clip lengths and time scales used as divisors; StepLayer also treats a playback
// speed at or below it as standing still.
constexpr float kMinLength = 1e-4f;

// Whether the normalised time passed `exit` between two updates (for loops: any cycle's `exit`).
bool ExitReached(float prev, float now, float exit, bool loop) {
    // A state that does not loop stays past its exit time, so a transition whose other conditions
    // become true later can still be taken.
    if (!loop) return now >= exit;
    if (now < exit) return false;
    // This is the first crossing; later cycles are handled by the floor comparison below.
    if (prev < exit) return true;
    // Counts how many times the exit point has been passed and reports an increase. With exit
    // 0.75, a step from 1.6 to 1.8 gives floor(1.05) = 1 against floor(0.85) = 0, so it is
    // reached; a step from 1.8 to 1.9 gives 1 and 1, so it is not.
    return std::floor(now - exit) > std::floor(prev - exit);
}

}  // namespace

Animator::~Animator() {
    // registered_ is true between OnEnable and OnDisable, so this covers an animator destroyed
    // while still enabled, whose address would otherwise stay registered.
    if (registered_) AnimationSystem::Unregister(*this);
}

int Animator::StringToHash(const std::string& name) {
    uint32_t h = 2166136261u;
    // Reading the bytes as unsigned keeps values above 127 from being sign-extended before the
    // xor, which would change the hash on platforms where char is signed.
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    // The product wraps modulo 2^32 by design, and the cast keeps the bit pattern, so a hash may
    // be negative.
    return static_cast<int>(h);
}

void Animator::OnEnable() {
    AnimationSystem::Register(*this);
    registered_ = true;
    Engine* e = world().engine();
    // This is a warning and not a failure, because Advance can still be called directly.
    if (e && !e->GetModule<AnimationSystem>())
        Warn("the engine has no AnimationSystem module, so this animator does not play by itself");
}

void Animator::OnDisable() {
    AnimationSystem::Unregister(*this);
    registered_ = false;
}

void Animator::Warn(const std::string& what) const {
    // Messages are compared as whole texts, so the same missing name can be reported once per
    // distinct wording. Rebind empties the list, which allows the reports again. The list is
    // mutable so that const queries can warn too.
    if (std::find(warned_.begin(), warned_.end(), what) != warned_.end()) return;
    warned_.push_back(what);
    log::Warning("Animator on \"{}\": {}; ignored", gameObject().name(), what);
}

Transform* Animator::FindBone(const std::string& name) const {
    Transform& root = gameObject().transform();
    if (name.empty()) return &root;
    // The exact path wins over the deep search, so a direct match is preferred to a bone of the
    // same name further down. A name containing '/' is never searched for deeper.
    if (Transform* t = root.Find(name)) return t;
    if (name.find('/') == std::string::npos) return root.FindDeep(name);
    return nullptr;
}

void Animator::SetController(ControllerPtr controller) {
    controller_ = std::move(controller);
    Rebind();
}

std::vector<ClipPtr> Animator::animationClips() const {
    return controller_ ? controller_->animationClips() : std::vector<ClipPtr>{};
}

// Rebuilds all runtime state from the controller. Everything is cleared before the null check, so
// a null controller leaves zero layers and the layer checks elsewhere reject each index. The path
// and float lists must be complete before the bindings and masks are built, since those refer to
// positions in them.
void Animator::Rebind() {
    bonePaths_.clear();
    floatNames_.clear();
    bones_.clear();
    stateBindings_.clear();
    layers_.clear();
    params_.clear();
    warned_.clear();
    if (!controller_) return;
    const AnimatorController& c = *controller_;

    // Collects the union of the channels of all clips without duplicates. A bone's position in
    // bonePaths_ is its index in bones_, in every Pose and in the layer masks.
    for (const ClipPtr& clip : c.animationClips()) {
        for (auto& p : clip->BonePaths())
            if (std::find(bonePaths_.begin(), bonePaths_.end(), p) == bonePaths_.end())
                bonePaths_.push_back(p);
        for (auto& f : clip->FloatNames())
            if (std::find(floatNames_.begin(), floatNames_.end(), f) == floatNames_.end())
                floatNames_.push_back(f);
    }
    rest_.bones.resize(bonePaths_.size());
    rest_.floats.assign(floatNames_.size(), 0.0f);
    for (const auto& p : bonePaths_) {
        Transform* t = FindBone(p);
        if (!t) Warn("bone \"" + p + "\" not found");
        // A missing bone is stored as null instead of being left out, which keeps the later
        // indices aligned; the code that writes poses skips nulls.
        bones_.push_back(t);
        BonePose& r = rest_.bones[bones_.size() - 1];
        // The rest pose is whatever the transforms hold at this moment, so calling Rebind in the
        // middle of an animation makes the current animated pose the new rest pose.
        if (t) r = {t->localPosition(), t->localRotation(), t->localScale()};
    }
    final_ = rest_;

    // Keeps the controller's parameter order, so an index from FindParameter is valid in params_
    // as well.
    for (const auto& p : c.parameters) params_.push_back({p.defaultFloat, p.defaultInt, p.defaultBool});

    for (const AnimatorLayer& ld : c.layers) {
        auto& states = stateBindings_.emplace_back();
        for (const AnimatorState& s : ld.states) {
            auto& b = states.emplace_back();
            if (!s.blendTree.empty()) {
                // An unresolved child still gets an empty binding, so binding i belongs to tree
                // child i. SampleState leaves the rest pose for such a child.
                for (const auto& child : s.blendTree)
                    if (child.resolved)
                        b.emplace_back(child.resolved, bonePaths_, floatNames_);
                    else
                        b.emplace_back();
            } else if (s.resolved) {
                b.emplace_back(s.resolved, bonePaths_, floatNames_);
            }
        }
        LayerRuntime& l = layers_.emplace_back();
        // The layer was just appended, so a size of 1 means this is the base layer, whose default
        // weight is ignored in favour of 1.
        l.weight = layers_.size() == 1 ? 1.0f : ld.defaultWeight;
        // Gives each buffer its final size. SampleState and Advance copy into these with
        // std::copy, which does not grow the destination.
        l.out = l.nextPose = l.blendTmp = l.snapshot = rest_;
        l.masked = !ld.mask.empty();
        l.mask.assign(bonePaths_.size(), l.masked ? 0 : 1);
        if (l.masked)
            for (size_t i = 0; i < bones_.size(); ++i)
                for (const auto& m : ld.mask) {
                    // A bone joins the mask when IsChildOf accepts it for at least one listed
                    // root. Missing bones, and roots that are not found, leave the entry at 0.
                    Transform* maskRoot = FindBone(m);
                    if (bones_[i] && maskRoot && bones_[i]->IsChildOf(*maskRoot)) l.mask[i] = 1;
                }
        // No name selects the first state, and an unknown name warns and falls back to it. A layer
        // without states gets -1, which StepLayer skips and SampleState shows as the rest pose.
        const int def =
            ld.defaultState.empty() ? (ld.states.empty() ? -1 : 0) : ld.FindState(ld.defaultState);
        if (def < 0 && !ld.states.empty()) Warn("default state \"" + ld.defaultState + "\" not found");
        l.current.state = def < 0 && !ld.states.empty() ? 0 : def;
        l.current.time = 0.0f;
    }

    BindAvatar();
}

void Animator::SetAvatar(AvatarBones bones) {
    avatar_ = std::move(bones);
    // Without a controller the names are just stored, and the next Rebind with a controller binds
    // them.
    if (controller_) BindAvatar();
}

void Animator::BindAvatar() {
    // An empty name would find this object itself: it binds nothing.
    auto bone = [this](const std::string& name) { return name.empty() ? nullptr : FindBone(name); };
    // Each slot is rewritten, null included, so a name missing from the new avatar also clears the
    // bone bound earlier. Slot 2 is the end of the limb, which the goal getters and the rotation
    // goal use.
    for (size_t goal = 0; goal < avatar_.limbs.size(); ++goal)
        for (size_t k = 0; k < 3; ++k) goals_[goal].bones[k] = bone(avatar_.limbs[goal][k]);
    for (size_t k = 0; k < avatar_.lookAt.size(); ++k) lookAtBones_[k] = bone(avatar_.lookAt[k]);
}

// ---- parameters ----

int Animator::Param(const std::string& name, AnimatorParameterType type) const {
    // With no controller this returns -1 silently. Callers treat a negative index as "do nothing"
    // or return a zero value.
    if (!controller_) return -1;
    const int i = controller_->FindParameter(name);
    if (i < 0) {
        Warn("parameter \"" + name + "\" does not exist");
        return -1;
    }
    if (controller_->parameters[static_cast<size_t>(i)].type != type) {
        Warn("parameter \"" + name + "\" has another type");
        return -1;
    }
    return i;
}

void Animator::SetTrigger(const std::string& name) {
    // The flag stays set across updates until StepLayer takes a transition that names it,
    // ResetTrigger clears it or Rebind restores the defaults.
    if (int i = Param(name, AnimatorParameterType::Trigger); i >= 0) params_[static_cast<size_t>(i)].b = true;
}
void Animator::ResetTrigger(const std::string& name) {
    if (int i = Param(name, AnimatorParameterType::Trigger); i >= 0)
        params_[static_cast<size_t>(i)].b = false;
}
void Animator::SetBool(const std::string& name, bool value) {
    if (int i = Param(name, AnimatorParameterType::Bool); i >= 0) params_[static_cast<size_t>(i)].b = value;
}
void Animator::SetInteger(const std::string& name, int value) {
    if (int i = Param(name, AnimatorParameterType::Int); i >= 0) params_[static_cast<size_t>(i)].i = value;
}
void Animator::SetFloat(const std::string& name, float value) {
    if (int i = Param(name, AnimatorParameterType::Float); i >= 0) params_[static_cast<size_t>(i)].f = value;
}
bool Animator::GetBool(const std::string& name) const {
    // Looks the name up directly and not through Param, so the type is not checked and a trigger
    // that is still pending can be read here.
    if (!controller_) return false;
    const int i = controller_->FindParameter(name);
    if (i < 0) {
        Warn("parameter \"" + name + "\" does not exist");
        return false;
    }
    return params_[static_cast<size_t>(i)].b;
}
int Animator::GetInteger(const std::string& name) const {
    const int i = Param(name, AnimatorParameterType::Int);
    return i < 0 ? 0 : params_[static_cast<size_t>(i)].i;
}
float Animator::GetFloat(const std::string& name) const {
    const int i = Param(name, AnimatorParameterType::Float);
    return i < 0 ? 0.0f : params_[static_cast<size_t>(i)].f;
}
bool Animator::HasParameter(const std::string& name) const {
    return controller_ && controller_->FindParameter(name) >= 0;
}

// ---- states ----

bool Animator::ValidLayer(int layer, const char* call) const {
    if (layer >= 0 && layer < layerCount()) return true;
    Warn(std::string(call) + " on layer " + std::to_string(layer) + ", which does not exist");
    return false;
}

// The layer must already be valid, as it is not checked here; the state index is, and -1 gives
// null. The pointer refers into the controller's own state list.
const AnimatorState* Animator::StateDef(int layer, int state) const {
    if (!controller_ || state < 0) return nullptr;
    const auto& states = controller_->layers[static_cast<size_t>(layer)].states;
    return state < static_cast<int>(states.size()) ? &states[static_cast<size_t>(state)] : nullptr;
}

// Seconds of one cycle at speed 1. For a blend tree it is mixed from the two children around the
// parameter and so changes as the parameter does; a missing state or clip counts as one second.
float Animator::StateLength(int layer, int state) const {
    const AnimatorState* s = StateDef(layer, state);
    if (!s) return 1.0f;
    if (!s->blendTree.empty()) {
        const auto& tree = s->blendTree;
        // The index resolved in advance is preferred, and the name lookup is the fallback. A
        // parameter that is not found counts as 0.
        const int p = s->blendParameterIndex >= 0 ? s->blendParameterIndex
                                                  : controller_->FindParameter(s->blendParameter);
        const float v = p >= 0 ? params_[static_cast<size_t>(p)].f : 0.0f;
        auto len = [](const BlendTreeChild& c) {
            return c.resolved ? c.resolved->length / std::max(c.timeScale, kMinLength) : 1.0f;
        };
        if (v <= tree.front().threshold || tree.size() == 1) return len(tree.front());
        if (v >= tree.back().threshold) return len(tree.back());
        // Needs thresholds in ascending order. The checks above leave a value beyond the first
        // threshold, so the first match brackets it. With children of 1.0 s and 0.6 s at
        // thresholds 0 and 2, time scales of 1 and a value of 0.5, w is 0.25 and the length 0.9 s.
        for (size_t i = 0; i + 1 < tree.size(); ++i)
            if (v <= tree[i + 1].threshold) {
                const float span = tree[i + 1].threshold - tree[i].threshold;
                const float w = span > 0.0f ? (v - tree[i].threshold) / span : 1.0f;
                return glm::mix(len(tree[i]), len(tree[i + 1]), w);
            }
        return len(tree.back());
    }
    return s->resolved ? std::max(s->resolved->length, kMinLength) : 1.0f;
}

// Combines the state's own speed with its optional parameter. The animator-wide speed is not
// included, since Advance has already scaled the time step by it.
float Animator::StateSpeed(int layer, int state) const {
    const AnimatorState* s = StateDef(layer, state);
    if (!s) return 1.0f;
    float v = s->speed;
    if (!s->speedParameter.empty()) {
        const int p = s->speedParameterIndex >= 0 ? s->speedParameterIndex
                                                  : controller_->FindParameter(s->speedParameter);
        if (p >= 0) v *= params_[static_cast<size_t>(p)].f;
    }
    return v;
}

void Animator::Play(const std::string& state, int layer, float normalizedTime) {
    if (!controller_ || !ValidLayer(layer, "Play")) return;
    const int s = controller_->layers[static_cast<size_t>(layer)].FindState(state);
    if (s < 0) {
        Warn("state \"" + state + "\" does not exist on layer " + std::to_string(layer));
        return;
    }
    LayerRuntime& l = layers_[static_cast<size_t>(layer)];
    l.inTransition = false;
    l.fromSnapshot = false;
    // Playback keeps seconds, so the normalised start is converted here: 0.5 in a state of 2 s
    // becomes 1.0 s. The bones do not move until the next Advance.
    l.current = {s, normalizedTime * StateLength(layer, s)};
}

void Animator::StartTransition(int layer, int state, float durationSeconds, float offsetSeconds) {
    LayerRuntime& l = layers_[static_cast<size_t>(layer)];
    // A zero or negative duration switches at once. This also guarantees that a running transition
    // has a positive duration, which the weight calculations divide by.
    if (durationSeconds <= 0.0f) {
        l.inTransition = false;
        l.fromSnapshot = false;
        l.current = {state, offsetSeconds};
        return;
    }
    // Interrupting a fade, or fading a state into itself: fade from the pose shown now.
    if (l.inTransition || l.current.state == state) {
        // out holds the last pose this layer produced, including a half-finished fade, so freezing
        // it lets the new fade start without a jump.
        l.snapshot = l.out;
        l.fromSnapshot = true;
        // The interrupted target becomes the current state and its clock keeps running, though the
        // picture comes from the snapshot until the new fade ends.
        if (l.inTransition) l.current = l.next;
    } else {
        l.fromSnapshot = false;
    }
    l.next = {state, offsetSeconds};
    l.inTransition = true;
    l.transitionTime = 0.0f;
    l.transitionDuration = durationSeconds;
}

void Animator::CrossFade(const std::string& state, float normalizedDuration, int layer,
                         float normalizedTimeOffset) {
    if (!controller_ || !ValidLayer(layer, "CrossFade")) return;
    const int s = controller_->layers[static_cast<size_t>(layer)].FindState(state);
    if (s < 0) {
        Warn("state \"" + state + "\" does not exist on layer " + std::to_string(layer));
        return;
    }
    const LayerRuntime& l = layers_[static_cast<size_t>(layer)];
    // During a fade, the state being faded to is the reference for the duration. With a source of
    // 2 s, a normalised duration of 0.25 gives a fade of 0.5 s.
    const int source = l.inTransition ? l.next.state : l.current.state;
    const float sourceSeconds = StateLength(layer, source);
    // The duration is measured in source lengths but the offset in lengths of the target state.
    StartTransition(layer, s, normalizedDuration * sourceSeconds,
                    normalizedTimeOffset * StateLength(layer, s));
}

void Animator::CrossFadeInFixedTime(const std::string& state, float seconds, int layer,
                                    float fixedTimeOffset) {
    if (!controller_ || !ValidLayer(layer, "CrossFadeInFixedTime")) return;
    const int s = controller_->layers[static_cast<size_t>(layer)].FindState(state);
    if (s < 0) {
        Warn("state \"" + state + "\" does not exist on layer " + std::to_string(layer));
        return;
    }
    StartTransition(layer, s, seconds, fixedTimeOffset);
}

AnimatorStateInfo Animator::Info(int layer, const Playback& p) const {
    AnimatorStateInfo info;
    const AnimatorState* s = StateDef(layer, p.state);
    if (!s) return info;
    info.valid = true;
    info.name = s->name;
    info.nameHash = StringToHash(s->name);
    info.length = StateLength(layer, p.state);
    // The time is not wrapped: 2.5 s in a clip of 1 s reads 2.5, the whole part being the cycles
    // completed.
    info.normalizedTime = p.time / info.length;
    info.speed = StateSpeed(layer, p.state);
    // A blend tree reports the loop flag of its first child.
    info.loop = s->resolved ? s->resolved->loop
                            : (!s->blendTree.empty() && s->blendTree.front().resolved &&
                               s->blendTree.front().resolved->loop);
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    if (!controller_ || layer < 0 || layer >= layerCount()) return {};
    return Info(layer, layers_[static_cast<size_t>(layer)].current);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    if (!IsInTransition(layer)) return {};
    return Info(layer, layers_[static_cast<size_t>(layer)].next);
}

bool Animator::IsInTransition(int layer) const {
    return layer >= 0 && layer < layerCount() && layers_[static_cast<size_t>(layer)].inTransition;
}

float Animator::GetTransitionWeight(int layer) const {
    if (!IsInTransition(layer)) return 0.0f;
    const LayerRuntime& l = layers_[static_cast<size_t>(layer)];
    // StartTransition leaves inTransition set only with a positive duration, so this division is
    // defined.
    return std::clamp(l.transitionTime / l.transitionDuration, 0.0f, 1.0f);
}

void Animator::SetLayerWeight(int layer, float weight) {
    if (!ValidLayer(layer, "SetLayerWeight")) return;
    if (layer == 0) return;  // the base layer always plays fully
    layers_[static_cast<size_t>(layer)].weight = std::clamp(weight, 0.0f, 1.0f);
}

float Animator::GetLayerWeight(int layer) const {
    if (layer < 0 || layer >= layerCount()) return 0.0f;
    return layers_[static_cast<size_t>(layer)].weight;
}

int Animator::GetLayerIndex(const std::string& name) const {
    if (!controller_) return -1;
    for (size_t i = 0; i < controller_->layers.size(); ++i)
        if (controller_->layers[i].name == name) return static_cast<int>(i);
    return -1;
}

// ---- IK ----

void Animator::SetIKPositionWeight(AvatarIKGoal g, float w) {
    goals_[static_cast<int>(g)].positionWeight = std::clamp(w, 0.0f, 1.0f);
}
void Animator::SetIKRotationWeight(AvatarIKGoal g, float w) {
    goals_[static_cast<int>(g)].rotationWeight = std::clamp(w, 0.0f, 1.0f);
}
void Animator::SetIKPosition(AvatarIKGoal g, const Vec3& p) {
    goals_[static_cast<int>(g)].position = p;
    // No method of this class clears the flag again; a goal is released by setting its weight to
    // 0.
    goals_[static_cast<int>(g)].positionSet = true;
}
void Animator::SetIKRotation(AvatarIKGoal g, const Quat& q) {
    goals_[static_cast<int>(g)].rotation = q;
    goals_[static_cast<int>(g)].rotationSet = true;
}
float Animator::GetIKPositionWeight(AvatarIKGoal g) const {
    return goals_[static_cast<int>(g)].positionWeight;
}
float Animator::GetIKRotationWeight(AvatarIKGoal g) const {
    return goals_[static_cast<int>(g)].rotationWeight;
}
Vec3 Animator::GetIKPosition(AvatarIKGoal g) const {
    const IKGoal& goal = goals_[static_cast<int>(g)];
    if (goal.positionSet) return goal.position;
    // Inside OnAnimatorIK the live bone still has the animated pose, because Advance writes the
    // bones before calling the hooks.
    return goal.bones[2] ? goal.bones[2]->position() : goal.animatedPosition;
}
Quat Animator::GetIKRotation(AvatarIKGoal g) const {
    const IKGoal& goal = goals_[static_cast<int>(g)];
    if (goal.rotationSet) return goal.rotation;
    return goal.bones[2] ? goal.bones[2]->rotation() : goal.animatedRotation;
}
void Animator::SetLookAtWeight(float weight, float bodyWeight, float headWeight, float /*eyesWeight*/,
                               float clampWeight) {
    lookWeight_ = std::clamp(weight, 0.0f, 1.0f);
    lookBody_ = std::clamp(bodyWeight, 0.0f, 1.0f);
    lookHead_ = std::clamp(headWeight, 0.0f, 1.0f);
    lookClamp_ = std::clamp(clampWeight, 0.0f, 1.0f);
}
void Animator::SetLookAtPosition(const Vec3& p) {
    lookPosition_ = p;
}

// Hooks run first so that the goals they set are used in the same update. The look-at comes before
// the limbs because turning the spine and chest carries the arms along, and a hand solved earlier
// would be moved off its goal.
void Animator::SolveIK() {
    for (int layer = 0; layer < layerCount(); ++layer)
        if (controller_->layers[static_cast<size_t>(layer)].ikPass) {
            // The list is kept between frames (a hook that solves again gets a list of its own).
            std::vector<IAnimatorIK*> hooks;
            hooks.swap(ikHooks_);
            gameObject().GetComponents(hooks);
            for (IAnimatorIK* ik : hooks) ik->OnAnimatorIK(layer);
            ikHooks_.swap(hooks);
        }
    // Only the head bone is required here; the other three entries may be null. The weight is read
    // after the hooks have had a chance to change it.
    if (lookWeight_ > 0.0f && lookAtBones_[3]) {
        // The body part turns the spine and chest, the head part the neck and head; each takes a share of
        // what is still missing so the turn is spread rather than all in the neck.
        const LookAtBone chain[4] = {{lookAtBones_[0], 0.3f * lookBody_},
                                     {lookAtBones_[1], 0.45f * lookBody_},
                                     {lookAtBones_[2], 0.4f * lookHead_},
                                     {lookAtBones_[3], 1.0f * lookHead_}};
        // The shares are fixed fractions of the body and head weights: a body weight of 0.5 gives
        // the spine 0.15 and the chest 0.225, while 0 leaves both with no share.
        SolveLookAt(chain, *lookAtBones_[3], lookPosition_, lookWeight_, lookClamp_);
    }
    for (IKGoal& g : goals_) {
        // A limb needs all three bones even for a rotation goal alone.
        if (!g.bones[0] || !g.bones[1] || !g.bones[2]) continue;
        // A weight without a goal is ignored, as the limb would otherwise be pulled towards the
        // default position at the world origin.
        if (g.positionWeight > 0.0f && g.positionSet)
            SolveTwoBoneIK(*g.bones[0], *g.bones[1], *g.bones[2], g.position, g.positionWeight);
        // The rotation comes after the position solve, because turning the upper bones also turns
        // the end bone they carry.
        if (g.rotationWeight > 0.0f && g.rotationSet)
            g.bones[2]->SetRotation(
                glm::normalize(glm::slerp(g.bones[2]->rotation(), g.rotation, g.rotationWeight)));
    }
}

void Animator::SampleClip(const AnimationClip& clip, float time) {
    // Without a bound controller there is no bone list, so nothing is posed.
    if (bones_.empty()) return;
    Pose pose = rest_;
    // The empty deleter makes a shared pointer that does not own the caller's clip. The binding is
    // local, so the clip has to live just as long as this call.
    const ClipBinding binding(std::shared_ptr<const AnimationClip>(&clip, [](const AnimationClip*) {}),
                              bonePaths_, floatNames_);
    binding.SampleInto(clip.WrapTime(time), rest_, pose);
    for (size_t i = 0; i < bones_.size(); ++i)
        if (bones_[i]) {
            bones_[i]->SetLocalPositionAndRotation(pose.bones[i].position, pose.bones[i].rotation);
            bones_[i]->SetLocalScale(pose.bones[i].scale);
        }
}

// ---- update ----

bool Animator::ConditionsHold(const AnimatorTransition& t, const LayerRuntime& l,
                              float prevNormalized) const {
    // All conditions must hold. A transition without conditions depends on its exit time alone, or
    // holds at once when it has none.
    for (const AnimatorCondition& c : t.conditions) {
        const int i = c.parameterIndex >= 0 ? c.parameterIndex : controller_->FindParameter(c.parameter);
        // An unknown parameter blocks the transition. StepLayer relies on this when it later
        // indexes the same conditions without checking.
        if (i < 0) return false;
        const ParamValue& v = params_[static_cast<size_t>(i)];
        const AnimatorParameterType type = controller_->parameters[static_cast<size_t>(i)].type;
        const float num = type == AnimatorParameterType::Float ? v.f : static_cast<float>(v.i);
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::If: ok = v.b; break;
            case AnimatorConditionMode::IfNot: ok = !v.b; break;
            case AnimatorConditionMode::Greater: ok = num > c.threshold; break;
            case AnimatorConditionMode::Less: ok = num < c.threshold; break;
            case AnimatorConditionMode::Equals:
                // Integer comparisons round the float threshold first, so 2.9999 matches 3; float
                // parameters are compared exactly.
                ok = type == AnimatorParameterType::Int ? v.i == static_cast<int>(std::lround(c.threshold))
                                                        : num == c.threshold;
                break;
            case AnimatorConditionMode::NotEqual:
                ok = type == AnimatorParameterType::Int ? v.i != static_cast<int>(std::lround(c.threshold))
                                                        : num != c.threshold;
                break;
        }
        if (!ok) return false;
    }
    if (t.hasExitTime) {
        const int src = l.current.state;
        // The layer index is recovered from the address, so l must be an element of layers_ and
        // not a copy.
        const AnimatorState* s = StateDef(static_cast<int>(&l - layers_.data()), src);
        // Blend trees are treated as looping here, so their exit time is reached once per cycle.
        const bool loop = s && s->resolved ? s->resolved->loop : (s && !s->blendTree.empty());
        const float now = l.current.time / StateLength(static_cast<int>(&l - layers_.data()), src);
        if (!ExitReached(prevNormalized, now, t.exitTime, loop)) return false;
    }
    return true;
}

// Advances one layer by a step already scaled by the animator's speed, then takes at most one
// transition. The pose is not touched; Advance samples it afterwards.
void Animator::StepLayer(int layer, float dt) {
    LayerRuntime& l = layers_[static_cast<size_t>(layer)];
    const AnimatorLayer& def = controller_->layers[static_cast<size_t>(layer)];
    if (l.current.state < 0) return;

    const float prevTime = l.current.time;
    const float prevNormalized = prevTime / StateLength(layer, l.current.state);
    l.current.time += dt * StateSpeed(layer, l.current.state);
    // Must run before a finished fade replaces the current state, since the time range belongs to
    // the old one. The state being faded to raises no events until it has become current.
    FireEvents(layer, prevTime, l.current.time);
    if (l.inTransition) {
        l.next.time += dt * StateSpeed(layer, l.next.state);
        l.transitionTime += dt;
        if (l.transitionTime >= l.transitionDuration) {
            // The target has been advanced by the whole step already, so it carries on from its
            // own time without a jump.
            l.current = l.next;
            l.inTransition = false;
            l.fromSnapshot = false;
        }
    }

    // Any State transitions may interrupt a fade (never towards the state being faded to); a state's own
    // transitions wait until the fade has finished.
    for (int pass = 0; pass < 2; ++pass) {
        // List order decides between transitions that hold in the same pass, since the first one
        // taken ends the step.
        for (const AnimatorTransition& t : def.transitions) {
            const bool any = t.from == kAnyState;
            if ((pass == 0) != any) continue;
            const int from = t.fromIndex >= 0 ? t.fromIndex : (any ? -1 : def.FindState(t.from));
            if (!any && (l.inTransition || from != l.current.state)) continue;
            const int to = t.toIndex >= 0 ? t.toIndex : def.FindState(t.to);
            if (to < 0) continue;
            if (any) {
                const int playing = l.inTransition ? l.next.state : l.current.state;
                // During a fade the target can never be re-entered, even with canTransitionToSelf;
                // outside a fade that flag decides.
                if (to == playing && (l.inTransition || !t.canTransitionToSelf)) continue;
            }
            if (!ConditionsHold(t, l, prevNormalized)) continue;
            // Triggers are consumed after every condition has held, so a transition that fails
            // leaves them set. Parameters are shared by all layers, and lower layers step first,
            // so a trigger used there is gone for the layers above in the same update.
            for (const AnimatorCondition& c : t.conditions) {
                const int i =
                    c.parameterIndex >= 0 ? c.parameterIndex : controller_->FindParameter(c.parameter);
                if (controller_->parameters[static_cast<size_t>(i)].type == AnimatorParameterType::Trigger)
                    params_[static_cast<size_t>(i)].b = false;
            }
            const int source = l.inTransition ? l.next.state : l.current.state;
            float seconds = t.duration;
            // A relative duration is a fraction of the source state's cycle. At animator speed 1,
            // a duration of 0.25 on a 2 s state playing at speed 2 gives 0.25 s. A speed near zero
            // is replaced by 1 to avoid an enormous fade.
            if (!t.fixedDuration) {
                const float sp = std::abs(speed * StateSpeed(layer, source));
                seconds = t.duration * StateLength(layer, source) / (sp > kMinLength ? sp : 1.0f);
            }
            StartTransition(layer, to, seconds, t.offset * StateLength(layer, to));
            return;
        }
    }
}

void Animator::FireEvents(int layer, float fromTime, float toTime) {
    const AnimatorState* s = StateDef(layer, layers_[static_cast<size_t>(layer)].current.state);
    // States without a clip of their own raise nothing, and neither do steps that stand still or
    // run backwards.
    if (!s || !s->resolved || s->resolved->events.empty() || toTime <= fromTime) return;
    const AnimationClip& clip = *s->resolved;
    const float len = std::max(clip.length, kMinLength);
    // Without looping, the range stops at the clip's end, so time running on past it raises
    // nothing more.
    const float end = clip.loop ? toTime : std::min(toTime, len);
    // Walk cycle by cycle so a long step through a looping clip raises each event once per cycle passed.
    float cycleStart = clip.loop ? std::floor(fromTime / len) * len : 0.0f;
    // At most 16 cycles are walked per step, which bounds the work when a very short clip meets a
    // long step.
    for (int guard = 0; cycleStart < end && guard < 16; ++guard, cycleStart += len) {
        for (const AnimationEvent& e : clip.events) {
            const float at = cycleStart + e.time;
            // The start is excluded and the end included, so an event on the border of two steps
            // is raised once. In a looping 1 s clip with an event at 0.2, a step from 0.9 to 1.3
            // skips 0.2 and raises it at 1.2.
            if (at > fromTime && at <= end) onAnimationEvent.Raise(e);
        }
        if (!clip.loop) break;
    }
}

// Writes the pose of one state into out, which must already have the size of the rest pose. tmp is
// scratch space for the second child of a blend tree.
void Animator::SampleState(int layer, const Playback& p, Pose& out, Pose& tmp) const {
    // Start from the rest pose: channels no clip keys stay at rest.
    std::copy(rest_.bones.begin(), rest_.bones.end(), out.bones.begin());
    std::copy(rest_.floats.begin(), rest_.floats.end(), out.floats.begin());
    if (p.state < 0) return;
    const auto& bindings = stateBindings_[static_cast<size_t>(layer)][static_cast<size_t>(p.state)];
    if (bindings.empty()) return;
    const AnimatorState& s = *StateDef(layer, p.state);
    const float length = StateLength(layer, p.state);
    const float normalized = p.time / length + s.cycleOffset;
    auto sample = [&](const ClipBinding& b, Pose& into) {
        if (!b.clip()) return;
        // Children are sampled at the same fraction of their cycles and not at the same second: at
        // 0.5, clips of 1.0 s and 0.6 s are read at 0.5 s and 0.3 s, which keeps their cycles in
        // step while blending.
        b.SampleInto(b.clip()->WrapTime(normalized * b.clip()->length), rest_, into);
    };
    if (s.blendTree.empty()) {
        sample(bindings.front(), out);
        return;
    }
    const int pi =
        s.blendParameterIndex >= 0 ? s.blendParameterIndex : controller_->FindParameter(s.blendParameter);
    const float v = pi >= 0 ? params_[static_cast<size_t>(pi)].f : 0.0f;
    const auto& tree = s.blendTree;
    // This choice of children must match StateLength, or the pose would advance at the pace of a
    // different blend.
    if (tree.size() == 1 || v <= tree.front().threshold) {
        sample(bindings.front(), out);
        return;
    }
    if (v >= tree.back().threshold) {
        sample(bindings.back(), out);
        return;
    }
    for (size_t i = 0; i + 1 < tree.size(); ++i) {
        if (v > tree[i + 1].threshold) continue;
        const float span = tree[i + 1].threshold - tree[i].threshold;
        // w is the share of the upper child: a value of 1.5 between thresholds 0 and 2 gives 0.75.
        const float w = span > 0.0f ? (v - tree[i].threshold) / span : 1.0f;
        sample(bindings[i], out);
        // tmp still holds an earlier sample, so it is reset first; otherwise channels the second
        // clip does not key would show old values.
        std::copy(rest_.bones.begin(), rest_.bones.end(), tmp.bones.begin());
        std::copy(rest_.floats.begin(), rest_.floats.end(), tmp.floats.begin());
        sample(bindings[i + 1], tmp);
        BlendPose(out, tmp, w);
        return;
    }
}

void Animator::Advance(float deltaTime) {
    if (!controller_ || layers_.empty()) return;
    const float dt = deltaTime * speed;
    // All layers step before any is sampled, so a parameter changed by an event handler on a later
    // layer still affects every pose sampled in this update.
    for (int i = 0; i < layerCount(); ++i) StepLayer(i, dt);

    for (int i = 0; i < layerCount(); ++i) {
        LayerRuntime& l = layers_[static_cast<size_t>(i)];
        // A layer at zero weight is not sampled, but it was stepped above, so its clock, events
        // and transitions keep going.
        if (i > 0 && l.weight <= 0.0f) continue;
        if (l.inTransition) {
            const float w = std::clamp(l.transitionTime / l.transitionDuration, 0.0f, 1.0f);
            if (l.fromSnapshot)
                std::copy(l.snapshot.bones.begin(), l.snapshot.bones.end(), l.out.bones.begin());
            else
                SampleState(i, l.current, l.out, l.blendTmp);
            // The target is sampled into its own buffer because out already holds the source pose
            // and receives the blend.
            SampleState(i, l.next, l.nextPose, l.blendTmp);
            BlendPose(l.out, l.nextPose, w);
        } else {
            SampleState(i, l.current, l.out, l.blendTmp);
        }
        // The base layer replaces the previous result completely, and its mask is not applied.
        if (i == 0) {
            std::copy(l.out.bones.begin(), l.out.bones.end(), final_.bones.begin());
            std::copy(l.out.floats.begin(), l.out.floats.end(), final_.floats.begin());
        } else {
            // Later layers are blended over the result so far, so their order matters. A null mask
            // stands for a layer that covers every bone.
            BlendPose(final_, l.out, l.weight, l.masked ? &l.mask : nullptr);
        }
    }

    for (size_t i = 0; i < bones_.size(); ++i) {
        Transform* t = bones_[i];
        if (!t) continue;
        const BonePose& b = final_.bones[i];
        t->SetLocalPositionAndRotation(b.position, b.rotation);
        // The scale is written just when it differs, which spares that call for the bones whose
        // scale stays constant.
        if (t->localScale() != b.scale) t->SetLocalScale(b.scale);
    }
    for (IKGoal& g : goals_)
        if (g.bones[2]) {
            // Recorded before SolveIK moves the limbs, so these hold the pure animation pose.
            g.animatedPosition = g.bones[2]->position();
            g.animatedRotation = g.bones[2]->rotation();
        }
    // Runs last because it corrects the transforms themselves; writing the pose after it would
    // undo the result.
    SolveIK();
}

}  // namespace eng
