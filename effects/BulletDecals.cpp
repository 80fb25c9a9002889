/*
 * Turns shot and death events into painted marks. Awake subscribes to three class-wide events: a
 * wall hit paints a hole at once, a character hit only stores who was hit, where and from which
 * way, and a death reads that stored shot to paint blood. Blood goes through PaintAlong, which
 * finds a surface with a ray, while holes find theirs in OnWallHit. Both end in PaintOn, which
 * places the projector, asks the DecalsManager to paint, and on success books the mark and raises
 * onAnyMark.
 */
#include "effects/BulletDecals.h"

#include <algorithm>
#include <cmath>

#include "characters/Character.h"
#include "effects/DecalsManager.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/RenderComponent.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Transform.h"
#include "shooting/ShellBase.h"

namespace {

// The surfaces that take marks.
eng::LayerMask SurfaceMask() {
    return eng::LayerMask::GetMask({"Wall", "Floor", "Default"});
}

// A round picture of `side` texels: `coverage(r, angle)` gives the alpha at distance r (0 centre .. 1 edge).
template <class F>
eng::ImagePtr Disc(const char* name, int side, F coverage) {
    auto img = std::make_shared<eng::Image>(side, side, eng::Color::Clear());
    img->name = name;
    const float half = static_cast<float>(side) * 0.5f;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Sampled at texel centres, so the picture is symmetric: with side 32, x = 0 gives
            // -0.96875 and x = 31 gives +0.96875. Corners lie beyond r = 1, so `coverage` must
            // cope with that; the clamp turns negative results into clear texels.
            const float dx = (static_cast<float>(x) + 0.5f - half) / half;
            const float dy = (static_cast<float>(y) + 0.5f - half) / half;
            const float a =
                std::clamp(coverage(std::sqrt(dx * dx + dy * dy), std::atan2(dy, dx)), 0.0f, 1.0f);
            if (a > 0.0f) img->SetPixel(x, y, {1.0f, 1.0f, 1.0f, a});
        }
    img->MarkChanged();
    return img;
}

eng::RenderComponent* RendererOf(eng::Collider& c) {
    if (auto* r = c.GetComponent<eng::RenderComponent>()) return r;
    return c.GetComponentInParent<eng::RenderComponent>();
}

}  // namespace

eng::Event<const BulletDecals::Mark&, eng::RenderComponent&> BulletDecals::onAnyMark;

eng::ImagePtr BulletDecals::HoleImage() {
    // The rim starts at 0.7 just outside the core and fades to 0 at r = 1; r = 0.725 gives 0.35.
    static const eng::ImagePtr hole = Disc("Bullet hole", 32, [](float r, float) {
        // A dark core with a soft scorched rim.
        return r < 0.45f ? 1.0f : (1.0f - r) / 0.55f * 0.7f;
    });
    return hole;
}

eng::ImagePtr BulletDecals::SplatImage() {
    static const eng::ImagePtr splat = Disc("Blood splat", 64, [](float r, float angle) {
        // A blob with a ragged edge and a few droplets out on the spikes.
        const float edge = 0.55f + 0.12f * std::sin(angle * 5.0f) + 0.08f * std::sin(angle * 11.0f + 1.3f);
        if (r < edge) return 1.0f;
        // The max drops the negative half of the sine, which the even power would otherwise turn
        // into seven more spikes. The power keeps them thin: a sine of 0.9 is already down to
        // about 0.28.
        const float spike = std::pow(std::max(0.0f, std::sin(angle * 7.0f + 0.4f)), 12.0f);
        return r < edge + 0.4f * spike ? 0.9f : 0.0f;
    });
    return splat;
}

void BulletDecals::Awake() {
    wallHit_ = ShellBase::onAnyWallHit.Subscribe(this, &BulletDecals::OnWallHit);
    // OnDead can paint the splat behind the body only if this event came before the death event of
    // the same character.
    shellHit_ = ShellBase::onAnyHit.Subscribe(this, &BulletDecals::OnShellHit);
    dead_ = Character::onAnyDead.Subscribe(this, &BulletDecals::OnDead);
}

bool BulletDecals::PaintOn(eng::RenderComponent& r, const eng::ImagePtr& image, const eng::Vec3& point,
                           const eng::Vec3& normal, const eng::Color& color, float halfSize, bool padding) {
    DecalsManager* manager = DecalsManager::instance.get();
    if (!manager) return false;
    const eng::Vec3 n = glm::length(normal) > 1e-4f ? glm::normalize(normal) : eng::kUp;
    const eng::Vec3 into = -n;
    // The up hint must not be parallel to the view direction, so floors and ceilings (within about
    // 18 degrees of vertical) use forward instead.
    const eng::Vec3 up = std::abs(into.y) > 0.95f ? eng::kForward : eng::kUp;
    // The projector box stands a little in front of the surface and reaches a little behind it, so a mark
    // covers only the surface it was meant for.
    const float depth = std::max(0.2f, halfSize);
    // A hole of half-width 0.09 gets the minimum depth 0.2, reaching 0.1 to each side of the
    // surface; a splat of 0.55 reaches 0.275.
    const eng::Vec3 from = point + n * (depth * 0.5f);
    if (!manager->RenderDecal(r, image, from, eng::LookRotation(into, up), color, {halfSize, halfSize}, depth,
                              padding, true, false))
        return false;
    // Blood is recognised by pointer: SplatImage hands out the same picture on each call, so a
    // copy of it would be booked as a hole.
    marks.push_back({point, halfSize, image == SplatImage()});
    // The listener gets a reference into `marks`, which a later push_back can leave dangling; copy
    // the mark to keep it.
    onAnyMark.Raise(marks.back(), r);
    return true;
}

bool BulletDecals::PaintAlong(const eng::Vec3& from, const eng::Vec3& direction, float reach,
                              const eng::ImagePtr& image, const eng::Color& color, float halfSize) {
    // Normalizing a zero vector would give NaN, and the stored shot direction starts out as zero.
    if (glm::length(direction) < 1e-4f) return false;
    const auto hit = eng::Physics::Raycast(from, glm::normalize(direction), reach, SurfaceMask(),
                                           eng::QueryTriggerInteraction::Ignore);
    if (!hit || !hit->collider) return false;
    eng::RenderComponent* r = RendererOf(*hit->collider);
    return r && PaintOn(*r, image, hit->point, hit->normal, color, halfSize, true);
}

void BulletDecals::OnWallHit(ShellBase& shell, eng::Collider& wall) {
    eng::RenderComponent* r = RendererOf(wall);
    if (!r) return;
    const eng::Vec3 dir = shell.bulletDirection();
    const eng::Vec3 at = shell.transform().position();
    // The ray starts a step back along the flight: the bullet is already touching or inside the wall.
    const auto hit =
        eng::Physics::Raycast(at - dir * 1.0f, dir, 3.0f, eng::LayerMask::Layer(wall.gameObject().layer()),
                              eng::QueryTriggerInteraction::Ignore);
    // The ray tests the wall's whole layer and may meet a neighbour first. Then the hole goes to
    // the bullet's own position, facing back along the flight.
    const bool onWall = hit && hit->collider == &wall;
    const eng::Vec3 point = onWall ? hit->point : at;
    const eng::Vec3 normal = onWall ? hit->normal : -dir;
    if (PaintOn(*r, HoleImage(), point, normal, holeColor, holeSize, false)) ++holesPainted;
}

void BulletDecals::OnShellHit(ShellBase& shell, eng::Component& hit) {
    auto* c = dynamic_cast<Character*>(&hit);
    if (!c) c = hit.GetComponentInParent<Character>();
    if (!c) return;
    lastShot_ = c;
    lastShotPoint_ = shell.transform().position();
    lastShotDirection_ = shell.bulletDirection();
}

void BulletDecals::OnDead(Character& c) {
    if (!Character::useBlood) return;
    const eng::Vec3 body = c.transform().position();
    // The ray starts half a unit above the body's position, so it does not begin level with the
    // floor, and reaches 2.5 units below that position.
    if (PaintAlong(body + eng::Vec3(0.0f, 0.5f, 0.0f), {0.0f, -1.0f, 0.0f}, 3.0f, SplatImage(), bloodColor,
                   splatSize))
        ++splatsPainted;
    // Only the latest hit is remembered: if another character was shot in between, this death gets
    // the floor splat alone.
    if (lastShot_.get() == &c && PaintAlong(lastShotPoint_, lastShotDirection_, splatReach, SplatImage(),
                                            bloodColor, splatSize * 0.7f))
        ++splatsPainted;
}
