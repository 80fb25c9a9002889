#pragma once
// The tween engine: every running tween, sequence and delayed call, updated once a frame.
//
// What it must do: animate values over game time (scaled, frozen at time scale 0) or real time, chosen per
// tween; loop, delay, ease, chain in sequences; call back at start, update, loop end, completion and kill;
// and stay cheap with a thousand tweens alive, with no heap allocation per frame once warmed up.
//
// Data: tweens live in a pool of fixed-size chunks (records never move, so a callback that creates tweens
// cannot invalidate the record being updated), reached through an index list in creation order. A handle is
// (slot, generation); releasing a slot bumps its generation, so stale handles read as inactive. Sequences
// keep their children (time-sorted) in a second pool; paths keep their sampled curves in a third.
//
// The update: tweens created since the last update join it first, then every live top-level tween advances by
// its clock's delta. A step consumes exactly the time it needs and carries the rest: past the end of a loop
// the remainder goes into the next loop, and a sequence drives each child to (sequence time - child start),
// so chained tweens land on the same frame, whatever the frame steps, and never drift (ends closer than 10 us
// count as reached, so float frame steps that add up to a duration on paper finish on that frame). Tweens
// created during the update start with the next one. Killing only marks a tween; slots are reclaimed after
// the pass, so callbacks may create, kill or complete any tween, the running one included, and KillAll is
// safe from a callback.
//
// Ownership: a tween linked to an object (transform shortcuts link to their transform) is killed, without
// completion and without touching the object, in the first update after the object is destroyed, paused or
// not.
//
// Lifetime: an EngineModule (engine.AddModule<TweenManager>()), destroyed with the engine; pending callbacks
// are dropped then. Main thread only.
//
// Where it is: TweenPool (the records and their slots), TweenStepping.cpp (the update and how tweens end),
// TweenValues.cpp (start values and rendering), TweenSequence.cpp (timelines), TweenHandle.cpp (handles),
// TweenManager.cpp (creation and control by target).
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "engine/scene/Engine.h"
#include "engine/tween/TweenHandle.h"

namespace eng {

class Transform;

// Bit masks of the axes x, y, z (axes a tween writes, or axes a shake leaves alone).
struct Axes {
    static constexpr uint8_t None = 0, X = 1, Y = 2, Z = 4, All = 7;
};

// What a tween animates, as the shortcuts and Tween::To describe it to the manager.
enum class TweenValueType : uint8_t { Float, Int, Vec2, Vec3, Vec4, Color, Quat, Euler };
enum class TweenProperty : uint8_t { Custom, Position, LocalPosition, Rotation, LocalRotation, LocalScale };
enum class TweenEffect : uint8_t { None, Punch, Shake, Jump, Path, LookAt };

// How a punch, shake, jump, path or look-at moves, as the setup gives it and the running tween keeps it.
struct TweenEffectParams {
    // Punch: strength = the punch vector, elasticity in [0, 1]. Shake: strength per axis, randomness in
    // degrees, fadeOut, lockedAxes (kept unmoved).
    Vec3 strength{0.0f};
    int vibrato = 10;
    float elasticity = 1.0f;
    float randomness = 90.0f;
    bool fadeOut = true;
    uint8_t lockedAxes = Axes::None;
    // Jump.
    float jumpPower = 0.0f;
    int jumps = 1;
    // Path (samples per segment) and LookAt (the point looked at, the up direction).
    int resolution = 10;
    Vec3 lookPoint{0.0f};
    Vec3 lookUp{0.0f, 1.0f, 0.0f};
};

struct TweenSetup : TweenEffectParams {
    TweenValueType type = TweenValueType::Float;
    TweenProperty property = TweenProperty::Custom;
    TweenEffect effect = TweenEffect::None;
    uint8_t axes = Axes::All;              // components of a position or scale that are written
    Transform* transform = nullptr;        // for the transform properties; also target and link
    std::function<Vec4()> get;             // Custom: reads the current value
    std::function<void(const Vec4&)> set;  // Custom: writes a value
    Vec4 end{0.0f};
    float duration = 0.0f;
    // Rotations given as Euler angles: true takes the shortest way (a quaternion slerp), false turns through
    // every degree (so 360 is a full turn).
    bool shortestRotation = true;
    // Path: the waypoints after the start position.
    std::span<const Vec3> waypoints;

    // The punch and shake effects with their parameters, as the value and transform shortcuts set them
    // (swings: vibrato; bounce: elasticity; reach: strength; turn: randomness; fade: fadeOut).
    void SetPunch(const Vec3& punch, int swings, float bounce);
    void SetShake(const Vec3& reach, int swings, float turn, bool fade, uint8_t locked);
};

namespace tween_detail {

// Quaternions travel through the manager as Vec4 (x, y, z, w).
inline Vec4 FromQuat(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat ToQuat(const Vec4& v) {
    Quat q;
    q.x = v.x;
    q.y = v.y;
    q.z = v.z;
    q.w = v.w;
    return q;
}

struct Record;
class TweenPool;
enum class SeqPlace : uint8_t;

}  // namespace tween_detail

class TweenManager final : public EngineModule {
public:
    // The clocks come from `engine`, or from the current engine when null.
    explicit TweenManager(Engine* engine = nullptr);
    ~TweenManager() override;
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // The current engine's tween manager; null when there is no engine or it has no manager.
    static TweenManager* Current();

    // Pre-sizes the pools (200 tweens and 50 sequences until told otherwise). Not a cap: going past it grows
    // the pool, with one warning, and drops nothing.
    void SetCapacity(int tweens, int sequences);
    int tweenCapacity() const;
    int sequenceCapacity() const;

    // The frame hook: advances every tween by this frame's game or real delta.
    void Tweens() override;
    // The same with chosen deltas (tests, tools).
    void Update(float gameDelta, float realDelta);

    TweenHandle Create(TweenSetup setup);
    // Calls fn after `seconds` of game time (stops at time scale 0) or, with ignoreTimeScale, real time.
    TweenHandle DelayedCall(float seconds, std::function<void()> fn, bool ignoreTimeScale = false);
    // An empty sequence; fill it with Append, Join, Insert... before the next update.
    SequenceHandle Sequence();

    // Kill (complete = jump to the end and run the completion first) every tween; returns how many.
    int KillAll(bool complete = false);
    // By target (SetTarget, or the transform of a shortcut). Tweens inside sequences go with their sequence.
    int Kill(const void* target, bool complete = false);
    int Complete(const void* target);
    // Pause / play again every tween of a target (a paused tween keeps its place, delay included, until it
    // plays again; a completed one does not restart). Return how many tweens changed.
    int Pause(const void* target);
    int Play(const void* target);
    bool IsTweening(const void* target) const;

    // Live top-level tweens and sequences (the children of sequences not counted).
    int activeCount() const;
    // Slots in the pool, used or free (grows past the capacity only when more tweens are alive at once).
    int poolSize() const;

private:
    friend class TweenRef;
    friend class SequenceHandle;
    using Record = tween_detail::Record;

    // Handles (TweenHandle.cpp): the live managers by serial, and a handle's record.
    static uint32_t Register(TweenManager* manager);
    static void Unregister(TweenManager* manager);
    static TweenManager* FindManager(uint32_t serial);
    static Record* Find(TweenId id, TweenManager** owner = nullptr);

    // Records and control by target (TweenManager.cpp; the storage is TweenPool).
    Record& Rec(uint32_t index) const;
    TweenId IdOf(uint32_t index) const;
    uint32_t Allocate(bool sequence);
    template <class Fn>
    int ForEachTopLevel(Fn fn);

    // Stepping (TweenStepping.cpp).
    void Compact(std::vector<uint32_t>& list);
    void Advance(uint32_t index, double dt);
    bool StartRecord(Record& r);
    bool MoveTo(Record& r, int loop, double position);
    bool RenderAt(Record& r, int loop, double position);
    void RewindRecord(Record& r);
    bool Finish(Record& r);
    void CompleteRecord(Record& r);
    void KillRecord(Record& r, bool complete);
    void MarkChildrenDead(Record& r);
    static bool LinkExpired(const Record& r);

    // Values (TweenValues.cpp).
    void Capture(Record& r);
    void RenderValue(Record& r, int loop, double position);
    void ApplyFrom(Record& r, const Vec4* value, int components, bool isQuat);

    // Sequences (TweenSequence.cpp).
    bool RenderSequence(Record& r, int loop, double position);
    void BeginSequenceLoop(Record& r);
    void RewindChildren(Record& r);
    bool DriveChild(uint32_t child, double localTime);
    void AddChild(Record& seq, uint32_t seqIndex, const TweenRef& child, tween_detail::SeqPlace place,
                  float atTime);
    void AddCallback(Record& seq, float atTime, std::function<void()> fn);
    static void AddToSequence(TweenId sequence, const TweenRef& child, tween_detail::SeqPlace place,
                              float atTime);
    static Record* Unstarted(TweenId sequence, TweenManager** owner, const char* what);

    Engine* engine_ = nullptr;
    uint32_t serial_ = 0;
    std::unique_ptr<tween_detail::TweenPool> pool_;
    std::vector<uint32_t> active_;   // top-level tweens in creation order
    std::vector<uint32_t> pending_;  // created since the last update began
    int updating_ = 0;
};

}  // namespace eng
