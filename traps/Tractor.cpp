/*
 * Plays the tractor's run on activation, returns it to idle on reset, and works out the space its
 * lethal parts can sweep. Start binds a controller by name when the animator has none, and
 * LethalZones loads the same one if it is asked earlier. The sweep is computed from the clips'
 * position curves, without playing them.
 */
#include "traps/Tractor.h"

#include <string>
#include <utility>
#include <vector>
#include "characters/HumanoidClips.h"

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "traps/KillOnInteract.h"
#include "traps/TrapEffects.h"

namespace {

eng::ControllerPtr LoadTractorController(const std::string& name) {
    // The clip library is built on the first call and shared by later ones.
    static const eng::ClipLibrary clips = HumanoidClips::LibraryWithAssets();
    return HumanoidClips::LoadController(name, clips);
}

}  // namespace

void Tractor::Start() {
    eng::Animator* a = animator.get();
    if (a && !a->controller() && !controller.empty()) {
        if (eng::ControllerPtr c = LoadTractorController(controller))
            a->SetController(c);
        else
            eng::log::Warning("Tractor {}: no controller \"{}\"; the tractor stands still",
                              gameObject().name(), controller);
    }
    SetLight(false);
}

void Tractor::ActivateTrap() {
    // Listeners may destroy the tractor during the raise, so nothing of it is touched until the
    // check.
    eng::WeakRef<Tractor> self(this);
    RaiseTrapActivated();
    if (!self) return;
    traps::PlaySound("Tractor");
    if (eng::Animator* a = animator.get()) a->SetTrigger("play");
    SetLight(true);
    RequestResetDelay(kResetDelay);
}

void Tractor::ResetPuzzle() {
    SetLight(false);
    if (eng::Animator* a = animator.get(); a && a->controller()) {
        // Clears a trigger the animator has not used yet, which could otherwise start the run
        // again after the reset.
        a->ResetTrigger("play");
        // Straight back to the start: a cross-fade would sweep the blade back along the track, through the
        // characters the same reset has just stood up again.
        a->Play("Idle", 0, 0.0f);
    }
}

namespace {

// How often a clip is sampled for the reach of its moves.
constexpr int kTrackSamples = 32;

// The curve of `property` moving `bone` in `clip`: by the bone's path below the animated root, or by its
// bare name.
const eng::CurveBinding* PositionCurve(const eng::AnimationClip& clip, const std::string& path,
                                       const std::string& name, eng::AnimProperty property) {
    // The path is tried first because a bare name can occur more than once below the root.
    if (const eng::CurveBinding* c = clip.FindCurve(path, property)) return c;
    return clip.FindCurve(name, property);
}

}  // namespace

// Takes each collider's zone at rest and stretches it over all the shifts that the clips give the
// nodes above it.
std::vector<LethalZone> Tractor::LethalZones() const {
    const eng::Animator* a = animator.get();
    std::vector<eng::ClipPtr> clips;
    if (a && a->controller())
        clips = a->animationClips();
    else if (a && !controller.empty())  // not started yet: the controller it will bind
        if (eng::ControllerPtr c = LoadTractorController(controller)) clips = c->animationClips();
    std::vector<LethalZone> out;
    for (KillOnInteract* k : gameObject().GetComponentsInChildren<KillOnInteract>(true)) {
        if (k->interactType == KillOnInteract::InteractType::OnActivation) continue;
        // The nodes between the animated root and the lethal part, each with its path below the root.
        std::vector<std::pair<const eng::Transform*, std::string>> moved;
        if (a)
            for (const eng::Transform* t = &k->transform(); t && t != &a->transform(); t = t->parent()) {
                // For a blade under an arm under the root, this yields "arm/blade" and then "arm";
                // the root itself is left out.
                std::string path = t->gameObject().name();
                for (const eng::Transform* p = t->parent(); p && p != &a->transform(); p = p->parent())
                    path = p->gameObject().name() + "/" + path;
                moved.emplace_back(t, path);
            }
        for (eng::Collider* c : k->gameObject().GetComponents<eng::Collider>()) {
            LethalZone z = traps::ShapeZone(*c, traps::StrikeVictims());
            const eng::Quat toZone = glm::inverse(z.rotation);
            // Starting from zero keeps the rest position inside the range, and without clips the
            // zone stays as it was.
            eng::Vec3 lo{0.0f}, hi{0.0f};
            for (const eng::ClipPtr& clip : clips) {
                if (!clip) continue;
                // Both ends are included, which makes 33 samples; a 2 s clip is read every 0.0625
                // s.
                for (int s = 0; s <= kTrackSamples; ++s) {
                    const float time = clip->length * static_cast<float>(s) / kTrackSamples;
                    eng::Vec3 shift{0.0f};
                    for (const auto& [node, path] : moved) {
                        const eng::Vec3 rest = node->localPosition();
                        eng::Vec3 offset{0.0f};
                        const eng::AnimProperty axes[3] = {eng::AnimProperty::PositionX,
                                                           eng::AnimProperty::PositionY,
                                                           eng::AnimProperty::PositionZ};
                        for (int i = 0; i < 3; ++i)
                            if (const eng::CurveBinding* curve =
                                    PositionCurve(*clip, path, node->gameObject().name(), axes[i])) {
                                const float v = curve->curve.Evaluate(time);
                                // Relative curves already hold an offset. Otherwise the rest
                                // position is taken off: a value of 5 with rest 3 gives 2. An axis
                                // without a curve stays at 0.
                                offset[i] = clip->relativePositions ? v : v - rest[i];
                            }
                        const eng::Transform* parent = node->parent();
                        // The offset is in the parent's space, so it is scaled and turned into
                        // world space before the nodes' shifts are added up.
                        shift += parent ? parent->rotation() * (offset * parent->lossyScale()) : offset;
                    }
                    const eng::Vec3 local = toZone * shift;
                    lo = glm::min(lo, local);
                    hi = glm::max(hi, local);
                }
            }
            // With a half extent of 1 and shifts from 0 to 6 on one axis, the centre moves by 3
            // and the half extent becomes 4, covering -1 to 7 around the old centre.
            z.center += z.rotation * ((lo + hi) * 0.5f);
            z.halfExtents += (hi - lo) * 0.5f;
            out.push_back(z);
        }
    }
    return out;
}

void Tractor::SetLight(bool on) const {
    if (eng::GameObject* l = light.get()) l->SetActive(on);
}
