/*
 * Generates the humanoid's animation clips in code, and can merge clip files from the assets
 * folder, write the clips out as JSON or load a controller. Each clip function fills a Maker,
 * which turns a function of time or a list of key poses into a curve for one bone and property.
 * Angles are in degrees. Clips meet in shared poses whose numbers must change together: a neutral
 * stance with upper arms 8 degrees out and elbows at -12, the aiming pose of the shooting clips,
 * and the lying pose where Death ends and StandUp begins.
 */
#include "characters/HumanoidClips.h"

#include "characters/HumanoidBones.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>

namespace {

using eng::AnimationClip;
using eng::AnimationCurve;
using eng::AnimatorController;
using eng::AnimProperty;
using eng::ClipLibrary;
using eng::ClipPtr;
using eng::ControllerPtr;
using eng::Keyframe;
namespace log = eng::log;

}  // namespace

namespace {

using namespace humanoid;
// A looping clip of length L uses kTau / L as its angular speed, so w * t runs through one whole
// cycle and whole multiples of it also close at the loop.
constexpr float kTau = 2.0f * std::numbers::pi_v<float>;

// Builds one clip.
class Maker {
public:
    // The length must be above zero: Fn divides by a step derived from it, and Const places its
    // second key there.
    Maker(std::string name, float length, bool loop) {
        clip_ = std::make_shared<AnimationClip>();
        clip_->name = std::move(name);
        clip_->length = length;
        clip_->loop = loop;
        // Hip positions in the clips are offsets around a standing height of 0, for example -0.42
        // for the hostage's crouch, so they depend on this flag; read as absolute positions they
        // would put the pelvis near the floor.
        clip_->relativePositions = true;
    }

    // A value over the clip's time, sampled into keys with tangents from the function's slope (a periodic
    // function over a loop's length therefore loops without a seam).
    Maker& Fn(const char* bone, AnimProperty p, const std::function<float(float)>& f, int keys = 0) {
        // Samples f at keys + 1 evenly spaced times, both ends included. The slopes at the ends
        // are measured slightly outside the clip, so f must also give sensible values just before
        // 0 and just after the length.
        const float len = clip_->length;
        // Without a count a clip gets twelve intervals a second and at least six: the 3 s idle
        // gets 36, the 0.5 s fly gets 6. Fast motion needs an explicit count, or the keys step
        // over its peaks.
        if (keys <= 0) keys = std::max(6, static_cast<int>(len * 12.0f));
        AnimationCurve c;
        // The slope is a central difference over a thousandth of the length each way. At a
        // symmetric kink, such as the foot of an absolute sine, the two samples cancel and the
        // tangent comes out flat.
        const float h = len * 1e-3f;
        for (int i = 0; i <= keys; ++i) {
            const float t = len * static_cast<float>(i) / static_cast<float>(keys);
            const float slope = (f(t + h) - f(t - h)) / (2.0f * h);
            c.AddKey({t, f(t), slope, slope});
        }
        clip_->SetCurve(bone, p, std::move(c));
        return *this;
    }
    // Key poses (time, value) joined smoothly; a value held between equal keys stays flat.
    Maker& Keys(const char* bone, AnimProperty p, std::vector<std::pair<float, float>> keys) {
        // Neighbours are compared by index further down, so list the poses in rising time. The
        // zero tangents are only a start: SmoothTangents sets them, some are flattened again in a
        // copy of the keys, and the final curve is built from that copy.
        AnimationCurve c;
        for (auto [t, v] : keys) c.AddKey({t, v, 0.0f, 0.0f});
        c.SmoothTangents();
        // Flat tangents on plateaus and at the ends keep poses from overshooting.
        std::vector<Keyframe> ks = c.keys();
        for (size_t i = 0; i < ks.size(); ++i) {
            const bool first = i == 0, last = i + 1 == ks.size();
            // The comparison is exact, which works because held poses repeat the same literal;
            // values that differ even slightly count as a move.
            const bool plateau =
                (!first && ks[i - 1].value == ks[i].value) || (!last && ks[i + 1].value == ks[i].value);
            // Where the motion turns, the steps before and after have opposite signs and a
            // negative product. In the one-handed shot -85, -97, -86 gives -12 times 11, so the
            // tangent is flattened and the arm peaks at -97, not beyond it.
            const bool extremum =
                !first && !last && (ks[i].value - ks[i - 1].value) * (ks[i + 1].value - ks[i].value) <= 0;
            // Other keys keep what SmoothTangents gave them, so a steady move passes through
            // without stopping, like the three middle hip heights between -0.83 and 0 in StandUp.
            if (first || last || plateau || extremum) ks[i].inTangent = ks[i].outTangent = 0.0f;
        }
        clip_->SetCurve(bone, p, AnimationCurve(std::move(ks)));
        return *this;
    }
    // Two equal keys, one at each end, make a flat curve that holds the bone at v for the whole
    // clip.
    Maker& Const(const char* bone, AnimProperty p, float v) {
        return Keys(bone, p, {{0.0f, v}, {clip_->length, v}});
    }
    // The time is on the same clock as the keys, so an event tied to a pose has to be moved
    // together with that pose's keys.
    Maker& Event(float t, std::string fn) {
        clip_->events.push_back({t, std::move(fn), {}, 0.0f, 0});
        return *this;
    }
    // Hands out the shared clip without closing it, so curves can still be added afterwards;
    // Attack relies on this to read the length halfway through.
    ClipPtr Done() { return clip_; }

private:
    std::shared_ptr<AnimationClip> clip_;
};

constexpr AnimProperty RX = AnimProperty::EulerX, RY = AnimProperty::EulerY, RZ = AnimProperty::EulerZ;
constexpr AnimProperty PY = AnimProperty::PositionY, PZ = AnimProperty::PositionZ;

// Takes radians, while the clips scale the result to degrees or to hip offsets.
float S(float x) {
    return std::sin(x);
}
float C(float x) {
    return std::cos(x);
}

// Arms hanging relaxed: a little out from the body, elbows a little bent.
void Relaxed(Maker& m, float spread = 8.0f, float elbow = -12.0f) {
    // Outwards is negative Z on the left arm and positive on the right, so one spread value serves
    // both sides.
    m.Const(kLeftUpperArm, RZ, -spread).Const(kRightUpperArm, RZ, spread);
    m.Const(kLeftLowerArm, RX, elbow).Const(kRightLowerArm, RX, elbow);
}

// One 3 s breath drives the clip: the spine follows the chest by 0.4 radians, about 0.19 s, and
// the neck swings by the same 1.5 degrees as the chest in the other direction, which steadies the
// head.
ClipPtr Idle() {
    const float L = 3.0f, w = kTau / L;
    Maker m("idle", L, true);
    m.Fn(kChest, RX, [w](float t) { return 1.5f + 1.5f * S(w * t); });
    m.Fn(kSpine, RX, [w](float t) { return 1.0f + 0.6f * S(w * t - 0.4f); });
    m.Fn(kNeck, RX, [w](float t) { return -1.5f * S(w * t); });
    // Squaring a half-speed sine gives a curve that completes in one loop with a flat start and
    // end: the head turns from -2.5 degrees to 2.5 at 1.5 s and back.
    m.Fn(kHead, RY, [w](float t) { return 5.0f * S(w * t * 0.5f) * S(w * t * 0.5f) - 2.5f; });
    m.Fn(kLeftUpperArm, RZ, [w](float t) { return -7.0f - 1.5f * S(w * t); });
    m.Fn(kRightUpperArm, RZ, [w](float t) { return 7.0f + 1.5f * S(w * t); });
    m.Fn(kLeftLowerArm, RX, [w](float t) { return -12.0f - 2.0f * S(w * t); });
    m.Fn(kRightLowerArm, RX, [w](float t) { return -12.0f - 2.0f * S(w * t + 0.3f); });
    // 1 + sin lies between 0 and 2, so the hips only sink from standing height, by at most 0.012.
    m.Fn(kHips, PY, [w](float t) { return -0.006f * (1.0f + S(w * t)); });
    m.Fn(kHips, RZ, [w](float t) { return 1.5f * S(w * t * 0.5f); });
    m.Const(kLeftUpperLeg, RZ, -2.0f).Const(kRightUpperLeg, RZ, 2.0f);
    return m.Done();
}

// Walk and run share one gait: thighs swing opposite, the swinging knee folds, arms counter-swing, the
// pelvis turns with the forward leg and the chest turns back against it; the body bobs twice a cycle.
ClipPtr Gait(const char* name, float L, float thigh, float knee, float arm, float elbow, float lean,
             float bob) {
    const float w = kTau / L;
    Maker m(name, L, true);
    for (int side = 0; side < 2; ++side) {
        // Half a cycle of phase on the right side makes the legs alternate: the left thigh is
        // furthest forward when the right is furthest back.
        const float ph = side == 0 ? 0.0f : std::numbers::pi_v<float>;
        const char* ul = side == 0 ? kLeftUpperLeg : kRightUpperLeg;
        const char* ll = side == 0 ? kLeftLowerLeg : kRightLowerLeg;
        const char* ft = side == 0 ? kLeftFoot : kRightFoot;
        const char* ua = side == 0 ? kLeftUpperArm : kRightUpperArm;
        const char* la = side == 0 ? kLeftLowerArm : kRightLowerArm;
        const float out = side == 0 ? -1.0f : 1.0f;
        // The quarter offset shifts the swing forwards: a thigh value of 22 for the walk gives
        // 27.5 degrees forward and 16.5 back, and 38 for the run gives 47.5 and 28.5.
        m.Fn(ul, RX, [=](float t) { return -thigh * S(w * t + ph) - thigh * 0.25f; });
        // Runs from a tenth of knee up to all of it, 4 to 40 degrees when walking, so the joint
        // never bends the wrong way. The cosine peaks as the thigh swings forward through the
        // middle, when the foot has to clear the ground.
        m.Fn(ll, RX, [=](float t) { return knee * 0.55f + knee * 0.45f * C(w * t + ph); });
        m.Fn(ft, RX, [=](float t) { return -10.0f * C(w * t + ph + 0.6f); });
        // Same sine as the thigh on this side but with the opposite sign, so the arm goes back
        // while the leg comes forward.
        m.Fn(ua, RX, [=](float t) { return arm * S(w * t + ph); });
        m.Const(ua, RZ, out * 10.0f);
        // 1 + sin only ever adds bend: running, the elbow moves between -75 and -87 and is most
        // folded when the arm is furthest back.
        m.Fn(la, RX, [=](float t) { return elbow - 0.15f * arm * (1.0f + S(w * t + ph)); });
    }
    m.Fn(kHips, RY, [=](float t) { return 0.2f * thigh * S(w * t); });
    // Twice the hips' turn in the opposite sense, 8.8 degrees against 4.4 when walking, so the
    // shoulders counter-rotate rather than just cancelling the pelvis.
    m.Fn(kChest, RY, [=](float t) { return -0.4f * thigh * S(w * t); });
    // The neck takes back 0.6 of the lean and the head 0.3, so a run's 12 degrees leaves the face
    // tipped by about 1.2. A constant needs few keys, hence the small count.
    m.Fn(
        kSpine, RX, [=](float) { return lean; }, 4);
    m.Fn(
        kNeck, RX, [=](float) { return -lean * 0.6f; }, 4);
    m.Fn(kHead, RX, [=](float t) { return -lean * 0.3f + 1.5f * C(2.0f * w * t); });
    // Twice the frequency gives one dip per step. The height runs from 0 down to -2 * bob, highest
    // as the thighs pass each other and lowest when they are spread widest; walking drops the hips
    // by up to 0.024.
    m.Fn(kHips, PY, [=](float t) { return bob * C(2.0f * w * t) - bob; });
    m.Fn(kHips, RZ, [=](float t) { return 3.0f * S(w * t); });
    return m.Done();
}

ClipPtr Jump() {
    // Starts in a crouch and ends with the legs still tucked, so whatever plays next has to blend
    // from an airborne pose, not from neutral.
    Maker m("jump", 0.8f, false);
    m.Keys(kHips, PY, {{0.0f, -0.15f}, {0.25f, 0.05f}, {0.8f, 0.0f}});
    m.Keys(kLeftUpperLeg, RX, {{0.0f, -40.0f}, {0.3f, -70.0f}, {0.8f, -55.0f}});
    m.Keys(kRightUpperLeg, RX, {{0.0f, -30.0f}, {0.3f, -20.0f}, {0.8f, -35.0f}});
    m.Keys(kLeftLowerLeg, RX, {{0.0f, 70.0f}, {0.3f, 100.0f}, {0.8f, 80.0f}});
    m.Keys(kRightLowerLeg, RX, {{0.0f, 60.0f}, {0.3f, 40.0f}, {0.8f, 60.0f}});
    m.Keys(kLeftUpperArm, RZ, {{0.0f, -20.0f}, {0.3f, -60.0f}, {0.8f, -50.0f}});
    m.Keys(kRightUpperArm, RZ, {{0.0f, 20.0f}, {0.3f, 60.0f}, {0.8f, 50.0f}});
    m.Keys(kLeftUpperArm, RX, {{0.0f, 20.0f}, {0.3f, -30.0f}, {0.8f, -20.0f}});
    m.Keys(kRightUpperArm, RX, {{0.0f, 20.0f}, {0.3f, -30.0f}, {0.8f, -20.0f}});
    m.Keys(kSpine, RX, {{0.0f, 15.0f}, {0.3f, -5.0f}, {0.8f, 5.0f}});
    m.Const(kLeftLowerArm, RX, -30.0f).Const(kRightLowerArm, RX, -30.0f);
    return m.Done();
}

// One-handed shot (variant 2) or two-handed shot (variant 3): raise, aim, recoil, recover, lower.
ClipPtr Attack(int variant) {
    // Any variant other than 3 builds attack_2.
    const bool two = variant == 3;
    Maker m(two ? "attack_3" : "attack_2", two ? 1.0f : 0.85f, false);
    // Scales the recoil alone: with two hands the upper arm kicks to -98.8 instead of -97 and the
    // hand to -23 instead of -20.
    const float k = two ? 1.15f : 1.0f;
    // The arm is up at 0.15, still until the shot at 0.22, kicked at 0.27, then lowered. The last
    // key takes its time from the clip, 0.85 or 1.0, so the length must stay above 0.6 to keep the
    // keys in order.
    m.Keys(kRightUpperArm, RX,
           {{0.0f, 0.0f},
            {0.15f, -85.0f},
            {0.22f, -85.0f},
            {0.27f, -85.0f - 12.0f * k},
            {0.45f, -86.0f},
            {0.6f, -85.0f},
            {m.Done()->length, 0.0f}});
    m.Keys(kRightUpperArm, RZ, {{0.0f, 8.0f}, {0.15f, -4.0f}, {m.Done()->length, 8.0f}});
    m.Keys(kRightLowerArm, RX,
           {{0.0f, -12.0f}, {0.15f, -4.0f}, {0.27f, -25.0f * k}, {0.45f, -6.0f}, {m.Done()->length, -12.0f}});
    m.Keys(kRightHand, RX, {{0.0f, 0.0f}, {0.22f, 0.0f}, {0.27f, -20.0f * k}, {0.45f, 0.0f}});
    // The supporting arm's last keys are written as 1.0, which matches the length of attack_3 and
    // not of attack_2.
    if (two) {
        m.Keys(
            kLeftUpperArm, RX,
            {{0.0f, 0.0f}, {0.15f, -70.0f}, {0.27f, -85.0f}, {0.45f, -72.0f}, {0.6f, -70.0f}, {1.0f, 0.0f}});
        m.Keys(kLeftUpperArm, RZ, {{0.0f, -8.0f}, {0.15f, 25.0f}, {1.0f, -8.0f}});
        m.Keys(kLeftLowerArm, RX, {{0.0f, -12.0f}, {0.15f, -35.0f}, {1.0f, -12.0f}});
    } else {
        m.Const(kLeftUpperArm, RZ, -8.0f).Const(kLeftLowerArm, RX, -15.0f);
    }
    m.Keys(kChest, RX, {{0.0f, 0.0f}, {0.22f, 0.0f}, {0.27f, -5.0f * k}, {0.5f, 0.0f}});
    m.Keys(kChest, RY, {{0.0f, 0.0f}, {0.15f, -12.0f}, {0.6f, -12.0f}, {m.Done()->length, 0.0f}});
    m.Keys(kHead, RX, {{0.0f, 0.0f}, {0.27f, -4.0f}, {0.5f, 0.0f}});
    // Comes 0.05 before the recoil peak that the arm, hand and chest share at 0.27, so the kick
    // follows the shot.
    m.Event(0.22f, "Fire");
    return m.Done();
}

// The enemies' aiming stance, held while they wait to fire: pistol forward in the right hand, the left hand
// supporting, knees soft, breathing.
void AimPose(Maker& m, float breath, float w) {
    // Sine is 0 at time 0, so the clip opens on the centre of each breathing curve. AimEnter's
    // last keys repeat those values, and EnemyShoot's arm and chest keys start and end on them;
    // change a number in one place only and the character jumps between clips.
    m.Fn(kRightUpperArm, RX, [=](float t) { return -84.0f + breath * S(w * t); });
    m.Const(kRightUpperArm, RZ, -6.0f);
    m.Const(kRightLowerArm, RX, -6.0f);
    m.Fn(kLeftUpperArm, RX, [=](float t) { return -62.0f + breath * S(w * t); });
    m.Const(kLeftUpperArm, RZ, 28.0f);
    m.Const(kLeftLowerArm, RX, -40.0f);
    m.Fn(kChest, RX, [=](float t) { return 3.0f + breath * S(w * t); });
    m.Const(kChest, RY, -10.0f);
    m.Const(kLeftUpperLeg, RX, -12.0f).Const(kRightUpperLeg, RX, 6.0f);
    m.Const(kLeftLowerLeg, RX, 16.0f).Const(kRightLowerLeg, RX, 10.0f);
    // This sway is not scaled by breath, so the hips still sink by about 0.002 during EnemyShoot,
    // which passes a breath of 0.
    m.Fn(kHips, PY, [=](float t) { return -0.03f - 0.004f * S(w * t); });
}

ClipPtr ShootIdle() {
    Maker m("shoot_idle", 2.0f, true);
    // The divisor has to equal the clip length above, so that exactly one breath fills the loop.
    AimPose(m, 1.2f, kTau / 2.0f);
    return m.Done();
}

// Leads from the neutral stance into AimPose. The right arm overshoots to -90 at 0.35 and settles
// at -84.
ClipPtr AimEnter(int id) {
    Maker m(id == 1 ? "aim_enter_1" : "aim_enter_2", 0.5f, false);
    // 1: raises the pistol straight; 2: swings it in from the side.
    m.Keys(kRightUpperArm, RX, {{0.0f, 0.0f}, {0.35f, -90.0f}, {0.5f, -84.0f}});
    // The one key that differs between the two clips: id 1 brings the arm straight to its final
    // -6, any other id swings it out to 40 first.
    m.Keys(kRightUpperArm, RZ, {{0.0f, 8.0f}, {0.3f, id == 1 ? -6.0f : 40.0f}, {0.5f, -6.0f}});
    m.Keys(kRightLowerArm, RX, {{0.0f, -12.0f}, {0.25f, -30.0f}, {0.5f, -6.0f}});
    m.Keys(kLeftUpperArm, RX, {{0.0f, 0.0f}, {0.4f, -62.0f}, {0.5f, -62.0f}});
    m.Keys(kLeftUpperArm, RZ, {{0.0f, -8.0f}, {0.4f, 28.0f}, {0.5f, 28.0f}});
    m.Keys(kLeftLowerArm, RX, {{0.0f, -12.0f}, {0.5f, -40.0f}});
    m.Keys(kChest, RY, {{0.0f, 0.0f}, {0.5f, -10.0f}});
    m.Keys(kChest, RX, {{0.0f, 0.0f}, {0.5f, 3.0f}});
    m.Keys(kLeftUpperLeg, RX, {{0.0f, 0.0f}, {0.5f, -12.0f}});
    m.Keys(kRightUpperLeg, RX, {{0.0f, 0.0f}, {0.5f, 6.0f}});
    m.Keys(kLeftLowerLeg, RX, {{0.0f, 0.0f}, {0.5f, 16.0f}});
    m.Keys(kRightLowerLeg, RX, {{0.0f, 0.0f}, {0.5f, 10.0f}});
    m.Keys(kHips, PY, {{0.0f, 0.0f}, {0.5f, -0.03f}});
    return m.Done();
}

ClipPtr EnemyShoot() {
    Maker m("Shoot", 0.6f, false);
    // Must run before the curves below: the right arm and chest X curves are set again, and the
    // recoil depends on the later curve for the same bone and property being the one that stands.
    AimPose(m, 0.0f, 1.0f);
    m.Keys(kRightUpperArm, RX,
           {{0.0f, -84.0f}, {0.05f, -84.0f}, {0.1f, -102.0f}, {0.3f, -86.0f}, {0.6f, -84.0f}});
    m.Keys(kRightLowerArm, RX, {{0.0f, -6.0f}, {0.05f, -6.0f}, {0.1f, -24.0f}, {0.3f, -8.0f}, {0.6f, -6.0f}});
    m.Keys(kChest, RX, {{0.0f, 3.0f}, {0.1f, -3.0f}, {0.35f, 3.0f}});
    m.Keys(kHead, RX, {{0.0f, 0.0f}, {0.1f, -5.0f}, {0.35f, 0.0f}});
    // Falls on the last still key of the arm, 0.05 before the kick peaks at -102.
    m.Event(0.05f, "Fire");
    return m.Done();
}

// Hostage idles: 1 crouches with the hands over the head, 2 kneels and looks about anxiously.
ClipPtr Sit(int id) {
    // The tremble in the first branch takes one shake per 0.157 s. Its 48 intervals over 2.4 s are
    // 0.05 apart, about three to a shake, where the default count of 28 would give fewer than two;
    // a longer clip needs more.
    const float L = id == 1 ? 2.4f : 2.8f;
    Maker m(id == 1 ? "sit1" : "sit2", L, false);
    // Down by 0.45 and rising again from 0.5 before the end, which leaves a hold of 1.45 in sit1
    // and 1.85 in sit2. Both clips begin and end standing.
    const float in = 0.45f, out = L - 0.5f;
    if (id == 1) {
        // Hips, thighs, knees and feet share their key times. The legs hang from the hips, so
        // lowering the hips without the matching folds would push the feet through the floor.
        m.Keys(kHips, PY, {{0.0f, 0.0f}, {in, -0.42f}, {out, -0.42f}, {L, 0.0f}});
        m.Keys(kLeftUpperLeg, RX, {{0.0f, 0.0f}, {in, -100.0f}, {out, -100.0f}, {L, 0.0f}});
        m.Keys(kRightUpperLeg, RX, {{0.0f, 0.0f}, {in, -100.0f}, {out, -100.0f}, {L, 0.0f}});
        m.Keys(kLeftLowerLeg, RX, {{0.0f, 0.0f}, {in, 125.0f}, {out, 125.0f}, {L, 0.0f}});
        m.Keys(kRightLowerLeg, RX, {{0.0f, 0.0f}, {in, 125.0f}, {out, 125.0f}, {L, 0.0f}});
        m.Keys(kLeftFoot, RX, {{0.0f, 0.0f}, {in, -25.0f}, {out, -25.0f}, {L, 0.0f}});
        m.Keys(kRightFoot, RX, {{0.0f, 0.0f}, {in, -25.0f}, {out, -25.0f}, {L, 0.0f}});
        m.Keys(kSpine, RX, {{0.0f, 0.0f}, {in, 30.0f}, {out, 30.0f}, {L, 0.0f}});
        m.Keys(kNeck, RX, {{0.0f, 0.0f}, {in, 20.0f}, {out, 20.0f}, {L, 0.0f}});
        m.Keys(kLeftUpperArm, RX, {{0.0f, 0.0f}, {in, -150.0f}, {out, -150.0f}, {L, 0.0f}});
        m.Keys(kRightUpperArm, RX, {{0.0f, 0.0f}, {in, -150.0f}, {out, -150.0f}, {L, 0.0f}});
        m.Keys(kLeftUpperArm, RZ, {{0.0f, -8.0f}, {in, 20.0f}, {out, 20.0f}, {L, -8.0f}});
        m.Keys(kRightUpperArm, RZ, {{0.0f, 8.0f}, {in, -20.0f}, {out, -20.0f}, {L, 8.0f}});
        m.Keys(kLeftLowerArm, RX, {{0.0f, -12.0f}, {in, -110.0f}, {out, -110.0f}, {L, -12.0f}});
        m.Keys(kRightLowerArm, RX, {{0.0f, -12.0f}, {in, -110.0f}, {out, -110.0f}, {L, -12.0f}});
        // Trembling while down.
        m.Fn(
            kChest, RY, [=](float t) { return (t > in && t < out) ? 2.0f * S(40.0f * t) : 0.0f; }, 48);
    } else {
        // One knee goes down: the left thigh comes forward to -90 with its shin upright, while the
        // right thigh stays near vertical and its knee folds back by 95.
        m.Keys(kHips, PY, {{0.0f, 0.0f}, {in, -0.38f}, {out, -0.38f}, {L, 0.0f}});
        m.Keys(kLeftUpperLeg, RX, {{0.0f, 0.0f}, {in, -90.0f}, {out, -90.0f}, {L, 0.0f}});
        m.Keys(kLeftLowerLeg, RX, {{0.0f, 0.0f}, {in, 95.0f}, {out, 95.0f}, {L, 0.0f}});
        m.Keys(kRightUpperLeg, RX, {{0.0f, 0.0f}, {in, 5.0f}, {out, 5.0f}, {L, 0.0f}});
        m.Keys(kRightLowerLeg, RX, {{0.0f, 0.0f}, {in, 95.0f}, {out, 95.0f}, {L, 0.0f}});
        m.Keys(kRightFoot, RX, {{0.0f, 0.0f}, {in, 40.0f}, {out, 40.0f}, {L, 0.0f}});
        m.Keys(kSpine, RX, {{0.0f, 0.0f}, {in, 15.0f}, {out, 15.0f}, {L, 0.0f}});
        // The two looks are timed from the start of the hold, the second at 1.55, so the hold must
        // stay longer than 1.1 for these keys to be in order.
        m.Keys(kHead, RY,
               {{0.0f, 0.0f}, {in, 0.0f}, {in + 0.5f, 40.0f}, {in + 1.1f, -40.0f}, {out, 0.0f}, {L, 0.0f}});
        m.Keys(kLeftUpperArm, RX, {{0.0f, 0.0f}, {in, -40.0f}, {out, -40.0f}, {L, 0.0f}});
        m.Keys(kRightUpperArm, RX, {{0.0f, 0.0f}, {in, -30.0f}, {out, -30.0f}, {L, 0.0f}});
        m.Keys(kLeftLowerArm, RX, {{0.0f, -12.0f}, {in, -70.0f}, {out, -70.0f}, {L, -12.0f}});
        m.Keys(kRightLowerArm, RX, {{0.0f, -12.0f}, {in, -60.0f}, {out, -60.0f}, {L, -12.0f}});
        m.Const(kLeftUpperArm, RZ, -10.0f).Const(kRightUpperArm, RZ, 10.0f);
    }
    return m.Done();
}

// A saved hostage cheers: both arms up, waving, hopping.
ClipPtr Save() {
    const float L = 1.0f, w = kTau / L;
    Maker m("Save", L, true);
    m.Fn(kLeftUpperArm, RZ, [=](float t) { return -150.0f - 15.0f * S(w * t); });
    m.Fn(kRightUpperArm, RZ, [=](float t) { return 150.0f + 15.0f * S(w * t); });
    m.Fn(kLeftLowerArm, RZ, [=](float t) { return -20.0f * S(w * t); });
    m.Fn(kRightLowerArm, RZ, [=](float t) { return 20.0f * S(w * t); });
    // The absolute sine makes two hops a loop. With 24 intervals a key lands exactly on each
    // touchdown, at 0, 0.5 and 1, where the tangent is flat; an odd count would miss the middle
    // one.
    m.Fn(
        kHips, PY, [=](float t) { return 0.06f * std::abs(S(w * t)); }, 24);
    // One minus the hop height: the knees bend by 20 and the thighs by 10 when the hips are
    // lowest, and straighten at the top of the hop.
    m.Fn(
        kLeftLowerLeg, RX, [=](float t) { return 20.0f * (1.0f - std::abs(S(w * t))); }, 24);
    m.Fn(
        kRightLowerLeg, RX, [=](float t) { return 20.0f * (1.0f - std::abs(S(w * t))); }, 24);
    m.Fn(
        kLeftUpperLeg, RX, [=](float t) { return -10.0f * (1.0f - std::abs(S(w * t))); }, 24);
    m.Fn(
        kRightUpperLeg, RX, [=](float t) { return -10.0f * (1.0f - std::abs(S(w * t))); }, 24);
    m.Fn(kHead, RX, [=](float t) { return -10.0f + 5.0f * S(w * t); });
    m.Fn(
        kChest, RX, [=](float) { return -5.0f; }, 4);
    return m.Done();
}

// The gunner takes a gift: reaches out, brings it to the chest, nods.
ClipPtr Get() {
    Maker m("get", 1.6f, false);
    for (int side = 0; side < 2; ++side) {
        const char* ua = side == 0 ? kLeftUpperArm : kRightUpperArm;
        const char* la = side == 0 ? kLeftLowerArm : kRightLowerArm;
        const float o = side == 0 ? -1.0f : 1.0f;
        m.Keys(ua, RX, {{0.0f, 0.0f}, {0.4f, -70.0f}, {0.8f, -40.0f}, {1.2f, -40.0f}, {1.6f, 0.0f}});
        // o points outwards for the side, so the negated values bring the arms in across the body,
        // from 8 degrees out to 20 in.
        m.Keys(ua, RZ, {{0.0f, o * 8.0f}, {0.4f, -o * 10.0f}, {0.8f, -o * 20.0f}, {1.6f, o * 8.0f}});
        // The elbow folds to -100 while the upper arm drops from -70 to -40, which draws the hands
        // back to the chest; both hold from 0.8 to 1.2.
        m.Keys(la, RX, {{0.0f, -12.0f}, {0.4f, -20.0f}, {0.8f, -100.0f}, {1.2f, -100.0f}, {1.6f, -12.0f}});
    }
    m.Keys(kSpine, RX, {{0.0f, 0.0f}, {0.4f, 15.0f}, {0.8f, -3.0f}, {1.6f, 0.0f}});
    // The nod, 12 degrees at 1.1, falls inside the hold of the hands.
    m.Keys(kHead, RX, {{0.0f, 0.0f}, {0.4f, 15.0f}, {0.9f, -5.0f}, {1.1f, 12.0f}, {1.3f, 0.0f}});
    return m.Done();
}

// Crouch and spring up, arms thrown up (the gunner leaving a level).
ClipPtr Up() {
    Maker m("up", 1.0f, false);
    // The clip ends stretched, with the hips 0.1 above standing, arms raised and toes pointed, so
    // the next clip cannot assume a neutral start.
    m.Keys(kHips, PY, {{0.0f, 0.0f}, {0.3f, -0.25f}, {0.5f, 0.1f}, {1.0f, 0.1f}});
    for (const char* ul : {kLeftUpperLeg, kRightUpperLeg})
        m.Keys(ul, RX, {{0.0f, 0.0f}, {0.3f, -60.0f}, {0.5f, 0.0f}, {1.0f, 5.0f}});
    for (const char* ll : {kLeftLowerLeg, kRightLowerLeg})
        m.Keys(ll, RX, {{0.0f, 0.0f}, {0.3f, 90.0f}, {0.5f, 5.0f}, {1.0f, 15.0f}});
    for (const char* f : {kLeftFoot, kRightFoot})
        m.Keys(f, RX, {{0.0f, 0.0f}, {0.3f, -20.0f}, {0.5f, 40.0f}, {1.0f, 30.0f}});
    m.Keys(kLeftUpperArm, RZ, {{0.0f, -8.0f}, {0.3f, -20.0f}, {0.55f, -170.0f}, {1.0f, -165.0f}});
    m.Keys(kRightUpperArm, RZ, {{0.0f, 8.0f}, {0.3f, 20.0f}, {0.55f, 170.0f}, {1.0f, 165.0f}});
    m.Keys(kLeftUpperArm, RX, {{0.0f, 0.0f}, {0.3f, 30.0f}, {0.55f, 0.0f}});
    m.Keys(kRightUpperArm, RX, {{0.0f, 0.0f}, {0.3f, 30.0f}, {0.55f, 0.0f}});
    m.Keys(kSpine, RX, {{0.0f, 0.0f}, {0.3f, 25.0f}, {0.5f, -8.0f}, {1.0f, -5.0f}});
    m.Keys(kHead, RX, {{0.0f, 0.0f}, {0.3f, 10.0f}, {0.55f, -20.0f}, {1.0f, -15.0f}});
    return m.Done();
}

// Landing from above: feet first, absorb in a deep crouch, stand.
ClipPtr ComeDown() {
    Maker m("come_down", 1.3f, false);
    // The deepest crouch at 0.45 is shared by the hips, legs, feet and spine; shift it in all of
    // them or the feet leave the floor while the body absorbs the landing.
    m.Keys(kHips, PY, {{0.0f, 0.05f}, {0.25f, 0.0f}, {0.45f, -0.35f}, {0.8f, -0.3f}, {1.3f, 0.0f}});
    for (const char* ul : {kLeftUpperLeg, kRightUpperLeg})
        m.Keys(ul, RX, {{0.0f, -15.0f}, {0.25f, -10.0f}, {0.45f, -85.0f}, {0.8f, -80.0f}, {1.3f, 0.0f}});
    for (const char* ll : {kLeftLowerLeg, kRightLowerLeg})
        m.Keys(ll, RX, {{0.0f, 20.0f}, {0.25f, 10.0f}, {0.45f, 110.0f}, {0.8f, 100.0f}, {1.3f, 0.0f}});
    for (const char* f : {kLeftFoot, kRightFoot})
        m.Keys(f, RX, {{0.0f, 30.0f}, {0.25f, 0.0f}, {0.45f, -25.0f}, {0.8f, -20.0f}, {1.3f, 0.0f}});
    m.Keys(kSpine, RX, {{0.0f, -5.0f}, {0.45f, 35.0f}, {0.8f, 30.0f}, {1.3f, 0.0f}});
    m.Keys(kLeftUpperArm, RZ, {{0.0f, -60.0f}, {0.45f, -45.0f}, {0.8f, -30.0f}, {1.3f, -8.0f}});
    m.Keys(kRightUpperArm, RZ, {{0.0f, 60.0f}, {0.45f, 45.0f}, {0.8f, 30.0f}, {1.3f, 8.0f}});
    m.Keys(kLeftLowerArm, RX, {{0.0f, -20.0f}, {0.45f, -40.0f}, {1.3f, -12.0f}});
    m.Keys(kRightLowerArm, RX, {{0.0f, -20.0f}, {0.45f, -40.0f}, {1.3f, -12.0f}});
    m.Keys(kHead, RX, {{0.0f, 0.0f}, {0.45f, -15.0f}, {1.3f, 0.0f}});
    return m.Done();
}

// Flapping (the bird's flight, on the humanoid rig as a placeholder).
ClipPtr Fly() {
    const float L = 0.5f, w = kTau / L;
    Maker m("fly", L, true);
    m.Fn(kLeftUpperArm, RZ, [=](float t) { return -90.0f - 45.0f * S(w * t); });
    m.Fn(kRightUpperArm, RZ, [=](float t) { return 90.0f + 45.0f * S(w * t); });
    // The forearms trail the upper arms by 0.6 radians, about 0.05 s at two flaps a second, so the
    // wing bends as it beats.
    m.Fn(kLeftLowerArm, RZ, [=](float t) { return -15.0f * S(w * t - 0.6f); });
    m.Fn(kRightLowerArm, RZ, [=](float t) { return 15.0f * S(w * t - 0.6f); });
    // Roughly a quarter cycle ahead of the arms: the body is near its highest as the arms pass
    // level going up, and near its lowest as they pass level going down.
    m.Fn(kHips, PY, [=](float t) { return 0.04f * S(w * t + 1.5f); });
    m.Fn(
        kSpine, RX, [=](float) { return 10.0f; }, 4);
    return m.Done();
}

// Pecking (idle_1) and looking about (idle_2).
ClipPtr Peck(int id) {
    // Any id other than 1 falls through to idle_2.
    if (id == 1) {
        Maker m("idle_1", 1.2f, false);
        // Two pecks to 55 degrees, at 0.45 and 0.75, with only a partial lift to 45 between them.
        m.Keys(kSpine, RX,
               {{0.0f, 0.0f}, {0.3f, 45.0f}, {0.45f, 55.0f}, {0.6f, 45.0f}, {0.75f, 55.0f}, {1.2f, 0.0f}});
        m.Keys(kNeck, RX, {{0.0f, 0.0f}, {0.45f, 25.0f}, {0.6f, 10.0f}, {0.75f, 25.0f}, {1.2f, 0.0f}});
        m.Keys(kLeftUpperArm, RX, {{0.0f, 0.0f}, {0.4f, 30.0f}, {1.2f, 0.0f}});
        m.Keys(kRightUpperArm, RX, {{0.0f, 0.0f}, {0.4f, 30.0f}, {1.2f, 0.0f}});
        // Sets the upper arms' Z angle and the elbows, so it does not touch the X swing keyed just
        // above.
        Relaxed(m);
        return m.Done();
    }
    Maker m("idle_2", 1.6f, false);
    m.Keys(kHead, RY,
           {{0.0f, 0.0f}, {0.3f, 50.0f}, {0.7f, 50.0f}, {1.0f, -45.0f}, {1.3f, -45.0f}, {1.6f, 0.0f}});
    m.Keys(kNeck, RY, {{0.0f, 0.0f}, {0.3f, 15.0f}, {1.0f, -15.0f}, {1.6f, 0.0f}});
    m.Keys(kHead, RX, {{0.0f, 0.0f}, {0.3f, -10.0f}, {1.3f, -10.0f}, {1.6f, 0.0f}});
    Relaxed(m);
    return m.Done();
}

// Electrocuted: stiff, arms thrown out, the whole body jittering (harmonics of the loop so it loops).
ClipPtr Electric() {
    const float L = 0.4f, w = kTau / L;
    Maker m("electric", L, true);
    // The weights add up to 1, so the result stays within amp. Three and seven are whole cycles,
    // so the loop closes for any ph, and a different ph per bone keeps the limbs out of step. The
    // captures are by value because the returned function outlives this call.
    auto jitter = [=](float amp, float ph) {
        return
            [=](float t) { return amp * (0.6f * S(3.0f * w * t + ph) + 0.4f * S(7.0f * w * t + 2.0f * ph)); };
    };
    m.Fn(
        kLeftUpperArm, RZ, [=](float t) { return -70.0f + jitter(12.0f, 0.3f)(t); }, 40);
    m.Fn(
        kRightUpperArm, RZ, [=](float t) { return 70.0f + jitter(12.0f, 1.1f)(t); }, 40);
    m.Fn(
        kLeftLowerArm, RX, [=](float t) { return -40.0f + jitter(15.0f, 2.0f)(t); }, 40);
    m.Fn(
        kRightLowerArm, RX, [=](float t) { return -40.0f + jitter(15.0f, 0.7f)(t); }, 40);
    m.Fn(
        kSpine, RX, [=](float t) { return -8.0f + jitter(5.0f, 1.7f)(t); }, 40);
    // Forty intervals give the seven-cycle part nearly six keys a cycle; the default for 0.4 s
    // would be six intervals for the whole clip.
    m.Fn(kChest, RZ, jitter(6.0f, 0.2f), 40);
    m.Fn(
        kHead, RX, [=](float t) { return -20.0f + jitter(10.0f, 2.5f)(t); }, 40);
    m.Fn(kHead, RZ, jitter(8.0f, 1.3f), 40);
    m.Fn(
        kLeftUpperLeg, RZ, [=](float t) { return -6.0f + jitter(4.0f, 0.9f)(t); }, 40);
    m.Fn(
        kRightUpperLeg, RZ, [=](float t) { return 6.0f + jitter(4.0f, 1.9f)(t); }, 40);
    m.Fn(
        kHips, PY, [=](float t) { return 0.015f * jitter(1.0f, 0.5f)(t); }, 40);
    return m.Done();
}

// Idle emotions of the gunner (full-body gestures).
ClipPtr Emotion(const std::string& kind) {
    // A kind other than "wave" or "cheer" falls through to the shrug, so a misspelt name gives
    // emotion_shrug and no error.
    if (kind == "wave") {
        Maker m("emotion_wave", 2.0f, false);
        m.Keys(kRightUpperArm, RZ, {{0.0f, 8.0f}, {0.35f, 150.0f}, {1.6f, 150.0f}, {2.0f, 8.0f}});
        // Subtracting 0.35 starts the wave from zero once the arm is up. Twelve radians a second
        // over 1.25 s makes about 2.4 waves, with some ten keys to each.
        m.Fn(
            kRightLowerArm, RZ,
            [](float t) { return (t > 0.35f && t < 1.6f) ? 25.0f * S(12.0f * (t - 0.35f)) : 0.0f; }, 40);
        m.Keys(kRightLowerArm, RX, {{0.0f, -12.0f}, {0.35f, -30.0f}, {1.6f, -30.0f}, {2.0f, -12.0f}});
        m.Keys(kHead, RZ, {{0.0f, 0.0f}, {0.4f, -8.0f}, {1.6f, -8.0f}, {2.0f, 0.0f}});
        m.Const(kLeftUpperArm, RZ, -8.0f);
        m.Keys(kHips, RZ, {{0.0f, 0.0f}, {0.4f, 3.0f}, {1.6f, 3.0f}, {2.0f, 0.0f}});
        return m.Done();
    }
    if (kind == "cheer") {
        Maker m("emotion_cheer", 1.6f, false);
        // Two punches, at 0.3 and 0.7; the elbow folds to -90 each time the upper arm drops back
        // to -140.
        m.Keys(
            kRightUpperArm, RX,
            {{0.0f, 0.0f}, {0.3f, -160.0f}, {0.5f, -140.0f}, {0.7f, -165.0f}, {0.9f, -140.0f}, {1.6f, 0.0f}});
        m.Keys(
            kRightLowerArm, RX,
            {{0.0f, -12.0f}, {0.3f, -60.0f}, {0.5f, -90.0f}, {0.7f, -50.0f}, {0.9f, -90.0f}, {1.6f, -12.0f}});
        m.Keys(kLeftUpperArm, RZ, {{0.0f, -8.0f}, {0.4f, -25.0f}, {1.6f, -8.0f}});
        m.Keys(kChest, RX, {{0.0f, 0.0f}, {0.3f, -8.0f}, {1.0f, -8.0f}, {1.6f, 0.0f}});
        m.Keys(kHips, PY, {{0.0f, 0.0f}, {0.25f, -0.06f}, {0.4f, 0.03f}, {0.6f, 0.0f}, {1.6f, 0.0f}});
        m.Keys(kHead, RX, {{0.0f, 0.0f}, {0.4f, -15.0f}, {1.2f, -10.0f}, {1.6f, 0.0f}});
        return m.Done();
    }
    Maker m("emotion_shrug", 1.3f, false);
    for (int side = 0; side < 2; ++side) {
        const float o = side == 0 ? -1.0f : 1.0f;
        // The one clip that keys the shoulder bones. Shoulders, arms and head share the hold from
        // 0.35 to 0.9, so the shrug rises and falls as one gesture.
        m.Keys(side == 0 ? kLeftShoulder : kRightShoulder, RZ,
               {{0.0f, 0.0f}, {0.35f, o * 15.0f}, {0.9f, o * 15.0f}, {1.3f, 0.0f}});
        m.Keys(side == 0 ? kLeftUpperArm : kRightUpperArm, RZ,
               {{0.0f, o * 8.0f}, {0.35f, o * 30.0f}, {0.9f, o * 30.0f}, {1.3f, o * 8.0f}});
        m.Keys(side == 0 ? kLeftLowerArm : kRightLowerArm, RX,
               {{0.0f, -12.0f}, {0.35f, -90.0f}, {0.9f, -90.0f}, {1.3f, -12.0f}});
        m.Keys(side == 0 ? kLeftLowerArm : kRightLowerArm, RY,
               {{0.0f, 0.0f}, {0.35f, -o * 40.0f}, {0.9f, -o * 40.0f}, {1.3f, 0.0f}});
    }
    m.Keys(kHead, RZ, {{0.0f, 0.0f}, {0.35f, 12.0f}, {0.9f, 12.0f}, {1.3f, 0.0f}});
    return m.Done();
}

// Facial emotions as head and shoulder gestures (the face material change shows the expression itself).
ClipPtr Face(const std::string& kind) {
    // As in Emotion, an unmatched kind gets the last clip, here face_angry.
    if (kind == "happy") {
        Maker m("face_happy", 1.0f, false);
        m.Keys(kHead, RX, {{0.0f, 0.0f}, {0.2f, 12.0f}, {0.4f, -4.0f}, {0.6f, 10.0f}, {1.0f, 0.0f}});
        m.Keys(kHead, RZ, {{0.0f, 0.0f}, {0.5f, 6.0f}, {1.0f, 0.0f}});
        Relaxed(m);
        return m.Done();
    }
    if (kind == "fear") {
        Maker m("face_fear", 1.2f, false);
        m.Keys(kHead, RX, {{0.0f, 0.0f}, {0.15f, -15.0f}, {0.9f, -12.0f}, {1.2f, 0.0f}});
        m.Keys(kChest, RX, {{0.0f, 0.0f}, {0.15f, -8.0f}, {0.9f, -6.0f}, {1.2f, 0.0f}});
        for (int side = 0; side < 2; ++side) {
            const float o = side == 0 ? -1.0f : 1.0f;
            m.Keys(side == 0 ? kLeftUpperArm : kRightUpperArm, RX,
                   {{0.0f, 0.0f}, {0.15f, -60.0f}, {0.9f, -55.0f}, {1.2f, 0.0f}});
            // Unlike the other two arm curves this one has no key at 0.9, so the arms begin to
            // open again right after 0.15.
            m.Keys(side == 0 ? kLeftUpperArm : kRightUpperArm, RZ,
                   {{0.0f, o * 8.0f}, {0.15f, -o * 10.0f}, {1.2f, o * 8.0f}});
            m.Keys(side == 0 ? kLeftLowerArm : kRightLowerArm, RX,
                   {{0.0f, -12.0f}, {0.15f, -110.0f}, {0.9f, -110.0f}, {1.2f, -12.0f}});
        }
        return m.Done();
    }
    Maker m("face_angry", 1.2f, false);
    m.Keys(kHead, RX, {{0.0f, 0.0f}, {0.2f, 10.0f}, {1.0f, 10.0f}, {1.2f, 0.0f}});
    m.Keys(kRightUpperArm, RX, {{0.0f, 0.0f}, {0.25f, -100.0f}, {0.9f, -100.0f}, {1.2f, 0.0f}});
    // The elbow ramps from -12 to -100 in the first 0.25, shakes about -100, then ramps back over
    // the last 0.3. The clamp covers the slope samples Fn takes just outside the clip, and the
    // exact time 0.25, where the second ratio is 3.17 and must count as 1.
    m.Fn(
        kRightLowerArm, RX,
        [](float t) {
            return t > 0.25f && t < 0.9f
                       ? -100.0f + 20.0f * S(20.0f * t)
                       : -12.0f - 88.0f * std::clamp(t < 0.25f ? t / 0.25f : (1.2f - t) / 0.3f, 0.0f, 1.0f);
        },
        36);
    m.Keys(kChest, RX, {{0.0f, 0.0f}, {0.2f, 6.0f}, {1.0f, 6.0f}, {1.2f, 0.0f}});
    m.Const(kLeftUpperArm, RZ, -10.0f);
    return m.Done();
}

// Falling down dead, backwards (ends lying face up) or forwards (face down).
ClipPtr Death(bool back) {
    Maker m(back ? "death_back" : "death_front", 1.1f, false);
    const float tilt = back ? -90.0f : 90.0f;
    m.Keys(kHips, PY, {{0.0f, 0.0f}, {0.25f, -0.15f}, {0.8f, -0.82f}, {0.9f, -0.8f}, {1.1f, -0.83f}});
    // The figure faces +Z, so the pelvis slides towards negative Z in a backward fall and positive
    // Z in a forward one.
    m.Keys(kHips, PZ, {{0.0f, 0.0f}, {0.8f, back ? -0.3f : 0.3f}, {1.1f, back ? -0.32f : 0.32f}});
    // Tips past level to 91.8 degrees, rebounds to 85.5 and settles at 90. Working in fractions of
    // tilt gives both directions the same bounce.
    m.Keys(kHips, RX,
           {{0.0f, 0.0f}, {0.3f, tilt * 0.15f}, {0.8f, tilt * 1.02f}, {0.95f, tilt * 0.95f}, {1.1f, tilt}});
    for (const char* ul : {kLeftUpperLeg, kRightUpperLeg})
        m.Keys(ul, RX, {{0.0f, 0.0f}, {0.3f, -35.0f}, {0.8f, -10.0f}, {1.1f, 0.0f}});
    for (const char* ll : {kLeftLowerLeg, kRightLowerLeg})
        m.Keys(ll, RX, {{0.0f, 0.0f}, {0.3f, 50.0f}, {0.8f, 15.0f}, {1.1f, 8.0f}});
    m.Keys(kLeftUpperArm, RZ, {{0.0f, -8.0f}, {0.4f, -70.0f}, {1.1f, -80.0f}});
    m.Keys(kRightUpperArm, RZ, {{0.0f, 8.0f}, {0.4f, 60.0f}, {1.1f, 75.0f}});
    m.Keys(kLeftLowerArm, RX, {{0.0f, -12.0f}, {0.4f, -50.0f}, {1.1f, -20.0f}});
    m.Keys(kRightLowerArm, RX, {{0.0f, -12.0f}, {0.4f, -40.0f}, {1.1f, -25.0f}});
    m.Keys(kSpine, RX, {{0.0f, 0.0f}, {0.3f, back ? 20.0f : -10.0f}, {1.1f, 0.0f}});
    m.Keys(kHead, RX,
           {{0.0f, 0.0f},
            {0.5f, back ? 25.0f : -25.0f},
            {0.85f, back ? -10.0f : 10.0f},
            {1.1f, back ? -5.0f : 15.0f}});
    m.Keys(kHead, RY, {{0.0f, 0.0f}, {1.1f, back ? 20.0f : -25.0f}});
    return m.Done();
}

// Getting up from lying on the back (face up: sit up, tuck the legs, push up) or front (face down: push up on
// the arms, kneel, rise).
ClipPtr StandUp(bool faceUp) {
    // The first keys for hips, spine, legs and head pitch repeat where the matching Death clip
    // ends: height -0.83, slide 0.32, tilt 90, knees 8, head -5 or 15. Change them in both places,
    // or the body jumps when it starts to rise.
    const float L = 2.2f;
    Maker m(faceUp ? "stand_up_face_up" : "stand_up_face_down", L, false);
    if (faceUp) {
        m.Keys(kHips, PY, {{0.0f, -0.83f}, {0.6f, -0.75f}, {1.2f, -0.5f}, {1.7f, -0.25f}, {L, 0.0f}});
        m.Keys(kHips, PZ, {{0.0f, -0.32f}, {1.2f, -0.15f}, {L, 0.0f}});
        m.Keys(kHips, RX, {{0.0f, -90.0f}, {0.6f, -20.0f}, {1.2f, 10.0f}, {1.7f, 20.0f}, {L, 0.0f}});
        m.Keys(kSpine, RX, {{0.0f, 0.0f}, {0.6f, 30.0f}, {1.2f, 30.0f}, {1.7f, 20.0f}, {L, 0.0f}});
        for (const char* ul : {kLeftUpperLeg, kRightUpperLeg})
            m.Keys(ul, RX, {{0.0f, 0.0f}, {0.6f, -40.0f}, {1.2f, -110.0f}, {1.7f, -70.0f}, {L, 0.0f}});
        for (const char* ll : {kLeftLowerLeg, kRightLowerLeg})
            m.Keys(ll, RX, {{0.0f, 8.0f}, {0.6f, 60.0f}, {1.2f, 130.0f}, {1.7f, 80.0f}, {L, 0.0f}});
        m.Keys(kLeftUpperArm, RX, {{0.0f, 0.0f}, {0.6f, 30.0f}, {1.2f, -60.0f}, {1.7f, -30.0f}, {L, 0.0f}});
        m.Keys(kRightUpperArm, RX, {{0.0f, 0.0f}, {0.6f, 30.0f}, {1.2f, -60.0f}, {1.7f, -30.0f}, {L, 0.0f}});
        // Picks up the uneven arm angles that the backward fall ends on, -80 and 75.
        m.Keys(kLeftUpperArm, RZ, {{0.0f, -80.0f}, {0.6f, -30.0f}, {L, -8.0f}});
        m.Keys(kRightUpperArm, RZ, {{0.0f, 75.0f}, {0.6f, 30.0f}, {L, 8.0f}});
    } else {
        m.Keys(kHips, PY, {{0.0f, -0.83f}, {0.6f, -0.7f}, {1.2f, -0.45f}, {1.7f, -0.2f}, {L, 0.0f}});
        m.Keys(kHips, PZ, {{0.0f, 0.32f}, {1.2f, 0.1f}, {L, 0.0f}});
        m.Keys(kHips, RX, {{0.0f, 90.0f}, {0.6f, 60.0f}, {1.2f, 10.0f}, {1.7f, 5.0f}, {L, 0.0f}});
        m.Keys(kSpine, RX, {{0.0f, 0.0f}, {0.6f, -15.0f}, {1.2f, 30.0f}, {1.7f, 15.0f}, {L, 0.0f}});
        for (const char* ul : {kLeftUpperLeg, kRightUpperLeg})
            m.Keys(ul, RX, {{0.0f, 0.0f}, {0.6f, -30.0f}, {1.2f, -100.0f}, {1.7f, -50.0f}, {L, 0.0f}});
        for (const char* ll : {kLeftLowerLeg, kRightLowerLeg})
            m.Keys(ll, RX, {{0.0f, 8.0f}, {0.6f, 90.0f}, {1.2f, 120.0f}, {1.7f, 60.0f}, {L, 0.0f}});
        // Unlike the legs, the arms do not continue the forward fall's last pose: they begin
        // reaching up past the head, ready to push.
        m.Keys(kLeftUpperArm, RX,
               {{0.0f, -150.0f}, {0.4f, -80.0f}, {1.0f, -50.0f}, {1.7f, -10.0f}, {L, 0.0f}});
        m.Keys(kRightUpperArm, RX,
               {{0.0f, -150.0f}, {0.4f, -80.0f}, {1.0f, -50.0f}, {1.7f, -10.0f}, {L, 0.0f}});
        m.Keys(kLeftLowerArm, RX, {{0.0f, -20.0f}, {0.4f, -5.0f}, {1.0f, -10.0f}, {L, -12.0f}});
        m.Keys(kRightLowerArm, RX, {{0.0f, -20.0f}, {0.4f, -5.0f}, {1.0f, -10.0f}, {L, -12.0f}});
        m.Const(kLeftUpperArm, RZ, -8.0f).Const(kRightUpperArm, RZ, 8.0f);
    }
    m.Keys(kHead, RX, {{0.0f, faceUp ? -5.0f : 15.0f}, {1.2f, 10.0f}, {L, 0.0f}});
    return m.Done();
}

}  // namespace

ClipLibrary HumanoidClips::Library() {
    // Every call builds all the clips afresh, so a caller that needs them repeatedly does better
    // to keep the result.
    ClipLibrary lib;
    lib.Add(Idle());
    // The first number is a full cycle of two steps, so walking takes 0.55 a step and running
    // 0.33.
    lib.Add(Gait("walk", 1.1f, 22.0f, 40.0f, 18.0f, -18.0f, 3.0f, 0.012f));
    lib.Add(Gait("run", 0.66f, 38.0f, 95.0f, 40.0f, -75.0f, 12.0f, 0.035f));
    lib.Add(Jump());
    lib.Add(Attack(2));
    lib.Add(Attack(3));
    lib.Add(ShootIdle());
    lib.Add(AimEnter(1));
    lib.Add(AimEnter(2));
    lib.Add(EnemyShoot());
    lib.Add(Sit(1));
    lib.Add(Sit(2));
    lib.Add(Save());
    lib.Add(Get());
    lib.Add(Up());
    lib.Add(ComeDown());
    lib.Add(Fly());
    lib.Add(Peck(1));
    lib.Add(Peck(2));
    lib.Add(Electric());
    lib.Add(Emotion("wave"));
    lib.Add(Emotion("cheer"));
    lib.Add(Emotion("shrug"));
    lib.Add(Face("happy"));
    lib.Add(Face("fear"));
    lib.Add(Face("angry"));
    lib.Add(Death(true));
    lib.Add(Death(false));
    lib.Add(StandUp(true));
    lib.Add(StandUp(false));
    return lib;
}

std::vector<std::string> HumanoidClips::Names() {
    std::vector<std::string> out;
    // Builds the whole library just to read the names, and lists the generated clips alone, not
    // those loaded from the assets folder.
    const ClipLibrary lib = Library();
    for (const auto& c : lib.clips()) out.push_back(c->name);
    return out;
}

std::string HumanoidClips::AssetsFolder() {
    // The root comes from a macro, so the folder is fixed at compile time.
    return std::string(SLOWSHOT_ASSETS_DIR) + "/anim";
}

ClipLibrary HumanoidClips::LibraryWithAssets() {
    ClipLibrary lib = Library();
    // Generated clips are already in place when the files are read, so a file that reuses a
    // built-in name arrives second.
    lib.LoadDirectory(AssetsFolder() + "/clips");
    return lib;
}

int HumanoidClips::SaveAll(const std::string& folder) {
    std::error_code ec;
    // The error code keeps a failure from throwing; an unusable folder then shows up when the
    // first file cannot be opened.
    std::filesystem::create_directories(folder, ec);
    int n = 0;
    const ClipLibrary lib = Library();
    for (const auto& clip : lib.clips()) {
        // The clip's name becomes the file name, so it must be valid as one, and an existing file
        // of that name is overwritten.
        std::ofstream out(folder + "/" + clip->name + ".json");
        if (!out) {
            log::Error("Humanoid clips: cannot write into {}; clips not saved", folder);
            // Stops at the first file that cannot be opened and returns how many were written
            // before it; those stay on disk. A result below the size of Names() means an
            // incomplete export.
            return n;
        }
        out << clip->ToJson().dump(1) << "\n";
        ++n;
    }
    return n;
}

ControllerPtr HumanoidClips::LoadController(const std::string& name, const ClipLibrary& clips) {
    // name is the bare file name, without folder or extension; the clips are passed along for the
    // controller to draw on.
    return AnimatorController::LoadFromFile(AssetsFolder() + "/controllers/" + name + ".json", clips);
}
