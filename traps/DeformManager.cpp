/*
 * Turns pointer contact or a given point into dents. FixedUpdate filters the pointer and casts the
 * ray, OnHit hands the hit point and the editor settings to DentPlanesNear, and that static walk
 * does the denting for other callers too. OnHit writes lastPosition, and FixedUpdate measures the
 * next movement against it.
 */
#include "traps/DeformManager.h"

#include "core/Database.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/scene/Transform.h"
#include "shooting/UserInput.h"
#include "traps/PlaneDeformer.h"

const eng::AssetRef<eng::Template>* DeformManager::FillerTemplate() {
    Database* db = Database::instance.get();
    return db ? db->Prefab("deformFiller") : nullptr;
}

int DeformManager::DentPlanesNear(const eng::Vec3& point, float radius, float strength, eng::LayerMask mask,
                                  bool ontoPlane, const eng::World* world,
                                  eng::Event<PlaneDeformer&>* before) {
    const eng::AssetRef<eng::Template>* filler = FillerTemplate();
    int dented = 0;
    // Indexed: a dent may make a filler, and nothing here adds or removes planes.
    const auto& planes = PlaneDeformer::Live();
    for (size_t i = 0; i < planes.size(); ++i) {
        PlaneDeformer* plane = planes[i];
        if (world && &plane->world() != world) continue;
        if (!(plane->DistanceTo(point, mask) <= radius)) continue;
        const eng::Vec3 at = ontoPlane ? plane->FootOnPlane(point) : point;
        // Raise runs subscriber code, so the plane is checked through the weak reference
        // afterwards; one that is gone is neither dented nor counted.
        eng::WeakRef<PlaneDeformer> alive(plane);
        if (before) before->Raise(*plane);
        if (!alive) continue;
        plane->Deform(at, filler, radius, strength);
        ++dented;
    }
    return dented;
}

int DeformManager::OnHit(const eng::Vec3& point) {
    const int n =
        DentPlanesNear(point, deformRadius, deformStrenght, inputLayerMask, false, &world(), &onDeform);
    // Stored even when no plane was dented, so a still finger on a bare spot does not repeat the
    // search.
    if (eng::Input* in = eng::Input::Current()) {
        const eng::Vec2 p = in->pointerPosition();
        lastPosition = {p.x, p.y, 0.0f};
    }
    return n;
}

void DeformManager::FixedUpdate() {
    eng::Input* in = eng::Input::Current();
    const bool held = in && in->GetPointer();
    const bool newTouch = held && !wasHeld_;
    // Updated before the exits below, so a touch that starts over the interface has used up its
    // newTouch and must then move.
    wasHeld_ = held;
    if (!held) return;
    // With the last position at (100, 100), a pointer at (102, 102) is 2.83 pixels away and waits;
    // (103, 100) is exactly 3 away and goes on.
    const eng::Vec2 p = in->pointerPosition();
    // The cheap tests first: a finger held still asks nothing of the interface.
    if (!newTouch && glm::length(eng::Vec2(lastPosition) - p) < kMoveThreshold) return;
    if (UserInput::isTouchHoverUI()) return;
    eng::Camera* cam = UserInput::mainCameraSource ? UserInput::mainCameraSource() : nullptr;
    if (!cam) return;
    const eng::Ray ray = cam->ScreenPointToRay(p);
    if (auto hit = eng::Physics::Raycast(ray.origin, ray.direction, eng::Physics::kInfinity, inputLayerMask))
        OnHit(hit->point);
}
