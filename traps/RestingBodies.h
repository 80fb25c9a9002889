#pragma once
// Bodies resting on a machine part that starts to move. A body at rest may be asleep (Bullet's own
// deactivation, or a ragdoll that put its bones to sleep once it lay still), and a sleeping body stays where
// it is until something wakes it. Bullet wakes what is in contact with a support when the support joins the
// simulation as a moving body, but only through contact pairs it already keeps; WakeBodiesOn makes it
// explicit and wider: it wakes every dynamic body whose shapes touch or lie just above the shapes of
// `support` (a thin margin around their bounds), and for a ragdoll bone the whole ragdoll, so that they fall
// with it. Main thread only.

namespace eng {
class Rigidbody;
}

namespace traps {

// Metres around the support's bounds that still count as resting on it.
inline constexpr float kRestingMargin = 0.15f;

// Returns how many bodies were woken (the support itself is never counted).
int WakeBodiesOn(eng::Rigidbody& support);

}  // namespace traps
