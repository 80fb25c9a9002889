#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <deque>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"
#include "engine/tween/CatmullRomPath.h"

namespace eng {

namespace {

constexpr uint32_t kChunkSize = 256;
constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
constexpr float kPi = 3.14159265358979f;
// Frame deltas are floats: steps that add up to a duration on paper (0.45 + 0.45 + 0.1) may fall a hair short
// of it. Ends closer than this count as reached, so such a chain still finishes on that frame.
constexpr double kTimeEpsilon = 1e-5;
constexpr int kDefaultTweens = 200;
constexpr int kDefaultSequences = 50;

std::vector<TweenManager*>& LiveManagers() {
    static std::vector<TweenManager*> managers;
    return managers;
}
uint32_t g_nextSerial = 1;

Quat ToQuat(const Vec4& v) {
    Quat q;
    q.x = v.x;
    q.y = v.y;
    q.z = v.z;
    q.w = v.w;
    return q;
}
Vec4 FromQuat(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}

int ComponentsOf(TweenValueType t) {
    switch (t) {
        case TweenValueType::Float:
        case TweenValueType::Int:
            return 1;
        case TweenValueType::Vec2:
            return 2;
        case TweenValueType::Vec3:
        case TweenValueType::Euler:
            return 3;
        default:
            return 4;
    }
}

bool IsRotation(TweenProperty p) {
    return p == TweenProperty::Rotation || p == TweenProperty::LocalRotation;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Records

namespace tween_detail {

enum class Kind : uint8_t { Value, Sequence, Interval };
enum class Life : uint8_t { Free, Alive, Dead };

struct ShakeState {
    Random rng{0u};
    uint32_t seed = 0;
    int segment = -1;  // the segment whose end target is `to`
    Vec3 from{0.0f}, to{0.0f}, dir{0.0f};
};

}  // namespace tween_detail

using tween_detail::Kind;
using tween_detail::Life;
using tween_detail::ShakeState;

struct TweenManager::Record {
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
    Vec3 strength{0.0f};
    int vibrato = 10;
    float elasticity = 1.0f;
    float randomness = 90.0f;
    bool fadeOut = true;
    uint8_t lockedAxes = Axes::None;
    float jumpPower = 0.0f;
    int jumps = 1;
    int resolution = 10;  // path samples per segment
    float lookAhead = -1.0f;
    Vec3 lookPoint{0.0f}, lookUp{0.0f, 1.0f, 0.0f};
    ShakeState shake;
    AnimationCurve curve;
    std::function<void()> onStart, onComplete, onKill;
};

struct TweenManager::SeqChild {
    double at = 0.0;         // start time in the sequence
    double full = 0.0;       // the child's delay plus all its loops
    double last = -1.0;      // child-local time it was last driven to in this loop; -1 = not yet
    uint32_t index = kNone;  // kNone for a callback
    bool done = false;
    bool fired = false;
    std::function<void()> callback;
};

struct TweenManager::SeqData {
    std::vector<SeqChild> children;  // sorted by start time, then insertion order
    double lastInsert = 0.0;
    double lastLocal = 0.0;
};

struct TweenManager::Pools {
    std::vector<std::unique_ptr<Record[]>> chunks;
    // Deques: elements never move when the pools grow, even from inside a callback.
    std::deque<SeqData> seqs;
    std::vector<uint32_t> freeSeqs;
    std::deque<CatmullRomPath> paths;
    std::vector<uint32_t> freePaths;
    std::vector<Vec3> scratch;  // path waypoints while building
};

// ---------------------------------------------------------------------------------------------------------
// Pool

TweenManager::TweenManager(Engine* engine)
    : engine_(engine ? engine : Engine::TryCurrent()),
      serial_(g_nextSerial++),
      pools_(std::make_unique<Pools>()) {
    LiveManagers().push_back(this);
    SetCapacity(kDefaultTweens, kDefaultSequences);
}

TweenManager::~TweenManager() {
    std::erase(LiveManagers(), this);
}

TweenManager* TweenManager::Current() {
    Engine* e = Engine::TryCurrent();
    return e ? e->GetModule<TweenManager>() : nullptr;
}

TweenManager* TweenManager::FindManager(uint32_t serial) {
    if (serial == 0) return nullptr;
    for (TweenManager* m : LiveManagers())
        if (m->serial_ == serial) return m;
    return nullptr;
}

TweenManager::Record* TweenManager::Find(TweenId id, TweenManager** owner) {
    TweenManager* m = FindManager(id.manager);
    if (!m || id.index >= m->pools_->chunks.size() * kChunkSize) return nullptr;
    Record& r = m->Rec(id.index);
    if (r.generation != id.generation || r.life != Life::Alive) return nullptr;
    if (owner) *owner = m;
    return &r;
}

TweenManager::Record& TweenManager::Rec(uint32_t index) const {
    return pools_->chunks[index / kChunkSize][index % kChunkSize];
}

TweenId TweenManager::IdOf(uint32_t index) const {
    return {serial_, index, Rec(index).generation};
}

void TweenManager::Grow() {
    const uint32_t base = static_cast<uint32_t>(pools_->chunks.size()) * kChunkSize;
    pools_->chunks.push_back(std::make_unique<Record[]>(kChunkSize));
    free_.reserve(free_.size() + kChunkSize);
    // Lowest slots are handed out first.
    for (uint32_t i = kChunkSize; i-- > 0;) free_.push_back(base + i);
}

void TweenManager::SetCapacity(int tweens, int sequences) {
    tweenCapacity_ = std::max(0, tweens);
    sequenceCapacity_ = std::max(0, sequences);
    warnedTweens_ = liveTweens_ > tweenCapacity_;
    warnedSequences_ = liveSequences_ > sequenceCapacity_;
    const size_t slots = static_cast<size_t>(tweenCapacity_ + sequenceCapacity_);
    while (pools_->chunks.size() * kChunkSize < slots) Grow();
    active_.reserve(slots);
    pending_.reserve(slots);
    while (pools_->seqs.size() < static_cast<size_t>(sequenceCapacity_)) {
        pools_->freeSeqs.push_back(static_cast<uint32_t>(pools_->seqs.size()));
        pools_->seqs.emplace_back().children.reserve(8);
    }
    pools_->freeSeqs.reserve(pools_->seqs.size());
}

uint32_t TweenManager::Allocate(bool sequence) {
    if (free_.empty()) Grow();
    const uint32_t index = free_.back();
    free_.pop_back();
    Record& r = Rec(index);
    const uint32_t generation = r.generation;
    r = Record{};
    r.generation = generation;
    r.life = Life::Alive;
    if (sequence) {
        if (++liveSequences_ > sequenceCapacity_ && !warnedSequences_) {
            warnedSequences_ = true;
            log::Warning(
                "TweenManager: more than {} sequences alive at once; the pool grows (raise SetCapacity)",
                sequenceCapacity_);
        }
    } else if (++liveTweens_ > tweenCapacity_ && !warnedTweens_) {
        warnedTweens_ = true;
        log::Warning("TweenManager: more than {} tweens alive at once; the pool grows (raise SetCapacity)",
                     tweenCapacity_);
    }
    pending_.push_back(index);
    return index;
}

void TweenManager::Release(uint32_t index) {
    Record& r = Rec(index);
    if (r.life == Life::Free) return;
    if (r.seq != kNone) {
        SeqData& sd = pools_->seqs[r.seq];
        for (SeqChild& c : sd.children)
            if (c.index != kNone) Release(c.index);
        sd.children.clear();
        pools_->freeSeqs.push_back(r.seq);
        --liveSequences_;
    } else {
        --liveTweens_;
    }
    if (r.path != kNone) pools_->freePaths.push_back(r.path);
    r.life = Life::Free;
    ++r.generation;
    r.set = nullptr;
    r.get = nullptr;
    r.onStart = r.onUpdate = r.onStepComplete = r.onComplete = r.onKill = nullptr;
    r.link.reset();
    r.transform = nullptr;
    free_.push_back(index);
}

void TweenManager::Compact(std::vector<uint32_t>& list) {
    size_t out = 0;
    for (uint32_t index : list) {
        Record& r = Rec(index);
        if (r.life == Life::Alive && !r.nested)
            list[out++] = index;
        else if (r.life == Life::Dead && !r.nested)
            Release(index);
        // Nested records leave the list; their sequence owns and releases them.
    }
    list.resize(out);
}

int TweenManager::activeCount() const {
    int n = 0;
    for (const auto* list : {&active_, &pending_})
        for (uint32_t index : *list) {
            const Record& r = Rec(index);
            n += r.life == Life::Alive && !r.nested;
        }
    return n;
}

int TweenManager::poolSize() const {
    return static_cast<int>(pools_->chunks.size() * kChunkSize);
}

// ---------------------------------------------------------------------------------------------------------
// Creation

TweenHandle TweenManager::Create(TweenSetup s) {
    const uint32_t index = Allocate(false);
    Record& r = Rec(index);
    r.kind = Kind::Value;
    r.type = s.type;
    r.property = s.property;
    r.effect = s.effect;
    r.axes = s.axes;
    r.transform = s.transform;
    r.get = std::move(s.get);
    r.set = std::move(s.set);
    r.end = s.end;
    r.shortestRotation = s.shortestRotation;
    r.strength = s.strength;
    r.vibrato = std::max(1, s.vibrato);
    r.elasticity = std::clamp(s.elasticity, 0.0f, 1.0f);
    r.randomness = s.randomness;
    r.fadeOut = s.fadeOut;
    r.lockedAxes = s.lockedAxes;
    r.jumpPower = s.jumpPower;
    r.jumps = std::max(1, s.jumps);
    r.lookPoint = s.lookPoint;
    r.lookUp = s.lookUp;
    if (!(s.duration >= 0.0f) || !std::isfinite(s.duration)) {
        log::Warning("TweenManager: duration {} is not a finite positive number; the tween completes at once",
                     s.duration);
        s.duration = 0.0f;
    }
    r.duration = s.duration;
    if (s.transform) {
        r.target = s.transform;
        r.link = s.transform->lifetime();
        r.hasLink = true;
    } else if (r.property != TweenProperty::Custom) {
        log::Error("TweenManager: a transform tween without a transform; the tween does nothing");
        r.property = TweenProperty::Custom;
    }
    if (r.property == TweenProperty::Custom && !r.set) r.kind = Kind::Interval;  // nothing to write
    if (s.effect == TweenEffect::Path) {
        uint32_t p;
        if (!pools_->freePaths.empty()) {
            p = pools_->freePaths.back();
            pools_->freePaths.pop_back();
        } else {
            p = static_cast<uint32_t>(pools_->paths.size());
            pools_->paths.emplace_back();
        }
        r.path = p;
        // Kept as given until the start, when the path is rebuilt from the start position through them.
        pools_->paths[p].Build(s.waypoints, std::max(1, s.resolution));
        r.resolution = std::max(1, s.resolution);
    }
    return TweenHandle(IdOf(index));
}

TweenHandle TweenManager::DelayedCall(float seconds, std::function<void()> fn, bool ignoreTimeScale) {
    if (!(seconds >= 0.0f) || !std::isfinite(seconds)) {
        log::Warning("TweenManager: delayed call of {} s; it runs at the next update", seconds);
        seconds = 0.0f;
    }
    const uint32_t index = Allocate(false);
    Record& r = Rec(index);
    r.kind = Kind::Interval;
    r.duration = seconds;
    r.ease = Ease::Linear;
    r.realTime = ignoreTimeScale;
    r.onComplete = std::move(fn);
    return TweenHandle(IdOf(index));
}

SequenceHandle TweenManager::Sequence() {
    const uint32_t index = Allocate(true);
    Record& r = Rec(index);
    r.kind = Kind::Sequence;
    r.ease = Ease::Linear;
    if (!pools_->freeSeqs.empty()) {
        r.seq = pools_->freeSeqs.back();
        pools_->freeSeqs.pop_back();
    } else {
        r.seq = static_cast<uint32_t>(pools_->seqs.size());
        pools_->seqs.emplace_back();
    }
    SeqData& sd = pools_->seqs[r.seq];
    sd.children.clear();
    sd.lastInsert = 0.0;
    sd.lastLocal = 0.0;
    return SequenceHandle(IdOf(index));
}

// ---------------------------------------------------------------------------------------------------------
// Reading and writing the animated value

namespace {

Vec4 Read(const Transform* t, TweenProperty p, TweenValueType type, const std::function<Vec4()>& get) {
    switch (p) {
        case TweenProperty::Custom:
            return get ? get() : Vec4{0.0f};
        case TweenProperty::Position:
            return Vec4{t->position(), 0.0f};
        case TweenProperty::LocalPosition:
            return Vec4{t->localPosition(), 0.0f};
        case TweenProperty::LocalScale:
            return Vec4{t->localScale(), 0.0f};
        case TweenProperty::Rotation:
            return type == TweenValueType::Euler ? Vec4{t->eulerAngles(), 0.0f} : FromQuat(t->rotation());
        case TweenProperty::LocalRotation:
            return type == TweenValueType::Euler ? Vec4{t->localEulerAngles(), 0.0f}
                                                 : FromQuat(t->localRotation());
    }
    return Vec4{0.0f};
}

void Write(Transform* t, TweenProperty p, TweenValueType type, uint8_t axes,
           const std::function<void(const Vec4&)>& set, const Vec4& v) {
    auto masked = [axes](Vec3 current, const Vec4& value) {
        if (axes & Axes::X) current.x = value.x;
        if (axes & Axes::Y) current.y = value.y;
        if (axes & Axes::Z) current.z = value.z;
        return current;
    };
    auto rotation = [type](const Vec4& value) {
        return type == TweenValueType::Euler ? Euler(Vec3{value}) : glm::normalize(ToQuat(value));
    };
    switch (p) {
        case TweenProperty::Custom:
            if (set) set(v);
            return;
        case TweenProperty::Position:
            t->SetPosition(axes == Axes::All ? Vec3{v} : masked(t->position(), v));
            return;
        case TweenProperty::LocalPosition:
            t->SetLocalPosition(axes == Axes::All ? Vec3{v} : masked(t->localPosition(), v));
            return;
        case TweenProperty::LocalScale:
            t->SetLocalScale(axes == Axes::All ? Vec3{v} : masked(t->localScale(), v));
            return;
        case TweenProperty::Rotation:
            t->SetRotation(rotation(v));
            return;
        case TweenProperty::LocalRotation:
            t->SetLocalRotation(rotation(v));
            return;
    }
}

float Magnitude(TweenValueType type, const Vec4& from, const Vec4& to) {
    switch (type) {
        case TweenValueType::Quat:
            return Angle(ToQuat(from), ToQuat(to));
        case TweenValueType::Float:
        case TweenValueType::Int:
            return std::abs(to.x - from.x);
        default:
            return glm::length(to - from);
    }
}

// The direction of the next shake segment: roughly opposite the last one, turned by up to `randomness`
// degrees about each axis, with the locked axes zeroed.
Vec3 NextShakeDirection(Random& rng, const Vec3& previous, float randomness, uint8_t locked, bool first) {
    Vec3 dir;
    if (first) {
        dir = rng.OnUnitSphere();
    } else {
        const Vec3 turn{rng.Range(-randomness, randomness), rng.Range(-randomness, randomness),
                        rng.Range(-randomness, randomness)};
        dir = Euler(turn) * -previous;
    }
    if (locked & Axes::X) dir.x = 0.0f;
    if (locked & Axes::Y) dir.y = 0.0f;
    if (locked & Axes::Z) dir.z = 0.0f;
    const float len = glm::length(dir);
    if (len > 1e-4f) return dir / len;
    // Everything fell on locked axes: use the first free one, alternating sides.
    Vec3 fallback{0.0f};
    const float side = previous.x + previous.y + previous.z > 0.0f ? -1.0f : 1.0f;
    if (!(locked & Axes::X))
        fallback.x = side;
    else if (!(locked & Axes::Y))
        fallback.y = side;
    else if (!(locked & Axes::Z))
        fallback.z = side;
    return fallback;
}

}  // namespace

bool TweenManager::LinkExpired(const Record& r) {
    return r.hasLink && r.link.expired();
}

// The start values, read when the tween starts (after its delay), or at From().
void TweenManager::Capture(Record& r) {
    if (r.captured) return;
    r.captured = true;
    if (r.kind != Kind::Value) return;
    // An absolute rotation given in Euler angles takes the shortest way: turn it into a quaternion tween.
    if (r.type == TweenValueType::Euler && IsRotation(r.property) && r.shortestRotation && !r.relative &&
        r.effect == TweenEffect::None) {
        r.type = TweenValueType::Quat;
        r.end = FromQuat(Euler(Vec3{r.end}));
    }
    const Vec4 current = Read(r.transform, r.property, r.type, r.get);
    r.start = current;
    switch (r.effect) {
        case TweenEffect::None:
            if (r.relative)
                r.end = r.type == TweenValueType::Quat ? FromQuat(ToQuat(current) * ToQuat(r.end))
                                                       : current + r.end;
            break;
        case TweenEffect::LookAt: {
            const Vec3 from = r.property == TweenProperty::LocalRotation && r.transform->parent()
                                  ? r.transform->parent()->InverseTransformPoint(r.transform->position())
                                  : r.transform->position();
            r.end = FromQuat(LookRotation(r.lookPoint - from, r.lookUp));
            r.effect = TweenEffect::None;
            break;
        }
        case TweenEffect::Jump:
            if (r.relative) r.end = current + r.end;
            break;
        case TweenEffect::Path: {
            CatmullRomPath& path = pools_->paths[r.path];
            std::vector<Vec3>& pts = pools_->scratch;
            pts.clear();
            pts.push_back(Vec3{current});
            for (const Vec3& w : path.waypoints()) {
                const Vec3 p = r.relative ? Vec3{current} + w : w;
                if (glm::length(p - pts.back()) > 1e-6f) pts.push_back(p);
            }
            path.Build(pts, r.resolution);
            break;
        }
        case TweenEffect::Punch:
        case TweenEffect::Shake:
            r.end = current;
            r.shake.seed = Random::Shared().NextU32();
            r.shake.rng.Seed(r.shake.seed);
            r.shake.segment = -1;
            r.shake.from = r.shake.to = r.shake.dir = Vec3{0.0f};
            break;
    }
    r.change = r.end - r.start;
    if (r.speedBased) {
        const float speed = r.duration;
        const float distance = r.effect == TweenEffect::Path ? pools_->paths[r.path].length()
                                                             : Magnitude(r.type, r.start, r.end);
        r.duration = speed > 0.0f ? distance / speed : 0.0f;
        r.speedBased = false;
    }
}

bool TweenManager::StartRecord(Record& r) {
    r.started = true;
    Capture(r);
    if (r.onStart) {
        const uint32_t g = r.generation;
        r.onStart();
        if (r.life != Life::Alive || r.generation != g) return false;
    }
    return true;
}

void TweenManager::RenderValue(Record& r, int loop, double position) {
    if (r.kind != Kind::Value) return;
    float f = r.duration > 0.0f ? static_cast<float>(position / r.duration) : 1.0f;
    if (r.loopType == LoopType::Yoyo && (loop & 1)) f = 1.0f - f;
    const float e = r.useCurve ? r.curve.Evaluate(f) : Evaluate(r.ease, f, r.easeParams);
    const float steps = r.loopType == LoopType::Incremental ? static_cast<float>(loop) : 0.0f;
    Vec4 v;
    switch (r.effect) {
        case TweenEffect::Punch: {
            // A decaying wave with `vibrato` half-swings; the swings back past the start shrink by
            // elasticity.
            float w = std::sin(kPi * static_cast<float>(r.vibrato) * e) * (1.0f - e);
            if (w < 0.0f) w *= r.elasticity;
            const Vec3 offset = r.strength * w;
            v = r.type == TweenValueType::Quat ? FromQuat(ToQuat(r.start) * Euler(offset))
                                               : r.start + Vec4{offset, 0};
            break;
        }
        case TweenEffect::Shake: {
            ShakeState& s = r.shake;
            const int n = std::max(2, r.vibrato);
            const float pos = std::clamp(e, 0.0f, 1.0f) * static_cast<float>(n);
            const int segment = std::min(static_cast<int>(pos), n - 1);
            if (segment < s.segment) {  // played backwards: replay the same draws from the start
                s.rng.Seed(s.seed);
                s.segment = -1;
                s.to = s.dir = Vec3{0.0f};
            }
            while (s.segment < segment) {
                ++s.segment;
                s.from = s.to;
                if (s.segment == n - 1) {
                    s.to = Vec3{0.0f};  // the last segment returns to the start
                } else {
                    s.dir = NextShakeDirection(s.rng, s.dir, r.randomness, r.lockedAxes, s.segment == 0);
                    const float fade =
                        r.fadeOut ? 1.0f - static_cast<float>(s.segment) / static_cast<float>(n - 1) : 1.0f;
                    s.to = s.dir * r.strength * fade;
                }
            }
            const Vec3 offset = glm::mix(s.from, s.to, pos - static_cast<float>(segment));
            v = r.type == TweenValueType::Quat ? FromQuat(ToQuat(r.start) * Euler(offset))
                                               : r.start + Vec4{offset, 0};
            break;
        }
        case TweenEffect::Jump: {
            v = r.start + r.change * e;
            // The arcs follow plain time so the hops stay even whatever the ease.
            const float lin = std::clamp(f, 0.0f, 1.0f) * static_cast<float>(r.jumps);
            const float hop = lin >= static_cast<float>(r.jumps) ? 0.0f : lin - std::floor(lin);
            v.y += r.jumpPower * 4.0f * hop * (1.0f - hop);
            break;
        }
        case TweenEffect::Path: {
            const CatmullRomPath& path = pools_->paths[r.path];
            const Vec3 p = path.PointAtFraction(e);
            v = Vec4{p, 0.0f};
            if (r.lookAhead >= 0.0f && r.transform) {
                Vec3 dir = path.PointAtFraction(std::min(1.0f, e + r.lookAhead)) - p;
                if (glm::length(dir) < 1e-5f) dir = p - path.PointAtFraction(std::max(0.0f, e - r.lookAhead));
                if (glm::length(dir) >= 1e-5f) {
                    const Quat q = LookRotation(dir, kUp);
                    if (r.property == TweenProperty::LocalPosition)
                        r.transform->SetLocalRotation(q);
                    else
                        r.transform->SetRotation(q);
                }
            }
            break;
        }
        default:
            if (r.type == TweenValueType::Quat) {
                Quat q = glm::slerp(ToQuat(r.start), ToQuat(r.end), e);
                if (steps > 0.0f) {
                    const Quat delta = ToQuat(r.end) * glm::inverse(ToQuat(r.start));
                    const float angle = glm::angle(delta);
                    if (angle > 1e-6f) q = glm::angleAxis(angle * steps, glm::axis(delta)) * q;
                }
                v = FromQuat(q);
            } else {
                v = r.start + r.change * (e + steps);
            }
            break;
    }
    if (r.type == TweenValueType::Int || (r.snapping && r.type != TweenValueType::Quat)) v = glm::round(v);
    Write(r.transform, r.property, r.type, r.axes, r.set, v);
}

// ---------------------------------------------------------------------------------------------------------
// Playing

#define SS_ALIVE_OR_RETURN(r, g, value) \
    if ((r).life != Life::Alive || (r).generation != (g)) return value

// Moves a tween to `position` within loop `loop`, running the loop ends crossed on the way.
bool TweenManager::MoveTo(Record& r, int loop, double position) {
    const uint32_t g = r.generation;
    while (r.completedLoops < loop) {
        if (r.kind == Kind::Sequence) {
            if (!RenderSequence(r, r.completedLoops, r.duration)) return false;
        }
        ++r.completedLoops;
        if (r.onStepComplete) {
            r.onStepComplete();
            SS_ALIVE_OR_RETURN(r, g, false);
        }
        if (r.kind == Kind::Sequence) BeginSequenceLoop(r);
    }
    if (loop < r.completedLoops) r.completedLoops = loop;  // driven backwards by a yoyo sequence
    r.position = position;
    if (!RenderAt(r, loop, position)) return false;
    if (r.onUpdate) {
        r.onUpdate();
        SS_ALIVE_OR_RETURN(r, g, false);
    }
    return true;
}

bool TweenManager::RenderAt(Record& r, int loop, double position) {
    if (r.kind == Kind::Sequence) return RenderSequence(r, loop, position);
    if (LinkExpired(r)) {
        KillRecord(r, false);
        return false;
    }
    RenderValue(r, loop, position);
    return true;
}

// Drives the children of a sequence to sequence time `position` of loop `loop`: forwards in start order,
// firing the callbacks passed; backwards (yoyo) in reverse order.
bool TweenManager::RenderSequence(Record& s, int loop, double position) {
    const uint32_t g = s.generation;
    SeqData& sd = pools_->seqs[s.seq];
    const double local = (s.loopType == LoopType::Yoyo && (loop & 1)) ? s.duration - position : position;
    const size_t n = sd.children.size();
    if (local >= sd.lastLocal) {
        for (size_t i = 0; i < n; ++i) {
            SeqChild& c = sd.children[i];
            if (c.index == kNone) {
                if (c.fired || c.at > local + kTimeEpsilon) continue;
                c.fired = true;
                if (c.callback) c.callback();
            } else {
                if (c.done || local + kTimeEpsilon < c.at) continue;
                double lt = std::clamp(local - c.at, 0.0, c.full);
                if (lt >= c.full - kTimeEpsilon) lt = c.full;
                if (c.last >= 0.0 && lt <= c.last) continue;
                c.last = lt;
                if (lt >= c.full) c.done = true;
                DriveChild(c.index, lt);
            }
            SS_ALIVE_OR_RETURN(s, g, false);
        }
    } else {
        for (size_t i = n; i-- > 0;) {
            SeqChild& c = sd.children[i];
            if (c.index == kNone) {
                if (c.fired || c.at + kTimeEpsilon < local) continue;
                c.fired = true;
                if (c.callback) c.callback();
            } else {
                if (c.last < 0.0) continue;
                const double lt = std::clamp(local - c.at, 0.0, c.full);
                if (lt >= c.last) continue;
                c.last = lt;
                c.done = false;
                DriveChild(c.index, lt);
            }
            SS_ALIVE_OR_RETURN(s, g, false);
        }
    }
    sd.lastLocal = local;
    return true;
}

// A sequence enters its next loop (r.completedLoops is the new loop's index).
void TweenManager::BeginSequenceLoop(Record& s) {
    SeqData& sd = pools_->seqs[s.seq];
    for (SeqChild& c : sd.children) c.fired = false;
    if (s.loopType == LoopType::Yoyo) {
        const bool backwards = (s.completedLoops & 1) != 0;
        sd.lastLocal = backwards ? s.duration : 0.0;
        if (!backwards)
            for (SeqChild& c : sd.children) {
                c.done = false;
                c.last = -1.0;
            }
        return;
    }
    // Restart (incremental sequences restart too): children back to their start values, latest first, so
    // chained tweens of one target end on the first one's start.
    RewindChildren(s);
}

void TweenManager::RewindRecord(Record& r) {
    r.completedLoops = 0;
    r.position = 0.0;
    r.completeFired = false;
    if (r.kind == Kind::Sequence) {
        RewindChildren(r);
        return;
    }
    if (r.effect == TweenEffect::Shake) {
        r.shake.rng.Seed(r.shake.seed);
        r.shake.segment = -1;
        r.shake.to = r.shake.dir = Vec3{0.0f};
    }
    if (r.started && r.kind == Kind::Value && !LinkExpired(r)) RenderValue(r, 0, 0.0);
}

void TweenManager::RewindChildren(Record& r) {
    SeqData& sd = pools_->seqs[r.seq];
    for (size_t i = sd.children.size(); i-- > 0;) {
        SeqChild& c = sd.children[i];
        c.fired = false;
        c.done = false;
        if (c.index != kNone && c.last >= 0.0) {
            Record& child = Rec(c.index);
            if (child.life == Life::Alive && child.started) RewindRecord(child);
        }
        c.last = -1.0;
    }
    sd.lastLocal = 0.0;
}

// Puts a sequence's child at child-local time `lt` (its delay included).
bool TweenManager::DriveChild(uint32_t index, double lt) {
    Record& c = Rec(index);
    if (c.life != Life::Alive) return true;
    if (LinkExpired(c)) {
        c.life = Life::Dead;  // its owner is gone: skip it from now on, never touch it
        return true;
    }
    const uint32_t g = c.generation;
    if (lt < c.delay) {
        if (c.started) return MoveTo(c, 0, 0.0);
        return true;
    }
    if (!c.started && !StartRecord(c)) return false;
    const double t = lt - c.delay;
    const double d = c.duration;
    const int loops = std::max(1, c.loops);
    int loop;
    double pos;
    bool final = false;
    if (d <= 0.0) {
        loop = loops - 1;
        pos = 0.0;
        final = true;
    } else if (t >= d * loops - kTimeEpsilon) {
        loop = loops - 1;
        pos = d;
        final = true;
    } else {
        loop = std::min(static_cast<int>(std::floor((t + kTimeEpsilon) / d)), loops - 1);
        pos = std::max(0.0, t - loop * d);
    }
    if (!final) c.completeFired = false;
    if (!MoveTo(c, loop, pos)) return false;
    SS_ALIVE_OR_RETURN(c, g, false);
    if (final && !c.completeFired) return Finish(c);
    return true;
}

// The last loop reached its end.
bool TweenManager::Finish(Record& r) {
    const uint32_t g = r.generation;
    r.completeFired = true;
    r.completedLoops = r.loops > 0 ? r.loops : r.completedLoops + 1;
    r.position = r.duration;
    if (r.onStepComplete) {
        r.onStepComplete();
        SS_ALIVE_OR_RETURN(r, g, false);
    }
    if (r.onComplete) {
        r.onComplete();
        SS_ALIVE_OR_RETURN(r, g, false);
    }
    if (!r.nested) {
        if (r.autoKill)
            KillRecord(r, false);
        else
            r.playing = false;
    }
    return true;
}

// Jumps to the end (of the last loop; of the current one when endless) and runs the completion.
void TweenManager::CompleteRecord(Record& r) {
    if (r.completeFired || r.completing) return;
    const uint32_t g = r.generation;
    if (LinkExpired(r)) {
        KillRecord(r, false);
        return;
    }
    if (!r.started) {
        r.delayElapsed = r.delay;
        if (!StartRecord(r)) return;
    }
    const int last = r.loops > 0 ? r.loops - 1 : r.completedLoops;
    r.completing = true;
    const bool moved = MoveTo(r, last, r.duration);
    r.completing = false;
    if (!moved) return;
    SS_ALIVE_OR_RETURN(r, g, );
    Finish(r);
}

void TweenManager::MarkChildrenDead(Record& r) {
    if (r.seq == kNone) return;
    for (SeqChild& c : pools_->seqs[r.seq].children) {
        if (c.index == kNone) continue;
        Record& child = Rec(c.index);
        if (child.life == Life::Alive) {
            child.life = Life::Dead;
            MarkChildrenDead(child);
        }
    }
}

void TweenManager::KillRecord(Record& r, bool complete) {
    if (r.life != Life::Alive) return;
    const uint32_t g = r.generation;
    if (complete && !r.completeFired) {
        const bool autoKill = r.autoKill;
        r.autoKill = false;  // Finish must not kill it: the kill below does, once
        CompleteRecord(r);
        SS_ALIVE_OR_RETURN(r, g, );
        r.autoKill = autoKill;
    }
    r.life = Life::Dead;
    r.playing = false;
    MarkChildrenDead(r);
    if (r.onKill) {
        auto fn = std::move(r.onKill);
        r.onKill = nullptr;
        fn();
    }
}

void TweenManager::Advance(uint32_t index, double dt) {
    Record& r = Rec(index);
    const uint32_t g = r.generation;
    if (r.delayElapsed < r.delay) {
        r.delayElapsed += dt;
        if (r.delayElapsed < r.delay) return;
        dt = r.delayElapsed - r.delay;  // the time past the delay goes to the tween
        r.delayElapsed = r.delay;
    }
    if (!r.started && !StartRecord(r)) return;
    const double d = r.duration;
    int loop = r.completedLoops;
    double t = r.position + dt;
    bool finished = false;
    if (d <= 0.0) {
        loop = r.loops > 0 ? r.loops - 1 : loop;
        t = 0.0;
        finished = true;
    } else {
        while (t >= d - kTimeEpsilon) {
            if (r.loops > 0 && loop + 1 >= r.loops) {
                t = d;
                finished = true;
                break;
            }
            t = std::max(0.0, t - d);  // the remainder carries into the next loop
            ++loop;
        }
    }
    if (!MoveTo(r, loop, t)) return;
    SS_ALIVE_OR_RETURN(r, g, );
    if (finished) Finish(r);
}

void TweenManager::Tweens() {
    if (!engine_) return;
    const Time& time = engine_->time();
    Update(time.deltaTime(), time.unscaledDeltaTime());
}

void TweenManager::Update(float gameDelta, float realDelta) {
    if (updating_ > 0) {
        log::Error("TweenManager: Update called from inside a tween callback; ignored");
        return;
    }
    ++updating_;
    // Tweens created since the last update join now; those created during this pass wait for the next.
    for (uint32_t index : pending_) active_.push_back(index);
    pending_.clear();
    const size_t count = active_.size();
    for (size_t i = 0; i < count; ++i) {
        const uint32_t index = active_[i];
        Record& r = Rec(index);
        if (r.life != Life::Alive || r.nested) continue;
        // A paused tween whose owner is gone goes too: it would otherwise wait for a Play that never comes.
        if (LinkExpired(r)) {
            KillRecord(r, false);
            continue;
        }
        if (!r.playing) continue;
        Advance(index, r.realTime ? realDelta : gameDelta);
    }
    --updating_;
    Compact(active_);
    Compact(pending_);
}

// Walks the tweens alive when the call began, by index: callbacks run on the way may add tweens (which are
// left alone) or kill others (which are skipped).
template <class Fn>
int TweenManager::ForEachTopLevel(Fn fn) {
    const size_t counts[2] = {active_.size(), pending_.size()};
    std::vector<uint32_t>* lists[2] = {&active_, &pending_};
    int n = 0;
    for (int l = 0; l < 2; ++l)
        for (size_t i = 0; i < counts[l] && i < lists[l]->size(); ++i) {
            Record& r = Rec((*lists[l])[i]);
            if (r.life == Life::Alive && !r.nested) n += fn(r);
        }
    return n;
}

int TweenManager::KillAll(bool complete) {
    return ForEachTopLevel([&](Record& r) {
        KillRecord(r, complete);
        return 1;
    });
}

int TweenManager::Kill(const void* target, bool complete) {
    if (!target) return 0;
    return ForEachTopLevel([&](Record& r) {
        if (r.target != target) return 0;
        KillRecord(r, complete);
        return 1;
    });
}

int TweenManager::Complete(const void* target) {
    if (!target) return 0;
    return ForEachTopLevel([&](Record& r) {
        if (r.target != target || r.completeFired) return 0;
        CompleteRecord(r);
        return 1;
    });
}

int TweenManager::Pause(const void* target) {
    if (!target) return 0;
    return ForEachTopLevel([&](Record& r) {
        if (r.target != target || !r.playing) return 0;
        r.playing = false;
        return 1;
    });
}

int TweenManager::Play(const void* target) {
    if (!target) return 0;
    return ForEachTopLevel([&](Record& r) {
        if (r.target != target || r.playing || r.completeFired) return 0;
        r.playing = true;
        return 1;
    });
}

bool TweenManager::IsTweening(const void* target) const {
    if (!target) return false;
    for (const auto* list : {&active_, &pending_})
        for (uint32_t index : *list) {
            const Record& r = Rec(index);
            if (r.life == Life::Alive && !r.nested && r.target == target && !r.completeFired) return true;
        }
    return false;
}

// ---------------------------------------------------------------------------------------------------------
// Sequences

void TweenManager::AddChild(Record& s, uint32_t sIndex, const TweenRef& tween, int mode, float atTime) {
    enum { kAppend, kJoin, kInsert, kPrepend };
    if (s.kind != Kind::Sequence) {
        log::Warning("TweenManager: Append/Join/Insert on a tween that is not a sequence; ignored");
        return;
    }
    TweenManager* owner = nullptr;
    Record* c = Find(tween.id(), &owner);
    if (!c || owner != this) {
        log::Warning("TweenManager: a finished or foreign tween was added to a sequence; ignored");
        return;
    }
    if (s.started) {
        log::Warning(
            "TweenManager: a sequence that already started cannot take more tweens; the tween plays "
            "on its own");
        return;
    }
    const uint32_t cIndex = tween.id().index;
    if (cIndex == sIndex || c->nested || c->started) {
        log::Warning(
            "TweenManager: a tween that is already playing or in a sequence cannot join another; "
            "ignored");
        return;
    }
    if (c->loops < 0) {
        log::Warning("TweenManager: endless loops inside a sequence are not possible; the tween plays once");
        c->loops = 1;
    }
    if (c->speedBased) {
        log::Warning("TweenManager: a speed-based tween inside a sequence uses its speed as its duration");
        c->speedBased = false;
    }
    SeqData& sd = pools_->seqs[s.seq];
    SeqChild child;
    child.index = cIndex;
    child.full = static_cast<double>(c->delay) + static_cast<double>(c->duration) * std::max(1, c->loops);
    double total = s.duration;
    switch (mode) {
        case kAppend:
            child.at = total;
            break;
        case kJoin:
            child.at = sd.lastInsert;
            break;
        case kInsert:
            child.at = std::max(0.0f, atTime);
            break;
        default:  // prepend: everything moves later by the child's length
            for (SeqChild& other : sd.children) other.at += child.full;
            total += child.full;
            child.at = 0.0;
            break;
    }
    if (mode != kJoin) sd.lastInsert = child.at;
    c->nested = true;
    c->parent = sIndex;
    c->playing = true;
    const auto pos = std::upper_bound(sd.children.begin(), sd.children.end(), child.at,
                                      [](double at, const SeqChild& o) { return at < o.at; });
    sd.children.insert(pos, std::move(child));
    double end = total;
    for (const SeqChild& o : sd.children) end = std::max(end, o.at + o.full);
    s.duration = static_cast<float>(end);
}

void TweenManager::AddCallback(Record& s, float atTime, std::function<void()> fn) {
    if (s.kind != Kind::Sequence || s.started) {
        log::Warning("TweenManager: a callback can only join a sequence before it starts; ignored");
        return;
    }
    SeqData& sd = pools_->seqs[s.seq];
    SeqChild child;
    child.at = std::max(0.0f, atTime);
    child.callback = std::move(fn);
    const auto pos = std::upper_bound(sd.children.begin(), sd.children.end(), child.at,
                                      [](double at, const SeqChild& o) { return at < o.at; });
    sd.children.insert(pos, std::move(child));
    s.duration = std::max(s.duration, atTime);
}

SequenceHandle& SequenceHandle::Append(const TweenRef& tween) {
    TweenManager* m = nullptr;
    if (auto* s = TweenManager::Find(id_, &m)) m->AddChild(*s, id_.index, tween, 0, 0.0f);
    return *this;
}
SequenceHandle& SequenceHandle::Join(const TweenRef& tween) {
    TweenManager* m = nullptr;
    if (auto* s = TweenManager::Find(id_, &m)) m->AddChild(*s, id_.index, tween, 1, 0.0f);
    return *this;
}
SequenceHandle& SequenceHandle::Insert(float atTime, const TweenRef& tween) {
    TweenManager* m = nullptr;
    if (auto* s = TweenManager::Find(id_, &m)) m->AddChild(*s, id_.index, tween, 2, atTime);
    return *this;
}
SequenceHandle& SequenceHandle::Prepend(const TweenRef& tween) {
    TweenManager* m = nullptr;
    if (auto* s = TweenManager::Find(id_, &m)) m->AddChild(*s, id_.index, tween, 3, 0.0f);
    return *this;
}
SequenceHandle& SequenceHandle::AppendInterval(float seconds) {
    TweenManager* m = nullptr;
    auto* s = TweenManager::Find(id_, &m);
    if (!s || s->kind != Kind::Sequence || s->started) {
        log::Warning("TweenManager: AppendInterval on a sequence that is gone or already started; ignored");
        return *this;
    }
    s->duration += std::max(0.0f, seconds);
    return *this;
}
SequenceHandle& SequenceHandle::PrependInterval(float seconds) {
    TweenManager* m = nullptr;
    auto* s = TweenManager::Find(id_, &m);
    if (!s || s->kind != Kind::Sequence || s->started) {
        log::Warning("TweenManager: PrependInterval on a sequence that is gone or already started; ignored");
        return *this;
    }
    seconds = std::max(0.0f, seconds);
    TweenManager::SeqData& sd = m->pools_->seqs[s->seq];
    for (auto& c : sd.children) c.at += seconds;
    sd.lastInsert += seconds;
    s->duration += seconds;
    return *this;
}
SequenceHandle& SequenceHandle::AppendCallback(std::function<void()> fn) {
    TweenManager* m = nullptr;
    if (auto* s = TweenManager::Find(id_, &m)) m->AddCallback(*s, s->duration, std::move(fn));
    return *this;
}
SequenceHandle& SequenceHandle::InsertCallback(float atTime, std::function<void()> fn) {
    TweenManager* m = nullptr;
    if (auto* s = TweenManager::Find(id_, &m)) m->AddCallback(*s, atTime, std::move(fn));
    return *this;
}

// ---------------------------------------------------------------------------------------------------------
// Handles

namespace {
// Control of a tween inside a sequence belongs to the sequence.
bool Refuse(bool nested, const char* what) {
    if (nested)
        log::Warning("TweenManager: {} on a tween inside a sequence; control the sequence instead", what);
    return nested;
}
}  // namespace

bool TweenRef::IsActive() const {
    return TweenManager::Find(id_) != nullptr;
}
bool TweenRef::IsPlaying() const {
    const auto* r = TweenManager::Find(id_);
    return r && r->playing && !r->completeFired;
}
bool TweenRef::IsComplete() const {
    const auto* r = TweenManager::Find(id_);
    return r && r->completeFired;
}
float TweenRef::Elapsed(bool includeLoops) const {
    const auto* r = TweenManager::Find(id_);
    if (!r) return 0.0f;
    if (r->completeFired) return includeLoops ? r->duration * std::max(1, r->loops) : r->duration;
    return static_cast<float>(r->position + (includeLoops ? double(r->duration) * r->completedLoops : 0.0));
}
float TweenRef::Duration(bool includeLoops) const {
    const auto* r = TweenManager::Find(id_);
    if (!r) return 0.0f;
    if (!includeLoops) return r->duration;
    return r->loops < 0 ? std::numeric_limits<float>::infinity() : r->duration * r->loops;
}
int TweenRef::CompletedLoops() const {
    const auto* r = TweenManager::Find(id_);
    return r ? r->completedLoops : 0;
}
const void* TweenRef::target() const {
    const auto* r = TweenManager::Find(id_);
    return r ? r->target : nullptr;
}

void TweenRef::Kill(bool complete) const {
    TweenManager* m = nullptr;
    auto* r = TweenManager::Find(id_, &m);
    if (!r || Refuse(r->nested, "Kill")) return;
    m->KillRecord(*r, complete);
}
void TweenRef::Complete() const {
    TweenManager* m = nullptr;
    auto* r = TweenManager::Find(id_, &m);
    if (!r || Refuse(r->nested, "Complete")) return;
    m->CompleteRecord(*r);
}
void TweenRef::Pause() const {
    auto* r = TweenManager::Find(id_);
    if (!r || Refuse(r->nested, "Pause")) return;
    r->playing = false;
}
void TweenRef::Play() const {
    auto* r = TweenManager::Find(id_);
    if (!r || Refuse(r->nested, "Play")) return;
    if (!r->completeFired) r->playing = true;
}
void TweenRef::Restart(bool includeDelay) const {
    TweenManager* m = nullptr;
    auto* r = TweenManager::Find(id_, &m);
    if (!r || Refuse(r->nested, "Restart")) return;
    m->RewindRecord(*r);
    r->delayElapsed = includeDelay ? 0.0 : r->delay;
    r->playing = true;
}
void TweenRef::Rewind() const {
    TweenManager* m = nullptr;
    auto* r = TweenManager::Find(id_, &m);
    if (!r || Refuse(r->nested, "Rewind")) return;
    m->RewindRecord(*r);
    r->delayElapsed = 0.0;
    r->playing = false;
}

void TweenRef::DoSetEase(Ease e, float overshootOrAmplitude, float period) const {
    auto* r = TweenManager::Find(id_);
    if (!r) return;
    r->ease = e;
    r->useCurve = false;
    if (!std::isnan(overshootOrAmplitude)) {
        if (CurveOf(e) == EaseCurve::Elastic)
            r->easeParams.amplitude = overshootOrAmplitude;
        else
            r->easeParams.overshoot = overshootOrAmplitude;
    }
    r->easeParams.period = period;
}
void TweenRef::DoSetEaseCurve(const AnimationCurve& curve) const {
    auto* r = TweenManager::Find(id_);
    if (!r) return;
    if (curve.length() == 0) {
        log::Warning("TweenManager: an empty curve as ease; using Linear");
        r->ease = Ease::Linear;
        r->useCurve = false;
        return;
    }
    r->curve = curve;
    r->useCurve = true;
}
void TweenRef::DoSetLoops(int loops, LoopType type) const {
    auto* r = TweenManager::Find(id_);
    if (!r || Refuse(r->nested, "SetLoops")) return;
    if (loops == 0 || loops < -1) {
        log::Warning("TweenManager: {} loops makes no sense; playing once", loops);
        loops = 1;
    }
    r->loops = loops;
    r->loopType = type;
}
void TweenRef::DoSetDelay(float seconds) const {
    auto* r = TweenManager::Find(id_);
    if (!r || Refuse(r->nested, "SetDelay")) return;
    if (!(seconds >= 0.0f) || !std::isfinite(seconds)) {
        log::Warning("TweenManager: delay {} refused; no delay", seconds);
        seconds = 0.0f;
    }
    r->delay = seconds;
}
void TweenRef::DoSetRelative(bool relative) const {
    auto* r = TweenManager::Find(id_);
    if (!r) return;
    if (r->captured) {
        log::Warning("TweenManager: SetRelative after the tween started (or after From); ignored");
        return;
    }
    r->relative = relative;
}
void TweenRef::DoSetUpdate(UpdateType type) const {
    if (auto* r = TweenManager::Find(id_)) r->realTime = type == UpdateType::Real;
}
void TweenRef::DoSetTarget(const void* target) const {
    if (auto* r = TweenManager::Find(id_)) r->target = target;
}
void TweenRef::DoSetLink(const Object& owner) const {
    auto* r = TweenManager::Find(id_);
    if (!r) return;
    r->link = owner.lifetime();
    r->hasLink = true;
}
void TweenRef::DoSetSpeedBased(bool speedBased) const {
    auto* r = TweenManager::Find(id_);
    if (!r || Refuse(r->nested, "SetSpeedBased")) return;
    if (r->captured) {
        log::Warning("TweenManager: SetSpeedBased after the tween started; ignored");
        return;
    }
    r->speedBased = speedBased && r->kind == Kind::Value;
}
void TweenRef::DoSetAutoKill(bool autoKill) const {
    if (auto* r = TweenManager::Find(id_)) r->autoKill = autoKill;
}
void TweenRef::DoSetSnapping(bool snapping) const {
    if (auto* r = TweenManager::Find(id_)) r->snapping = snapping;
}
void TweenRef::DoSetLookAt(float lookAhead) const {
    auto* r = TweenManager::Find(id_);
    if (!r) return;
    if (r->effect != TweenEffect::Path) {
        log::Warning("TweenManager: SetLookAt on a tween that is not a path; ignored");
        return;
    }
    r->lookAhead = std::clamp(lookAhead, 0.0001f, 1.0f);
}
void TweenRef::DoSetCallback(Callback which, std::function<void()> fn) const {
    auto* r = TweenManager::Find(id_);
    if (!r) return;
    switch (which) {
        case Callback::Start:
            r->onStart = std::move(fn);
            break;
        case Callback::Update:
            r->onUpdate = std::move(fn);
            break;
        case Callback::StepComplete:
            r->onStepComplete = std::move(fn);
            break;
        case Callback::Complete:
            r->onComplete = std::move(fn);
            break;
        case Callback::Kill:
            r->onKill = std::move(fn);
            break;
    }
}

void TweenRef::DoFrom(const Vec4* value, int components, bool isQuat) const {
    TweenManager* m = nullptr;
    auto* r = TweenManager::Find(id_, &m);
    if (!r) return;
    if (r->kind != Kind::Value || r->effect != TweenEffect::None || r->captured) {
        log::Warning(
            "TweenManager: From on a tween that already started, or a punch, shake, path or call; "
            "ignored");
        return;
    }
    if (TweenManager::LinkExpired(*r)) return;
    const bool relative = r->relative;
    const bool speedBased = r->speedBased;
    r->relative = false;
    r->speedBased = false;
    m->Capture(*r);  // reads the current value into start (and turns Euler rotations into quaternions)
    r->relative = relative;
    const Vec4 current = r->start;
    const Vec4 given = r->end;
    const bool quat = r->type == TweenValueType::Quat;
    auto offset = [&](const Vec4& v) {
        if (!relative) return v;
        return quat ? FromQuat(ToQuat(current) * ToQuat(v)) : current + v;
    };
    Vec4 from;
    Vec4 to;
    if (!value) {
        from = offset(given);
        to = current;
    } else {
        Vec4 v = *value;
        if (quat && !isQuat && components == 3) {
            v = FromQuat(Euler(Vec3{v}));  // Euler angles for a rotation
        } else if (components != ComponentsOf(r->type) || isQuat != quat) {
            log::Warning("TweenManager: From value has {} components, the tween animates {}; ignored",
                         components, ComponentsOf(r->type));
            r->start = r->end = current;
            r->change = Vec4{0.0f};
            return;
        }
        from = offset(v);
        to = offset(given);
    }
    r->start = from;
    r->end = to;
    r->change = to - from;
    if (speedBased) {
        const float speed = r->duration;
        r->duration = speed > 0.0f ? Magnitude(r->type, from, to) / speed : 0.0f;
    }
    Write(r->transform, r->property, r->type, r->axes, r->set, from);
}

}  // namespace eng
