#pragma once
// Bodies resting on a machine part that starts to move. Bullet puts bodies at rest to sleep, and a sleeping
// body stays where it is when its support turns dynamic and falls away under it: a ragdoll on a scaffold's
// deck would hang in the air. WakeBodiesOn wakes every dynamic body whose shapes touch or lie just above the
// shapes of `support` (a thin margin around their bounds), and for a ragdoll bone the whole ragdoll, so that
// they fall with it. Main thread only.

namespace eng {
class Rigidbody;
}

namespace traps {

// Metres around the support's bounds that still count as resting on it.
inline constexpr float kRestingMargin = 0.15f;

// Returns how many bodies were woken (the support itself is never counted).
int WakeBodiesOn(eng::Rigidbody& support);

}  // namespace traps
