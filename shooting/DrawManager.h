#pragma once
// The path the finger draws over the level: while a hold lasts, points are dropped where the touch ray meets
// the scene (lifted toward the camera by drawHeight), a smoothed line (drawedLine) is drawn through them, and
// the targets the path passes over are outlined. Lifting the finger hands the points out (onDrawCompleted)
// and clears the line.
//
// An offer (Draw) is taken only while drawEnabled, the stroke is shorter than drawMaxLenght, drawDelay of
// unscaled time has passed since the last point, the point is 0.15 or more from the last one (a finger
// resting still, under 0.05, also stops the drawing sound) and it lies at least one unit in front of the
// player. The first point of a stroke brings an anchor above the player. The outline sweep between the last
// point and the offer runs before the in-front test, as wide as the bullet of the player's gun; a target
// already outlined is left alone. Without a player, a gun, a bullet collider or a line nothing is swept.
// Clearing a line in any way also ends its stroke's length, so a full stroke never blocks the next one.
//
// One per level (a scene singleton). Main thread only.
#include <vector>

#include "core/Singleton.h"
#include "engine/assets/AssetRef.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/Object.h"
#include "shooting/CurvedLinePoint.h"
#include "shooting/CurvedLineRenderer.h"

namespace eng {
class Template;
}

class DrawManager : public Core::Singleton<DrawManager> {
public:
    static constexpr float kStillDistance = 0.05f;
    static constexpr float kMinStep = 0.15f;
    static constexpr float kMinForward = 1.0f;
    static constexpr int kDrawChannel = 0;

    float drawDelay = 0.02f;
    float drawHeight = 0.3f;
    float drawMaxLenght = 30.0f;
    eng::WeakRef<CurvedLineRenderer> drawedLine;
    // Template of a point object (a CurvedLinePoint on its root); empty: a bare object with the marker.
    eng::AssetRef<eng::Template> pointPrefab;
    bool drawEnabled = false;
    eng::Event<const std::vector<eng::Vec3>&> onDrawCompleted;

    float drawTime = -1e9f;
    float drawLenght = 0.0f;
    bool isDrawing = false;
    // The radius of the player's bullet, read from the live bullet whenever one flies (-1: none seen yet).
    float bulletRadius = -1.0f;

    void Draw(const eng::Vec3& position);
    CurvedLinePoint* DrawPoint(const eng::Vec3& position);
    void CommandLaunch();
    void ClearDraw();
    // The hold ray's handler: draws while held, launches on release.
    void OnHold(bool active, eng::RaycastHit hit);

    void Start() override;
    void Update() override;

private:
    void OutlineTargets(const eng::Vec3& p);
    void ReshapeWidth();
    void StopDrawSound();
    // The radius of the player's bullet (its live bullet's, or the one last seen); false without a gun.
    bool BulletRadius(float& radius) const;
    bool subscribed_ = false;
};
