#pragma once
// Collection and vector helpers of the game framework: the shuffle, membership, NaN checks, curved paths,
// copying component settings, rigid-body surface following and particle fading.
//
// The shuffle is the game's one way of putting things in random order. Every draw comes from the engine's
// seeded generators, so a run is repeatable under a seed: with useSharedRandom the draws come from
// eng::Random::Shared() itself; without it they come from a separate generator seeded by one draw of the
// shared one (the game's older code seeded a fresh generator from the clock there, which would make runs
// unrepeatable). Stateless otherwise; main thread only (the shared generator is not thread-safe).
//
// Copying component settings (GetCopyOf, AddComponent). C++ has no reflection, so a class opts in: it
// derives from Core::CopyableSettings<ItsOwnClass> next to its component base and defines
//     void CopySettingsFrom(const ItsOwnClass& other, bool excludePrivate);
// which copies the settings that class itself declares (not its bases'): every one when excludePrivate is
// false, only its public ones when true. The rules:
//   - GetCopyOf(comp, other) copies only when comp and other are of exactly the same class (typeid) and that
//     class is the one that declared CopyableSettings<itself>; it returns comp, else none (nothing copied).
//     A class that cannot be copied (not opted in, or a subclass of an opted-in class that did not opt in
//     itself) is a content problem: one log line, none.
//   - AddComponent(object, toAdd) adds a new component of toAdd's exact class and copies every setting onto
//     it (private ones included). None, with one log line, when the class is not copyable.
// A component must not be both an opted-in class and a subclass of another opted-in class (the two
// CopyableComponent bases would make it uncopyable; the log line says so).
//
// Surface following (MoveRigidbodyAlongCollider...) probes from the body's next position: a sphere of radius
// 0.1 there against blockLayer (an empty mask: no blocking check), then a ray down the body's -up axis,
// unlimited, against the surface layer. On a hit the body is turned so that world up maps onto the hit
// normal and moved to the hit point plus 0.5 along the normal (MovePosition/MoveRotation: a dynamic body
// teleports, a kinematic one reaches the pose at the next step). The frame time is the current engine's
// deltaTime (the fixed step inside FixedUpdate).
#include <algorithm>
#include <iterator>
#include <span>
#include <stdexcept>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"

namespace eng {
class Collider;
class ParticleSystem;
class Rigidbody;
}  // namespace eng

namespace Core {

// The interface GetCopyOf/AddComponent use; classes derive from CopyableSettings<Self>, not from this.
class CopyableComponent {
public:
    virtual ~CopyableComponent() = default;
    // The class that implements the copy (GetCopyOf refuses a component whose own class differs).
    virtual std::type_index copyClass() const = 0;
    // `other` is of exactly copyClass(); copies that class's own settings.
    virtual void CopySettingsFromComponent(const eng::Component& other, bool excludePrivate) = 0;
    // Adds a new component of copyClass() to `object`.
    virtual eng::Component* AddSameClassTo(eng::GameObject& object) const = 0;
};

template <class Self>
class CopyableSettings : public CopyableComponent {
public:
    std::type_index copyClass() const final { return typeid(Self); }
    void CopySettingsFromComponent(const eng::Component& other, bool excludePrivate) final {
        static_cast<Self&>(*this).CopySettingsFrom(static_cast<const Self&>(other), excludePrivate);
    }
    eng::Component* AddSameClassTo(eng::GameObject& object) const final {
        return object.AddComponent<Self>();
    }
};

class Extensions {
public:
    // In-place Fisher-Yates from the end: with n the element count, while n > 1 draw k uniformly in [0, n),
    // decrease n and swap the elements at k and n. A list of one element draws nothing.
    template <class T>
    static void Shuffle(std::span<T> items, bool useSharedRandom) {
        if (items.size() < 2) return;
        if (useSharedRandom) {
            ShuffleWith(items, eng::Random::Shared());
        } else {
            eng::Random own(eng::Random::Shared().NextU32());
            ShuffleWith(items, own);
        }
    }
    template <class T>
    static void Shuffle(std::vector<T>& items, bool useSharedRandom) {
        Shuffle(std::span<T>(items), useSharedRandom);
    }
    template <class T>
    static void ShuffleWith(std::span<T> items, eng::Random& random) {
        int n = static_cast<int>(items.size());
        while (n > 1) {
            const int k = random.Range(0, n);
            --n;
            std::swap(items[k], items[n]);
        }
    }

    template <class Range, class Action>
    static void ForEach(Range&& sequence, Action&& action) {
        for (auto&& item : sequence) action(item);
    }

    template <class T, class Range>
    static bool In(const T& item, const Range& items) {
        return std::find(std::begin(items), std::end(items), item) != std::end(items);
    }
    // A missing list is a caller's mistake: std::invalid_argument naming "items".
    template <class T, class Range>
    static bool In(const T& item, const Range* items) {
        if (!items) throw std::invalid_argument("items");
        return In(item, *items);
    }

    static bool isVectorHasNaN(const eng::Vec3& v);
    static bool isVectorHasNaN(const eng::Vec2& v);

    // The points smoothed by LineSmoother::SmoothLine with the given segment size.
    static std::vector<eng::Vec3> GetCurvedPath(std::span<const eng::Vec3> points, float segmentsSize);

    // Copies `other`'s settings onto `comp` when both are of exactly the same copyable class (see the top of
    // this file); returns comp, or null (nothing copied) otherwise.
    static eng::Component* GetCopyOf(eng::Component* comp, const eng::Component* other,
                                     bool exludePrivate = false);
    template <class T>
    static T* GetCopyOf(T* comp, const eng::Component* other, bool exludePrivate = false) {
        return GetCopyOf(static_cast<eng::Component*>(comp), other, exludePrivate) ? comp : nullptr;
    }
    // A new component of toAdd's class on `object` with all of toAdd's settings; null when not copyable.
    static eng::Component* AddComponent(eng::GameObject& object, const eng::Component& toAdd);
    template <class T>
    static T* AddComponent(eng::GameObject& object, const T& toAdd) {
        return static_cast<T*>(AddComponent(object, static_cast<const eng::Component&>(toAdd)));
    }

    // The collider's closest point to `point` is `point` itself (squared distance below 1e-10).
    static bool IsInsideCollider(const eng::Collider& collider, const eng::Vec3& point);

    // Moves the body along the surface of colliderLayer (see the top of this file); nothing happens when the
    // probe fails. Needs a current engine (its frame time).
    static void MoveRigidbodyAlongCollider(eng::Rigidbody& rg, const eng::Vec3& movementDirection,
                                           float speed, eng::LayerMask colliderLayer,
                                           eng::LayerMask blockLayer = {});
    // The same, but the body's rotation follows the surface through Utilities::SmoothDampEulerAngle
    // (smoothing time smoothTime, the per-axis velocity kept in refDampedEuler); whether the probe succeeded.
    static bool MoveRigidbodyAlongColliderWithDamping(eng::Rigidbody& rg, const eng::Vec3& movementDirection,
                                                      float speed, eng::Vec3& refDampedEuler,
                                                      float smoothTime, eng::LayerMask colliderLayer,
                                                      eng::LayerMask blockLayer = {});

    // Fades the system's colour over lifetime to transparent over `time` seconds (a tween of t from 0 to 1
    // on the current TweenManager, linked to the system so it dies with it): every update sets the gradient
    // to Utilities::LerpGradient(original, original with every alpha 0, t). An empty gradient (white) fades
    // as opaque white would.
    static void Fade(eng::ParticleSystem& particleSystem, float time);
};

}  // namespace Core
