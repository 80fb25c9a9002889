#pragma once
// DeformManager: the finger carves the deformable planes. Every physics step, while the pointer is held over
// no interface element, a ray from the main camera through the pointer (against `inputLayerMask`) finds the
// spot, and every deformable plane with a shape on the mask within `deformRadius` of it is dented there once
// (OnHit). The next dent needs the pointer to move `kMoveThreshold` pixels, or a new touch: a finger held
// still makes one dent. Steps only run on game time, so bullet time slows the carving and a paused game
// carves nothing.
//
// The filler template is the database's "deformFiller" (FillerTemplate; the planes dent without fillers when
// it is missing). `deformStarted` and `delay` are kept for the editor and read by nothing.
//
// Lifetime: a scene singleton of the level; main thread only.
#include "core/Singleton.h"
#include "engine/assets/AssetRef.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Layers.h"

namespace eng {
class Template;
}

class PlaneDeformer;

class DeformManager : public Core::Singleton<DeformManager> {
public:
    static constexpr float kMoveThreshold = 3.0f;  // pixels

    // Editor data.
    float deformRadius = 0.5f;     // world units
    float deformStrenght = 0.05f;  // world units per dent
    eng::LayerMask inputLayerMask;
    bool deformStarted = false;
    float delay = 0.0f;

    // State.
    eng::Vec3 lastPosition{-1e6f, -1e6f, 0.0f};  // screen pixels of the last dent

    // Raised once for every plane dented, before its dent.
    eng::Event<PlaneDeformer&> onDeform;

    // Dents every deformable plane near world `point`; returns how many were dented.
    int OnHit(const eng::Vec3& point);

    // The database's "deformFiller" template, or null.
    static const eng::AssetRef<eng::Template>* FillerTemplate();
    // Dents every live plane of this world with a shape on `mask` within `radius` of `point`, each once, at
    // `point` itself or (`ontoPlane`) at its foot on the plane along the push direction; `before` runs for
    // each plane before its dent. Returns how many planes were dented.
    static int DentPlanesNear(const eng::Vec3& point, float radius, float strength, eng::LayerMask mask,
                              bool ontoPlane, const eng::World* world, eng::Event<PlaneDeformer&>* before);

    void FixedUpdate() override;

private:
    bool wasHeld_ = false;
};
