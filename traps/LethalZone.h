#pragma once
// LethalZone: a box of the world (centre, half extents, turned by a rotation) where a trap kills when it
// fires, with the layers of the characters it kills there. Every trap says where its zones lie
// (TrapBase::LethalZones): the crane the column under its load where the boom's turn takes it, the barrel
// rack the lane its barrels roll down, the tractor the track its blade drives along, the transformer its
// electrified volume; other machines the space of their lethal (KillOnInteract) parts and the column below
// them, where they fall. The zones are read from the trap's start pose, so a trap that already moved still
// answers where it kills when it fires from the start. An explosive's blast is the sphere of its radius and
// is read from the explosive itself. The autoplay bot and the level tests read the zones to know what a
// trap will kill and whether a hostage stands in its way.
//
// Main thread only; the queries use the physics world.
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/MeshData.h"
#include "engine/scene/Layers.h"

namespace eng {
class Collider;
class GameObject;
}  // namespace eng

struct LethalZone {
    eng::Vec3 center{0.0f};
    eng::Vec3 halfExtents{0.5f};
    eng::Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    eng::LayerMask victims;  // the layers of the characters it kills
    // Seconds of game time the zone stays deadly once the trap fires (0: only as the part passes), so that
    // a walker who reaches it within that time dies too.
    float lingers = 0.0f;

    // Whether `p` lies in the zone grown by `margin` on every side (shrunk when negative).
    bool Contains(const eng::Vec3& p, float margin = 0.0f) const;
    // The shapes on the victims' layers overlapping the zone grown by `margin` (never below 5 cm a side).
    std::vector<eng::Collider*> Overlap(float margin = 0.0f) const;
};

namespace traps {

// How deep below a falling lethal part (a load, a plank) its zone reaches (metres), and how far to its sides.
constexpr float kFallDepth = 12.0f;
constexpr float kFallSpread = 0.5f;

// The layers a falling or rolling part kills on: enemies and hostages alike.
eng::LayerMask StrikeVictims();
// The box a shape fills at its object's current pose (turned with a box collider, the world box around the
// others); works on inactive objects too.
LethalZone ShapeZone(const eng::Collider& shape, eng::LayerMask victims);
// The world box `box` and the column below it, kFallDepth deep and kFallSpread wider on each side, turned by
// `yaw` (a turn about the vertical).
LethalZone FallZone(const eng::Bounds& box, const eng::Quat& yaw = eng::Quat(1.0f, 0.0f, 0.0f, 0.0f));
// The world box around every shape of `object` (none: a half-metre box at its pivot).
eng::Bounds ShapesBounds(const eng::GameObject& object);
// The zones of the lethal parts under `object` that kill what they strike or enter (KillOnInteract in
// collision or trigger mode): each part's shapes and the column below them.
std::vector<LethalZone> KillPartZones(const eng::GameObject& object);
// Where a trap set off on `target` kills: the zones of its TrapBase, of its water tower, or else of the
// lethal parts under it.
std::vector<LethalZone> LethalZonesOf(const eng::GameObject& target);

}  // namespace traps
