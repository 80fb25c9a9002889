#pragma once
// A plain Bullet world built from a list of boxes and spheres, with none of the engine around it: the
// baseline the benchmarks measure PhysicsWorld's overhead against (same broadphase, solver and settings,
// triggers as no-response objects, one stepSimulation per step). Not for game code. Main thread only.
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/PhysicsSettings.h"

namespace eng {

struct BaselineBody {
    enum class Shape { Box, Sphere };
    Shape shape = Shape::Box;
    Vec3 size{1.0f};  // box: full size; sphere: size.x is the radius
    Vec3 position{0.0f};
    bool dynamic = false;
    bool trigger = false;
    bool gravity = true;
    Vec3 velocity{0.0f};
    float friction = 0.6f;
    float bounciness = 0.0f;
    float mass = 1.0f;
    int layer = 0;
};

class BulletBaseline {
public:
    BulletBaseline(const std::vector<BaselineBody>& bodies, const PhysicsSettings& settings);
    ~BulletBaseline();
    BulletBaseline(const BulletBaseline&) = delete;
    BulletBaseline& operator=(const BulletBaseline&) = delete;

    void Step(float step);
    int objectCount() const;
    // Manifolds with at least one point after the last step.
    int touchingManifolds() const;
    Vec3 PositionOf(int index) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
