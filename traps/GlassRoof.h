#pragma once
// GlassRoof: a roof with a glass pane in its middle that catches the bodies falling onto it and lets them
// drop through. Two trigger relays drive it:
// - the catch volume above the roof ("GlassRoof.OnTrigger"): a ragdoll bone inside it is pulled towards
//   `fallCenter` with an acceleration of magnetForce x (centre - bone), so a body that lands off-centre
//   slides to the pane;
// - the pane volume ("GlassRoof.OnGlassTrigger"): the first bone to touch it bursts the pane (glassFX,
//   "glass_break", the pane hidden); every bone in it is pulled down by magnetForceDown, and the whole body
//   it belongs to moves to the "OnlyWall" layer, which meets only walls and floors, so it no longer rests
//   on the roof and drops through.
// Only falling bones count (shapes on "Ragdoll" or "OnlyWall" whose bodies physics moves): living
// characters, and the kinematic body copies they carry, walk on the roof. A reset shows the pane
// again and puts every caught body's bones back on the layers they had when caught.
//
// Lifetime: a component of the level; caught bodies are held weakly. Main thread only.
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "levels/IPuzzle.h"

namespace eng {
class Collider;
class GameObject;
class ParticleSystem;
class Rigidbody;
class Transform;
}  // namespace eng
class Ragdoll;

class GlassRoof : public eng::Component, public IPuzzle {
public:
    // Editor data.
    eng::WeakRef<eng::Transform> fallCenter;
    eng::WeakRef<eng::Transform> fallBottom;  // where the bodies come down; informative
    float magnetForce = 4.0f;
    float magnetForceDown = 30.0f;
    eng::WeakRef<eng::GameObject> glass;
    eng::WeakRef<eng::ParticleSystem> glassFX;
    std::vector<eng::WeakRef<Ragdoll>> catchedRagdolls;

    void OnTrigger(eng::Collider& shape);
    void OnGlassTrigger(eng::Collider& shape);

    void ResetPuzzle() override;
    PuzzleArea* puzzleArea() const override;
    void SetPuzzleArea(PuzzleArea* area) override;

private:
    struct BoneLayer {
        eng::WeakRef<eng::Rigidbody> bone;
        int layer = 0;
    };
    bool FallingShape(const eng::Collider& shape) const;

    eng::WeakRef<PuzzleArea> puzzleArea_;
    std::vector<BoneLayer> boneLayers_;  // each caught bone and the layer it had
};
