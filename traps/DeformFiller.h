#pragma once
// DeformFiller: the piece laid into a dent of a deformable plane (PlaneDeformer). It is made of flat
// segments; the plane hides the segments that would stick out of its extent, that a blocking volume covers,
// or that a newer dent lies over, so that neighbouring dents join into one clean channel. `fillerBounds`, the
// shape of the whole piece, is optional: the plane keeps its own list of fillers and searches no shapes for
// them, so the shipped fillers carry none (a new shape per filler would make the physics world rebuild).
//
// Lifetime: a child of the plane's mesh node, made from the "deformFiller" template and reused by the plane
// once it holds its most fillers. Main thread only.
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace eng {
class Collider;
class Transform;
}  // namespace eng

class DeformFiller : public eng::Component {
public:
    // Editor data.
    eng::WeakRef<eng::Collider> fillerBounds;
    std::vector<eng::WeakRef<eng::Transform>> fillerSegments;

    // Shows every segment again (a reused filler starts whole).
    void ShowAllSegments();
    int visibleSegmentCount() const;
};
