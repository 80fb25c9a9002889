#pragma once
// BulletDecals: the marks a shot leaves in a level, painted through the DecalsManager.
//
// - A bullet hole where a live bullet ends on a wall or the floor (a collider without a hittable): the
//   surface under the end point is found with a short ray along the bullet's flight, and the hole is painted
//   there facing the surface.
// - Blood splats where a character dies: on the floor under the body and, when the body was shot, on the wall
//   or floor behind it along the bullet's flight (at most `splatReach` away). Splats follow the blood setting
//   (Character::useBlood); with blood off only the holes are painted.
//
// Both decals are small pictures made once per process from a fixed pattern (no randomness: a level paints
// the same marks every run). The component listens to class-wide events, so it sits once in the game scene
// next to the DecalsManager and paints nothing when there is none. Main thread only.
#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/render/Image.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace eng {
class Collider;
class RenderComponent;
}  // namespace eng
class Character;
class ShellBase;

class BulletDecals : public eng::Component {
public:
    // ---- editor fields ----
    float holeSize = 0.09f;   // half-width of a bullet hole, world units
    float splatSize = 0.55f;  // half-width of a blood splat
    float splatReach = 4.0f;  // how far behind a shot body a wall still gets blood
    eng::Color holeColor{0.05f, 0.045f, 0.04f, 1.0f};
    eng::Color bloodColor{0.52f, 0.03f, 0.05f, 1.0f};

    // ---- state ----
    int holesPainted = 0;
    int splatsPainted = 0;
    // Every mark painted, in order: where (world), how large (half-width), and whether it is blood.
    struct Mark {
        eng::Vec3 point{0.0f};
        float halfSize = 0.0f;
        bool blood = false;
    };
    std::vector<Mark> marks;

    // Class-wide: a mark was painted (or, without graphics, booked) on the surface's renderer.
    static eng::Event<const Mark&, eng::RenderComponent&> onAnyMark;

    // The decal pictures (made on first use).
    static eng::ImagePtr HoleImage();
    static eng::ImagePtr SplatImage();

    // Paints `image` onto the surface `r` at `point` with outward `normal`; false when `r` takes no decals.
    // Padding spreads the mark a texel each way across texture seams: worth it for large splats; a small
    // hole on a stretched box face would smear (its texels are far from square).
    bool PaintOn(eng::RenderComponent& r, const eng::ImagePtr& image, const eng::Vec3& point,
                 const eng::Vec3& normal, const eng::Color& color, float halfSize, bool padding);

    void Awake() override;

private:
    void OnWallHit(ShellBase& shell, eng::Collider& wall);
    void OnShellHit(ShellBase& shell, eng::Component& hit);
    void OnDead(Character& c);
    // Casts from `from` along `direction` against walls and floors, paints the first one hit.
    bool PaintAlong(const eng::Vec3& from, const eng::Vec3& direction, float reach,
                    const eng::ImagePtr& image, const eng::Color& color, float halfSize);

    eng::ScopedConnection wallHit_, shellHit_, dead_;
    // The last character a bullet hit, where and which way: its death gets the splat behind it.
    eng::WeakRef<Character> lastShot_;
    eng::Vec3 lastShotPoint_{0.0f};
    eng::Vec3 lastShotDirection_{0.0f};
};
