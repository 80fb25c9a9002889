#pragma once
// The way game code starts tweens: Tween::To(getter, setter, end, duration), delayed calls, sequences,
// punches and shakes of any value, and kill/complete/pause/play by target, all on the current engine's
// TweenManager.
//
//     Tween::To([&] { return alpha; }, [&](float a) { alpha = a; }, 0.0f, 0.3f).SetIgnoreTimeScale();
//     pending = Tween::DelayedCall(1.0f, [this] { ShowFailScreen(); }, /*ignoreTimeScale*/ true);
//
// The getter is read once, when the tween starts (after its delay); the setter is called on every update.
// Both must stay valid while the tween lives: capture only what outlives it, or SetLink the tween to its
// owner so it dies with it. Small captures (up to two pointers) are stored without a heap allocation. Without
// a manager, calls log one error and return an inactive handle. Main thread only.
#include <type_traits>
#include <utility>

#include "engine/tween/TweenManager.h"

namespace eng {

namespace tween_detail {

template <class T>
struct ValueTraits {
    static_assert(sizeof(T) == 0, "Tween::To animates float, int, Vec2, Vec3, Vec4, Color or Quat values");
};
template <>
struct ValueTraits<float> {
    static constexpr TweenValueType type = TweenValueType::Float;
    static Vec4 To(float v) { return {v, 0, 0, 0}; }
    static float From(const Vec4& v) { return v.x; }
};
template <>
struct ValueTraits<int> {
    static constexpr TweenValueType type = TweenValueType::Int;
    static Vec4 To(int v) { return {static_cast<float>(v), 0, 0, 0}; }
    static int From(const Vec4& v) { return static_cast<int>(v.x); }  // already rounded
};
template <>
struct ValueTraits<Vec2> {
    static constexpr TweenValueType type = TweenValueType::Vec2;
    static Vec4 To(const Vec2& v) { return {v, 0, 0}; }
    static Vec2 From(const Vec4& v) { return {v.x, v.y}; }
};
template <>
struct ValueTraits<Vec3> {
    static constexpr TweenValueType type = TweenValueType::Vec3;
    static Vec4 To(const Vec3& v) { return {v, 0}; }
    static Vec3 From(const Vec4& v) { return {v.x, v.y, v.z}; }
};
template <>
struct ValueTraits<Vec4> {
    static constexpr TweenValueType type = TweenValueType::Vec4;
    static Vec4 To(const Vec4& v) { return v; }
    static Vec4 From(const Vec4& v) { return v; }
};
template <>
struct ValueTraits<Color> {
    static constexpr TweenValueType type = TweenValueType::Color;
    static Vec4 To(const Color& c) { return c.vec(); }
    static Color From(const Vec4& v) { return Color::FromVec(v); }
};
template <>
struct ValueTraits<Quat> {
    static constexpr TweenValueType type = TweenValueType::Quat;
    static Vec4 To(const Quat& q) { return FromQuat(q); }
    static Quat From(const Vec4& v) { return ToQuat(v); }
};

// Logs once per process that there is no manager; returns it otherwise.
TweenManager* ManagerOrLog();
// Creates the tween on the current manager; without one, an inactive handle (and the log line above).
TweenHandle Start(TweenSetup&& setup);

}  // namespace tween_detail

class Tween {
public:
    // Animates a float, int, Vec2, Vec3, Vec4, Color or Quat (slerp) from its current value to `end`.
    template <class T, class Getter, class Setter>
    static TweenHandle To(Getter getter, Setter setter, const T& end, float duration) {
        using Traits = tween_detail::ValueTraits<std::decay_t<T>>;
        TweenSetup s = Setup<Traits>(std::move(getter), std::move(setter), duration);
        s.end = Traits::To(end);
        return tween_detail::Start(std::move(s));
    }

    // Punches a Vec3 value by `punch` and back (vibrato half-swings; elasticity 0..1 = how far past the start
    // it swings back).
    template <class Getter, class Setter>
    static TweenHandle Punch(Getter getter, Setter setter, const Vec3& punch, float duration,
                             int vibrato = 10, float elasticity = 1.0f) {
        TweenSetup s = Setup<tween_detail::ValueTraits<Vec3>>(std::move(getter), std::move(setter), duration);
        s.SetPunch(punch, vibrato, elasticity);
        return tween_detail::Start(std::move(s));
    }

    // Shakes a Vec3 value around its current value: `vibrato` direction changes, each turned up to
    // `randomness` degrees off the reverse of the last, shrinking to nothing when fadeOut; lockedAxes
    // (Axes::Z
    // ...) never move. Ends exactly on the start value. Randomness comes from Random::Shared().
    template <class Getter, class Setter>
    static TweenHandle Shake(Getter getter, Setter setter, float duration, const Vec3& strength,
                             int vibrato = 10, float randomness = 90.0f, bool fadeOut = true,
                             uint8_t lockedAxes = Axes::None) {
        TweenSetup s = Setup<tween_detail::ValueTraits<Vec3>>(std::move(getter), std::move(setter), duration);
        s.SetShake(strength, vibrato, randomness, fadeOut, lockedAxes);
        return tween_detail::Start(std::move(s));
    }

    static TweenHandle DelayedCall(float seconds, std::function<void()> fn, bool ignoreTimeScale = false);
    static SequenceHandle Sequence();
    static int KillAll(bool complete = false);
    static int Kill(const void* target, bool complete = false);
    static int Complete(const void* target);
    static int Pause(const void* target);
    static int Play(const void* target);

private:
    // A custom tween of a value of Traits' type through the getter and setter.
    template <class Traits, class Getter, class Setter>
    static TweenSetup Setup(Getter getter, Setter setter, float duration) {
        TweenSetup s;
        s.type = Traits::type;
        s.get = [g = std::move(getter)]() { return Traits::To(g()); };
        s.set = [st = std::move(setter)](const Vec4& v) { st(Traits::From(v)); };
        s.duration = duration;
        return s;
    }
};

}  // namespace eng
