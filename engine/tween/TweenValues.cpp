// What a tween reads and writes: the start values it captures, and the value it renders at a point of a
// loop, plain or with an effect (punch, shake, jump, path).
//
// Every value travels as a Vec4 (a float in x, a quaternion as x, y, z, w). A tween reads its start when it
// starts, after its delay (or at From()), never earlier, so chained tweens of one target each start from
// where the one before ended. Rendering is a pure function of (loop, position) for plain tweens, punches,
// jumps and paths, so a sequence may drive them backwards (yoyo) or jump them; a shake draws its directions
// from a generator seeded at the start, replayed from the seed when driven backwards, so it looks the same
// whichever way it is played.
#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenPool.h"

namespace eng {

using tween_detail::FromQuat;
using tween_detail::Kind;
using tween_detail::Record;
using tween_detail::ShakeState;
using tween_detail::ToQuat;

namespace {

constexpr float kPi = 3.14159265358979f;

int ComponentsOf(TweenValueType t) {
    switch (t) {
        case TweenValueType::Float:
        case TweenValueType::Int: return 1;
        case TweenValueType::Vec2: return 2;
        case TweenValueType::Vec3:
        case TweenValueType::Euler: return 3;
        default: return 4;
    }
}

bool IsRotation(TweenProperty p) {
    return p == TweenProperty::Rotation || p == TweenProperty::LocalRotation;
}

Vec4 Read(const Transform* t, TweenProperty p, TweenValueType type, const std::function<Vec4()>& get) {
    switch (p) {
        case TweenProperty::Custom: return get ? get() : Vec4{0.0f};
        case TweenProperty::Position: return Vec4{t->position(), 0.0f};
        case TweenProperty::LocalPosition: return Vec4{t->localPosition(), 0.0f};
        case TweenProperty::LocalScale: return Vec4{t->localScale(), 0.0f};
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
        case TweenProperty::Rotation: t->SetRotation(rotation(v)); return;
        case TweenProperty::LocalRotation: t->SetLocalRotation(rotation(v)); return;
    }
}

float Magnitude(TweenValueType type, const Vec4& from, const Vec4& to) {
    switch (type) {
        case TweenValueType::Quat: return Angle(ToQuat(from), ToQuat(to));
        case TweenValueType::Float:
        case TweenValueType::Int: return std::abs(to.x - from.x);
        default: return glm::length(to - from);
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

// The start value moved by an offset: added to a vector, or turned by Euler degrees for a rotation.
Vec4 Offset(const Record& r, const Vec3& offset) {
    return r.type == TweenValueType::Quat ? FromQuat(ToQuat(r.start) * Euler(offset))
                                          : r.start + Vec4{offset, 0};
}

// A decaying wave with `vibrato` half-swings; the swings back past the start shrink by elasticity.
Vec4 PunchValue(const Record& r, float e) {
    float w = std::sin(kPi * static_cast<float>(r.fx.vibrato) * e) * (1.0f - e);
    if (w < 0.0f) w *= r.fx.elasticity;
    return Offset(r, r.fx.strength * w);
}

// `vibrato` straight segments between random points, the last one back to the start.
Vec4 ShakeValue(Record& r, float e) {
    ShakeState& s = r.shake;
    const int n = std::max(2, r.fx.vibrato);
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
            s.dir = NextShakeDirection(s.rng, s.dir, r.fx.randomness, r.fx.lockedAxes, s.segment == 0);
            const float fade =
                r.fx.fadeOut ? 1.0f - static_cast<float>(s.segment) / static_cast<float>(n - 1) : 1.0f;
            s.to = s.dir * r.fx.strength * fade;
        }
    }
    return Offset(r, glm::mix(s.from, s.to, pos - static_cast<float>(segment)));
}

// Eased along the way, with `jumps` even arcs of `jumpPower` on top.
Vec4 JumpValue(const Record& r, float f, float e) {
    Vec4 v = r.start + r.change * e;
    // The arcs follow plain time so the hops stay even whatever the ease.
    const float lin = std::clamp(f, 0.0f, 1.0f) * static_cast<float>(r.fx.jumps);
    const float hop = lin >= static_cast<float>(r.fx.jumps) ? 0.0f : lin - std::floor(lin);
    v.y += r.fx.jumpPower * 4.0f * hop * (1.0f - hop);
    return v;
}

// The point at fraction e of the path; with a look-ahead, the transform faces along the path too.
Vec4 PathValue(const Record& r, const CatmullRomPath& path, float e) {
    const Vec3 p = path.PointAtFraction(e);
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
    return Vec4{p, 0.0f};
}

// From start to end; an incremental loop adds `steps` whole changes (turns, for a quaternion).
Vec4 PlainValue(const Record& r, float e, float steps) {
    if (r.type != TweenValueType::Quat) return r.start + r.change * (e + steps);
    Quat q = glm::slerp(ToQuat(r.start), ToQuat(r.end), e);
    if (steps > 0.0f) {
        const Quat delta = ToQuat(r.end) * glm::inverse(ToQuat(r.start));
        const float angle = glm::angle(delta);
        if (angle > 1e-6f) q = glm::angleAxis(angle * steps, glm::axis(delta)) * q;
    }
    return FromQuat(q);
}

}  // namespace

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
            r.end = FromQuat(LookRotation(r.fx.lookPoint - from, r.fx.lookUp));
            r.effect = TweenEffect::None;
            break;
        }
        case TweenEffect::Jump:
            if (r.relative) r.end = current + r.end;
            break;
        case TweenEffect::Path: {
            CatmullRomPath& path = pool_->path(r.path);
            std::vector<Vec3>& pts = pool_->scratch();
            pts.clear();
            pts.push_back(Vec3{current});
            for (const Vec3& w : path.waypoints()) {
                const Vec3 p = r.relative ? Vec3{current} + w : w;
                if (glm::length(p - pts.back()) > 1e-6f) pts.push_back(p);
            }
            path.Build(pts, r.fx.resolution);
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
        const float distance =
            r.effect == TweenEffect::Path ? pool_->path(r.path).length() : Magnitude(r.type, r.start, r.end);
        r.duration = speed > 0.0f ? distance / speed : 0.0f;
        r.speedBased = false;
    }
}

void TweenManager::RenderValue(Record& r, int loop, double position) {
    if (r.kind != Kind::Value) return;
    float f = r.duration > 0.0f ? static_cast<float>(position / r.duration) : 1.0f;
    if (r.loopType == LoopType::Yoyo && (loop & 1)) f = 1.0f - f;
    const float e = r.useCurve ? r.curve.Evaluate(f) : Evaluate(r.ease, f, r.easeParams);
    const float steps = r.loopType == LoopType::Incremental ? static_cast<float>(loop) : 0.0f;
    Vec4 v;
    switch (r.effect) {
        case TweenEffect::Punch: v = PunchValue(r, e); break;
        case TweenEffect::Shake: v = ShakeValue(r, e); break;
        case TweenEffect::Jump: v = JumpValue(r, f, e); break;
        case TweenEffect::Path: v = PathValue(r, pool_->path(r.path), e); break;
        default: v = PlainValue(r, e, steps); break;
    }
    if (r.type == TweenValueType::Int || (r.snapping && r.type != TweenValueType::Quat)) v = glm::round(v);
    Write(r.transform, r.property, r.type, r.axes, r.set, v);
}

// From(): the tween plays from `value` (or, without one, from the end given at creation) to the end (or to
// the current value); the target jumps to the new start now.
void TweenManager::ApplyFrom(Record& r, const Vec4* value, int components, bool isQuat) {
    const bool relative = r.relative;
    const bool speedBased = r.speedBased;
    r.relative = false;
    r.speedBased = false;
    Capture(r);  // reads the current value into start (and turns Euler rotations into quaternions)
    r.relative = relative;
    const Vec4 current = r.start;
    const Vec4 given = r.end;
    const bool quat = r.type == TweenValueType::Quat;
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
        } else if (components != ComponentsOf(r.type) || isQuat != quat) {
            log::Warning("TweenManager: From value has {} components, the tween animates {}; ignored",
                         components, ComponentsOf(r.type));
            r.start = r.end = current;
            r.change = Vec4{0.0f};
            return;
        }
        from = offset(v);
        to = offset(given);
    }
    r.start = from;
    r.end = to;
    r.change = to - from;
    if (speedBased) {
        const float speed = r.duration;
        r.duration = speed > 0.0f ? Magnitude(r.type, from, to) / speed : 0.0f;
    }
    Write(r.transform, r.property, r.type, r.axes, r.set, from);
}

}  // namespace eng
