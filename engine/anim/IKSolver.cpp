#include "engine/anim/IKSolver.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Transform.h"

namespace eng {

namespace {

float SafeAcos(float x) {
    return std::acos(std::clamp(x, -1.0f, 1.0f));
}

bool Normalize(Vec3& v) {
    const float l = glm::length(v);
    if (!(l > 1e-6f)) return false;
    v /= l;
    return true;
}

}  // namespace

void SolveTwoBoneIK(Transform& upper, Transform& mid, Transform& end, const Vec3& target, float weight,
                    const Vec3* hint) {
    weight = std::clamp(weight, 0.0f, 1.0f);
    if (weight <= 0.0f || !std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z))
        return;
    const Vec3 a = upper.position(), b = mid.position(), c = end.position();
    const Vec3 t = glm::mix(c, target, weight);
    const float lab = glm::length(b - a), lcb = glm::length(c - b);
    if (lab < 1e-5f || lcb < 1e-5f) return;
    const float eps = 1e-4f * (lab + lcb);
    const float lat = std::clamp(glm::length(t - a), eps, lab + lcb - eps);

    Vec3 ac = c - a, ab = b - a, ba = a - b, bc = c - b, at = t - a;
    if (!Normalize(ac) || !Normalize(ab) || !Normalize(ba) || !Normalize(bc)) return;
    const bool targetOnRoot = !Normalize(at);
    if (targetOnRoot) return;

    // The bend plane: the limb's current bend, else the hint, else any axis perpendicular to the limb.
    Vec3 axis0 = glm::cross(ac, ab);
    if (hint) {
        Vec3 h = *hint - a;
        Vec3 ax = glm::cross(ac, h);
        if (Normalize(ax)) axis0 = ax;
    }
    if (!Normalize(axis0)) {
        axis0 = glm::cross(ac, kRight);
        if (!Normalize(axis0)) axis0 = glm::cross(ac, kForward);
        if (!Normalize(axis0)) return;
    }
    const float acab0 = SafeAcos(glm::dot(ac, ab));
    const float babc0 = SafeAcos(glm::dot(ba, bc));
    const float acab1 = SafeAcos((lcb * lcb - lab * lab - lat * lat) / (-2.0f * lab * lat));
    const float babc1 = SafeAcos((lat * lat - lab * lab - lcb * lcb) / (-2.0f * lab * lcb));

    const Quat r0 = glm::angleAxis(acab1 - acab0, axis0);
    const Quat r1 = glm::angleAxis(babc1 - babc0, axis0);
    mid.SetRotation(glm::normalize(r1 * mid.rotation()));
    upper.SetRotation(glm::normalize(r0 * upper.rotation()));

    // Swing the (now correctly bent) limb from where its end points onto the target.
    Vec3 ac1 = end.position() - a;
    if (!Normalize(ac1)) return;
    const Quat r2 = FromToRotation(ac1, at);
    upper.SetRotation(glm::normalize(r2 * upper.rotation()));
}

void SolveLookAt(std::span<const LookAtBone> chain, const Transform& eye, const Vec3& target, float weight,
                 float clamp) {
    weight = std::clamp(weight, 0.0f, 1.0f);
    if (weight <= 0.0f) return;
    // The direction to end up looking along: towards the target, limited by the clamp from where the eye
    // looks now. Each bone then turns its share of what is still missing towards that one direction.
    Vec3 want = target - eye.position();
    Vec3 have = eye.forward();
    if (!Normalize(want) || !Normalize(have)) return;
    const float angle0 = Angle(have, want);
    if (angle0 < 1e-3f) return;
    const float maxAngle = 180.0f * (1.0f - std::clamp(clamp, 0.0f, 1.0f));
    Vec3 goal = want;
    if (angle0 > maxAngle) goal = glm::slerp(kIdentity, FromToRotation(have, want), maxAngle / angle0) * have;
    for (const LookAtBone& link : chain) {
        if (!link.bone || link.share <= 0.0f) continue;
        Vec3 now = eye.forward();
        if (!Normalize(now) || Angle(now, goal) < 1e-3f) return;
        const Quat part =
            glm::slerp(kIdentity, FromToRotation(now, goal), std::clamp(link.share * weight, 0.0f, 1.0f));
        link.bone->SetRotation(glm::normalize(part * link.bone->rotation()));
    }
}

}  // namespace eng
