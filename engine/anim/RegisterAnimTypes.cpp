#include "engine/anim/RegisterAnimTypes.h"

#include "engine/anim/Animator.h"
#include "engine/anim/HumanoidBody.h"
#include "engine/assets/TypeRegistry.h"

namespace eng {

void RegisterAnimTypes(TypeRegistry& r) {
    r.Enum<AnimatorUpdateMode>(
        {{"Normal", AnimatorUpdateMode::Normal}, {"UnscaledTime", AnimatorUpdateMode::UnscaledTime}});
    // The controller is a shared handle with no asset key; code binds it with SetController.
    r.Component<Animator>("Animator")
        .Field("speed", &Animator::speed)
        .Field("updateMode", &Animator::updateMode)
        .Field("applyRootMotion", &Animator::applyRootMotion);
    // A skinned humanoid built at creation; the parts it builds are reached through its accessors.
    r.Component<HumanoidBody>("HumanoidBody")
        .Field("style", &HumanoidBody::style)
        .Field("height", &HumanoidBody::height)
        .Field("build", &HumanoidBody::build)
        .Field("headSize", &HumanoidBody::headSize)
        .Field("skin", &HumanoidBody::skin)
        .Field("shirt", &HumanoidBody::shirt)
        .Field("trousers", &HumanoidBody::trousers)
        .Field("hair", &HumanoidBody::hair)
        .Field("controller", &HumanoidBody::controller)
        .Field("state", &HumanoidBody::state)
        .Field("separateFace", &HumanoidBody::separateFace)
        .Field("ragdoll", &HumanoidBody::ragdoll)
        .Field("ragdollLayer", &HumanoidBody::ragdollLayer)
        .Field("ragdollMass", &HumanoidBody::ragdollMass);
}

}  // namespace eng
