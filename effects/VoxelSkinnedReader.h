#pragma once
// VoxelSkinnedReader: moves vertex voxels with the animated mesh they were made from.
//
// The animated pose is sampled every `refreshRate` real seconds (bullet time does not slow it): each voxel's
// target is the posed position of its mesh vertex (vertsIndex) in the renderer's space, which is the voxels'
// local space since they are its children. Between two samples every voxel glides from where it stood at the
// last sample to its target, weighted by InterpolationEase at the progress `syncTime` (0..1; -1 before the
// first sample), once per frame after the updates (late update).
//
// A sample poses only the vertices the voxels use, straight from the bones and weights, into buffers kept
// from one sample to the next (nothing is allocated per sample). The reader refuses to run, with one error,
// when the generator's vertex index list does not match its voxels (grid voxels have none) or when
// refreshRate is not above 0. Shot-away voxels (no object) are skipped. Main thread only.
#include <vector>

#include "engine/core/Curve.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace eng {
class SkinnedMeshRenderer;
}
class VoxelMeshGenerator;

class VoxelSkinnedReader : public eng::Component {
public:
    // ---- editor fields ----
    float refreshRate = 0.15f;
    eng::AnimationCurve InterpolationEase = eng::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
    eng::WeakRef<VoxelMeshGenerator> voxelMeshGenerator;
    eng::WeakRef<eng::SkinnedMeshRenderer> skin;

    // ---- state ----
    std::vector<eng::Vec3> vertices;  // posed positions of the voxels' vertices at the last sample, by voxel
    std::vector<eng::Mat4> skinMatrices;
    std::vector<eng::Vec3> voxelsInterpolationPosition;
    std::vector<eng::Vec3> voxelsPreviousPosition;
    float syncTime = -1.0f;
    int samples = 0;

    // Takes the generator's voxels and the renderer; false (one error, the reader stays idle) when they do
    // not fit together.
    bool Bind();
    bool bound() const { return bound_; }
    // One frame's sampling step with that frame's real time.
    void Advance(float unscaledDeltaTime);
    // Places the voxels between their previous and target positions.
    void Apply();
    void Sample();

    void Update() override;
    void LateUpdate() override;

private:
    bool bound_ = false;
    bool refused_ = false;
};
