#pragma once
// Animator controllers: the data that drives an Animator's state machine.
//
// Plain structs with defaults, loaded from JSON (assets/anim/controllers/*.json) with FromJson/LoadFromFile;
// the keys are the field names below. A controller has parameters (trigger, bool, int, float), layers (the
// first is the base layer; later layers override it by their weight, optionally only on the bone subtrees
// named in their mask), and per layer states and transitions. A state plays one clip or a 1-D blend tree of
// clips placed on a float parameter. A transition goes from a state, or from "Any State", to a state when all
// its conditions hold and, if it has an exit time, once the source has played that far; its duration is in
// seconds (fixedDuration) or in units of the source state's length. Taking a transition consumes the triggers
// its conditions name.
//
// Clips are named in the data and resolved through a ClipLibrary when loading; a missing clip is reported
// once and the state plays nothing (the bones keep their rest pose). Immutable once loaded; shared by
// animators.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/anim/AnimationClip.h"

namespace eng {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;
};

enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    AnimatorConditionMode mode = AnimatorConditionMode::If;  // If: trigger set / bool true; IfNot: bool false
    std::string parameter;
    float threshold = 0.0f;
    int parameterIndex = -1;  // filled by ResolveIndices
};

inline constexpr const char* kAnyState = "Any State";

struct AnimatorTransition {
    std::string from;  // a state name, or kAnyState
    std::string to;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 0.9f;  // normalised time of the source
    bool fixedDuration = false;
    float duration = 0.1f;             // seconds when fixedDuration, else in source-state lengths
    float offset = 0.0f;               // normalised start time of the destination
    bool canTransitionToSelf = true;   // Any State transitions only
    int fromIndex = -1, toIndex = -1;  // filled by ResolveIndices (from -1: Any State)
};

struct BlendTreeChild {
    std::string clip;
    float threshold = 0.0f;
    float timeScale = 1.0f;
    ClipPtr resolved;
};

struct AnimatorState {
    std::string name;
    std::string clip;  // a single clip, or empty with a blend tree
    ClipPtr resolved;
    std::string blendParameter;             // 1-D blend tree on this float parameter
    std::vector<BlendTreeChild> blendTree;  // sorted by threshold
    float speed = 1.0f;
    std::string speedParameter;  // optional float multiplier
    float cycleOffset = 0.0f;
    int blendParameterIndex = -1, speedParameterIndex = -1;  // filled by ResolveIndices
};

struct AnimatorLayer {
    std::string name;
    float defaultWeight = 1.0f;
    std::vector<std::string> mask;  // bone names whose subtrees this layer drives; empty = every bone
    std::string defaultState;       // empty: the first state
    bool ikPass = true;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;

    int FindState(const std::string& name) const;
};

// Named clips (procedural ones and files) that controllers refer to.
class ClipLibrary {
public:
    void Add(ClipPtr clip);
    ClipPtr Find(const std::string& name) const;
    // Loads every *.json clip file of a folder; returns how many loaded. A missing folder logs once.
    int LoadDirectory(const std::string& folder);
    const std::vector<ClipPtr>& clips() const { return order_; }

private:
    std::unordered_map<std::string, ClipPtr> byName_;
    std::vector<ClipPtr> order_;
};

struct AnimatorController {
    std::string name;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayer> layers;

    // Every distinct clip the controller uses, in the order its states name them.
    std::vector<ClipPtr> animationClips() const;
    int FindParameter(const std::string& name) const;
    // Fills the index fields from the names (FromJson does it; call it after building a controller in code,
    // or the animator looks the names up every update).
    void ResolveIndices();

    // Bad entries are reported (one line each, naming `source` and the key) and skipped; a controller without
    // layers gets one empty base layer.
    static std::shared_ptr<AnimatorController> FromJson(const nlohmann::json& j, const ClipLibrary& clips,
                                                        const std::string& source);
    static std::shared_ptr<AnimatorController> LoadFromFile(const std::string& path,
                                                            const ClipLibrary& clips);
};

using ControllerPtr = std::shared_ptr<const AnimatorController>;

}  // namespace eng
