/*
 * Links the gunner's shooting state to the level's draw manager and to the line that shows the
 * last stroke. Start subscribes ShowPath to completed strokes. Update opens or closes drawing and
 * decides when the shown stroke goes: showing_ marks one on screen, and sawShot_ remembers that
 * its bullet has been seen in flight.
 */
#include "shooting/PathHint.h"
#include "engine/core/Time.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "shooting/CurvedLineRenderer.h"
#include "shooting/DrawManager.h"
#include "shooting/Gun.h"
#include "shooting/PlayerGunner.h"

namespace {

// Whether the gunner stands ready to be aimed: engaged, no shot winding up or flying.
bool ReadyToAim() {
    PlayerGunner* gunner = Player::GetInstance<PlayerGunner>();
    if (!gunner || !gunner->isPlayerEngaged || !gunner->enableShooting || gunner->isShooting) return false;
    Gun* gun = gunner->currentGun.get();
    return !gun || !gun->currentShell();
}

bool BulletFlies() {
    PlayerGunner* gunner = Player::GetInstance<PlayerGunner>();
    Gun* gun = gunner ? gunner->currentGun.get() : nullptr;
    return gun && gun->currentShell();
}

}  // namespace

DrawManager* PathHint::manager() const {
    if (DrawManager* m = drawManager.get()) return m;
    return DrawManager::instance;
}

void PathHint::Start() {
    if (subscribed_) return;
    if (DrawManager* m = manager()) {
        m->onDrawCompleted.Subscribe(lifetime(),
                                     [this](const std::vector<eng::Vec3>& points) { ShowPath(points); });
        subscribed_ = true;
    }
}

void PathHint::Update() {
    DrawManager* m = manager();
    if (!m) return;
    const bool ready = hintsOn && ReadyToAim();
    // drawEnabled still holds the previous update's value here, so this catches the change from
    // ready to not ready; assigning it first would hide that change.
    if (m->drawEnabled && !ready && !m->isDrawing) m->ClearDraw();
    m->drawEnabled = ready;
    if (!showing_) return;
    if (BulletFlies()) {
        sawShot_ = true;
        return;
    }
    // Once a bullet was seen, the first update without one clears the stroke. With no bullet, a
    // stroke shown at 10.0 goes after 11.0.
    if (sawShot_ || world().time().unscaledTime() > shownAt_ + kShotGraceSeconds) ClearPath();
}

void PathHint::ShowPath(const std::vector<eng::Vec3>& points) {
    CurvedLineRenderer* line = hintLine.get();
    // One point makes no line, so such a stroke leaves an earlier hint untouched.
    if (!line || points.size() < 2) return;
    line->ClearLine();
    for (const eng::Vec3& p : points) {
        eng::GameObject* g = world().CreateGameObject("Hint Point", &line->transform());
        g->transform().SetPosition(p);
        line->linePoints.emplace_back(g->AddComponent<CurvedLinePoint>());
    }
    line->CalculateLine();
    showing_ = true;
    sawShot_ = false;
    shownAt_ = world().time().unscaledTime();
}

void PathHint::ClearPath() {
    if (CurvedLineRenderer* line = hintLine.get()) line->ClearLine();
    showing_ = false;
    sawShot_ = false;
}
