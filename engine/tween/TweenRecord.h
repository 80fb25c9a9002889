#pragma once
// Inside the tween engine: what one tween, sequence or delayed call is while it lives (a Record in the
// pool), and a sequence's timeline. Game code never sees these; it holds handles (TweenHandle.h).
//
// A record's life: Free (in the pool's free list) -> Alive (created; playing, waiting in its delay or paused)
// -> Dead (killed or completed: skipped by every pass, its handle already reads inactive) -> Free again when
// the update's pass is over, with its generation bumped. Callbacks may run in the middle of any pass, so
// whoever calls one checks afterwards that the record is still Alive with the same generation (Gone()).
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/Curve.h"
#include "engine/core/Random.h"
#include "engine/tween/TweenManager.h"

namespace eng::tween_detail {

constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
// Frame deltas are floats: steps that add up to a duration on paper (0.45 + 0.45 + 0.1) may fall a hair short
// of it. Ends closer than this count as reached, so such a chain still finishes on that frame.
constexpr double kTimeEpsilon = 1e-5;

enum class Kind : uint8_t { Value, Sequence, Interval };
enum class Life : uint8_t { Free, Alive, Dead };
// Where SequenceHandle puts a child: after the end, with the last added, at a time, or before everything.
enum class SeqPlace : uint8_t { Append, Join, Insert, Prepend };

struct ShakeState {
    Random rng{0u};
    uint32_t seed = 0;
    int segment = -1;  // the segment whose end target is `to`
    Vec3 from{0.0f}, to{0.0f}, dir{0.0f};
};

struct Record {
    // Read on every update: kept together at the front (a few cache lines per tween).
    Life life = Life::Free;
    Kind kind = Kind::Value;
    bool playing = true;
    bool started = false;
    bool captured = false;
    bool nested = false;
    bool realTime = false;
    bool hasLink = false;
    bool completeFired = false;
    bool completing = false;  // inside CompleteRecord: a callback asking again changes nothing
    bool useCurve = false;
    bool snapping = false;
    bool relative = false;
    bool speedBased = false;
    bool autoKill = true;
    bool shortestRotation = true;
    TweenValueType type = TweenValueType::Float;
    TweenProperty property = TweenProperty::Custom;
    TweenEffect effect = TweenEffect::None;
    uint8_t axes = Axes::All;
    Ease ease = Ease::OutQuad;
    LoopType loopType = LoopType::Restart;
    uint32_t generation = 1;
    int loops = 1;  // -1 endless
    int completedLoops = 0;
    float delay = 0.0f;
    float duration = 0.0f;  // one loop (a speed until the start when speed-based)
    double delayElapsed = 0.0;
    double position = 0.0;  // within the current loop
    EaseParams easeParams;
    Vec4 start{0.0f}, end{0.0f}, change{0.0f};
    Transform* transform = nullptr;
    std::weak_ptr<const void> link;
    std::function<void(const Vec4&)> set;
    std::function<void()> onUpdate, onStepComplete;

    // Everything else.
    std::function<Vec4()> get;
    uint32_t parent = kNone;
    uint32_t seq = kNone;
    uint32_t path = kNone;
    const void* target = nullptr;
    TweenEffectParams fx;
    float lookAhead = -1.0f;
    ShakeState shake;
    AnimationCurve curve;
    std::function<void()> onStart, onComplete, onKill;
};

// True when a callback run since `generation` was read killed the record (or its slot went to a new tween).
inline bool Gone(const Record& r, uint32_t generation) {
    return r.life != Life::Alive || r.generation != generation;
}

struct SeqChild {
    double at = 0.0;         // start time in the sequence
    double full = 0.0;       // the child's delay plus all its loops
    double last = -1.0;      // child-local time it was last driven to in this loop; -1 = not yet
    uint32_t index = kNone;  // kNone for a callback
    bool done = false;
    bool fired = false;
    std::function<void()> callback;
};

// A sequence's timeline.
struct SeqData {
    std::vector<SeqChild> children;  // sorted by start time, then insertion order
    double lastInsert = 0.0;
    double lastLocal = 0.0;
};

}  // namespace eng::tween_detail
