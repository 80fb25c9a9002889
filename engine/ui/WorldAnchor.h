#pragma once
// Keeps a canvas element over a point of the 3D world: a marker, a label or an icon that follows a scene
// object on screen while the element itself stays in its screen-space canvas (its size in canvas units, so it
// scales with the screen like the rest of the interface, and it faces the viewer).
//
// The point is either fixed in the world (Pin) or carried by a target transform (Follow): then it is kept in
// the target's own space, so it moves, turns and scales with the target as a child object of it would. Until
// one of the two is called (or after Release) the element is placed by its rectangle as usual.
//
// On every layout pass (the UiSystem's, after LateUpdate and the tweens, so the camera has its pose for the
// frame) the point is projected through the camera (the main camera unless `camera` is set) and the element's
// pivot is put on it; anchoredPosition is then an offset from that point in canvas units (a float-up
// animation still works) and the anchors only size the element. With a worldHeight the element is also
// scaled about the point to that height at the point's distance, within sizeLimits. The element and its
// children are left out of layout, drawing and hit tests while the point is behind the camera or nearer than
// its near plane, while the target is destroyed (or being destroyed) or inactive in the hierarchy, or while
// there is no camera; they show again as soon as the point can be seen. Main thread only.
#include <optional>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace eng {

class Camera;
class Transform;

class WorldAnchor : public Component {
public:
    // The camera the point is seen through; none: Camera::main() at each layout.
    WeakRef<Camera> camera;
    // When above 0, the element is drawn as tall as this many world units at the point (as a sign standing
    // there would be), so it keeps its place and share next to what it marks as the camera comes and goes.
    // The scale this takes stays within sizeLimits times the element's own canvas size: readable far away,
    // never flooding the view close up. 0: the element keeps its canvas size.
    float worldHeight = 0.0f;
    Vec2 sizeLimits{0.5f, 2.0f};

    // Follows `target` (null: pins the point) keeping `worldPoint` where it is relative to the target now.
    void Follow(Transform* target, const Vec3& worldPoint);
    // A fixed world point.
    void Pin(const Vec3& worldPoint);
    // No point: the rectangle places the element again.
    void Release();
    bool anchored() const { return mode_ != Mode::None; }

    // The anchored world point now; none when not anchored or the followed target is gone.
    std::optional<Vec3> worldPoint() const;
    Transform* target() const { return target_.get(); }

    struct Projection {
        Vec2 screen;          // UI pixels, top-left origin, y down
        float pixelsPerUnit;  // screen pixels one world unit upright at the point spans
    };
    // Where the point is on the UI screen for a screen of `screenPixels`, or none when it cannot be seen (see
    // the top of this file).
    std::optional<Projection> Project(Vec2 screenPixels) const;
    // The scale the element takes for a canvas height of `heightPixels` on screen (1 without worldHeight).
    float SizeFactor(const Projection& at, float heightPixels) const;
    // Whether the last layout pass that reached the element placed it on screen (false before the first).
    bool shown() const { return shown_; }

private:
    friend class UiSystem;
    enum class Mode { None, Pinned, Following };
    Mode mode_ = Mode::None;
    WeakRef<Transform> target_;
    Vec3 point_{0.0f};  // in the target's space when following, else in the world
    bool shown_ = false;
};

}  // namespace eng
