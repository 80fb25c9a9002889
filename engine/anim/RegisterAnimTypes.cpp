#include "engine/anim/RegisterAnimTypes.h"

#include "engine/anim/Animator.h"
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
}

}  // namespace eng
