/*
 * Stateless helpers for vectors, component copying, movement over surfaces and particle fading.
 * The two copying functions share one rule: a component must offer a copier for exactly its own
 * class, and AddComponent checks this before it passes the new component to GetCopyOf. Both
 * movement functions take their target from ProbeSurface and differ in how they turn the body.
 * Only Fade leaves work running after it returns, in a tween linked to the particle system.
 */
#include "core/Extensions.h"

#include "core/LineSmoother.h"
#include "core/Utilities.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Engine.h"
#include "engine/tween/Tween.h"

#include <cmath>
#include <optional>
#include <typeinfo>

namespace Core {

bool Extensions::isVectorHasNaN(const eng::Vec3& v) {
    return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z);
}

bool Extensions::isVectorHasNaN(const eng::Vec2& v) {
    return std::isnan(v.x) || std::isnan(v.y);
}

std::vector<eng::Vec3> Extensions::GetCurvedPath(std::span<const eng::Vec3> points, float segmentsSize) {
    return LineSmoother::SmoothLine(points, segmentsSize);
}

namespace {

const CopyableComponent* CopierOf(const eng::Component& c) {
    // A cross-cast to a separate interface; it gives null for a component that does not implement
    // it.
    return dynamic_cast<const CopyableComponent*>(&c);
}

}  // namespace

eng::Component* Extensions::GetCopyOf(eng::Component* comp, const eng::Component* other, bool exludePrivate) {
    if (!comp || !other) {
        eng::log::Warning("GetCopyOf needs two components (got {} and {}); nothing copied",
                          comp ? "one" : "none", other ? "one" : "none");
        return nullptr;
    }
    // Two different classes give null without a warning, unlike the other refusals.
    if (typeid(*comp) != typeid(*other)) return nullptr;
    auto* copier = dynamic_cast<CopyableComponent*>(comp);
    // A subclass that merely inherits its parent's copier is refused here: copyClass names the
    // parent while typeid names the subclass, and copying would miss what the subclass adds.
    if (!copier || copier->copyClass() != std::type_index(typeid(*comp))) {
        eng::log::Warning(
            "component class {} does not copy its own settings (no CopyableSettings of itself); "
            "nothing copied",
            typeid(*comp).name());
        return nullptr;
    }
    // Copying a component onto itself is skipped but still counts as success.
    if (comp != other) copier->CopySettingsFromComponent(*other, exludePrivate);
    return comp;
}

eng::Component* Extensions::AddComponent(eng::GameObject& object, const eng::Component& toAdd) {
    const CopyableComponent* copier = CopierOf(toAdd);
    // Checked before anything is added, so a refusal leaves the object unchanged.
    if (!copier || copier->copyClass() != std::type_index(typeid(toAdd))) {
        eng::log::Warning(
            "component class {} does not copy its own settings (no CopyableSettings of itself); "
            "nothing added to \"{}\"",
            typeid(toAdd).name(), object.name());
        return nullptr;
    }
    eng::Component* added = copier->AddSameClassTo(object);
    if (!added) return nullptr;
    GetCopyOf(added, &toAdd, false);
    return added;
}

bool Extensions::IsInsideCollider(const eng::Collider& collider, const eng::Vec3& point) {
    // Relies on ClosestPoint returning the point itself when it lies inside, which makes the
    // difference zero. A point on the surface counts as inside too.
    const eng::Vec3 d = collider.ClosestPoint(point) - point;
    // The engine's vector equality: a squared distance below 1e-10 (about 1e-5 units).
    return glm::dot(d, d) < 1e-10f;
}

namespace {

// The surface under the body's next position, or none when blocked or nothing is below.
std::optional<eng::RaycastHit> ProbeSurface(const eng::Rigidbody& rg, const eng::Vec3& movementDirection,
                                            float speed, eng::LayerMask colliderLayer,
                                            eng::LayerMask blockLayer) {
    const float dt = eng::Engine::Current().time().deltaTime();
    // The direction is not normalised, so its length scales the step: (1, 0, 0) at speed 5 with a
    // frame of 0.02 seconds looks 0.1 units ahead.
    const eng::Vec3 next = rg.position() + movementDirection * speed * dt;
    // An empty block mask turns this test off; otherwise anything on those layers within 0.1 of
    // the next position cancels the move.
    if (blockLayer.value != 0 && eng::Physics::CheckSphere(next, 0.1f, blockLayer)) return std::nullopt;
    // Down is the body's own, not the world's, so the ray still points at the surface when the
    // body is tilted on a slope or wall.
    const eng::Vec3 down = -(rg.rotation() * eng::Vec3{0.0f, 1.0f, 0.0f});
    return eng::Physics::Raycast(next, down, eng::Physics::kInfinity, colliderLayer);
}

}  // namespace

void Extensions::MoveRigidbodyAlongCollider(eng::Rigidbody& rg, const eng::Vec3& movementDirection,
                                            float speed, eng::LayerMask colliderLayer,
                                            eng::LayerMask blockLayer) {
    const auto hit = ProbeSurface(rg, movementDirection, speed, colliderLayer, blockLayer);
    if (!hit) return;
    // The rotation is built from world up and the normal alone, so the body's previous heading is
    // not kept.
    rg.MoveRotation(eng::FromToRotation(eng::Vec3{0.0f, 1.0f, 0.0f}, hit->normal));
    // The body is held half a unit off the surface along its normal: a hit at (2, 0, 0) with
    // normal (0, 1, 0) gives (2, 0.5, 0).
    rg.MovePosition(hit->point + hit->normal * 0.5f);
}

bool Extensions::MoveRigidbodyAlongColliderWithDamping(eng::Rigidbody& rg, const eng::Vec3& movementDirection,
                                                       float speed, eng::Vec3& refDampedEuler,
                                                       float smoothTime, eng::LayerMask colliderLayer,
                                                       eng::LayerMask blockLayer) {
    const auto hit = ProbeSurface(rg, movementDirection, speed, colliderLayer, blockLayer);
    if (!hit) return false;
    const eng::Vec3 target = eng::ToEuler(eng::FromToRotation(eng::Vec3{0.0f, 1.0f, 0.0f}, hit->normal));
    const eng::Vec3 current = eng::ToEuler(rg.rotation());
    // Only the turn is smoothed; the position goes straight to the new point. The smoothing works
    // through refDampedEuler, so the caller should keep one such vector per body between calls.
    rg.MoveRotation(eng::Euler(Utilities::SmoothDampEulerAngle(current, target, refDampedEuler, smoothTime)));
    rg.MovePosition(hit->point + hit->normal * 0.5f);
    return true;
}

void Extensions::Fade(eng::ParticleSystem& particleSystem, float time) {
    eng::Gradient original = particleSystem.settings().colorOverLifetime;
    // An empty gradient reads as opaque white; give it keys so that its transparent copy has an alpha key.
    if (original.colorKeys().empty() && original.alphaKeys().empty())
        original = eng::Gradient({{eng::Color(1.0f, 1.0f, 1.0f, 1.0f), 0.0f}}, {{1.0f, 0.0f}});
    std::vector<eng::GradientAlphaKey> clear = original.alphaKeys();
    if (clear.empty()) clear.push_back({1.0f, 0.0f});
    // Key times stay the same and only alpha drops to zero, so colours do not shift during the
    // fade.
    for (auto& k : clear) k.alpha = 0.0f;
    const eng::Gradient transparent(original.colorKeys(), std::move(clear));
    // Shared by both lambdas, which outlive this function, so a local float would not do.
    auto t = std::make_shared<float>(0.0f);
    eng::ParticleSystem* ps = &particleSystem;
    eng::Tween::To([t] { return *t; },
                   [t, ps, original, transparent](float v) {
                       *t = v;
                       // Each step blends from the saved original, not from the already faded
                       // gradient, so the fade does not compound. Nothing restores the gradient
                       // afterwards.
                       ps->mutableSettings().colorOverLifetime =
                           Utilities::LerpGradient(original, transparent, v);
                   },
                   1.0f, time)
        .SetLink(particleSystem);
}

}  // namespace Core
