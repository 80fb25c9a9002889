#pragma once
// The drawn aiming hint: while the gunner stands ready for a shot (engaged, no shot on its way), the level's
// DrawManager takes the held finger's path; when the finger lifts (which also fires), the stroke stays on
// screen in `hintLine` through the wind-up and while the bullet flies, showing where the player meant to
// steer it, and goes when the bullet's flight ends (or kShotGraceSeconds after a release that fired
// nothing). Drawing is off during the wind-up and the flight, so it never takes the steering gesture. A level
// switches the hint on by carrying this component; the class-wide `hintsOn` (the --no-path-hint option) turns
// it off everywhere. Main thread only.
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

class CurvedLineRenderer;
class DrawManager;

class PathHint : public eng::Component {
public:
    // Unscaled seconds a finished stroke waits for its shot to start (the wind-up) before it is cleared.
    static constexpr double kShotGraceSeconds = 1.0;

    eng::WeakRef<DrawManager> drawManager;
    eng::WeakRef<CurvedLineRenderer> hintLine;

    static inline bool hintsOn = true;

    // Whether a finished stroke is on screen now.
    bool showing() const { return showing_; }

    void Start() override;
    void Update() override;

    // Shows `points` as the hint (the completed stroke's handler).
    void ShowPath(const std::vector<eng::Vec3>& points);
    void ClearPath();

private:
    DrawManager* manager() const;
    bool subscribed_ = false;
    bool showing_ = false;
    bool sawShot_ = false;
    double shownAt_ = 0.0;
};
