#include "app/AutoplayBot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "characters/Enemy.h"
#include "characters/Hostage.h"
#include "core/Settings.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Graphic.h"
#include "levels/PuzzleArea.h"
#include "shooting/PlayerGunner.h"
#include "shooting/SmartBullet.h"
// The screens are being written alongside this bot: one whose implementation is not in the tree yet cannot
// be shown, so the bot is built without it (its class would not link). Each guard goes once its .cpp lands.
#if __has_include("ui/UIChest.cpp") && __has_include("ui/UIChestRoom.cpp")
#include "ui/UIChest.h"
#include "ui/UIChestRoom.h"
#define SLOWSHOT_BOT_CHESTS 1
#endif
#if __has_include("ui/UIFailed.cpp")
#include "ui/UIFailed.h"
#define SLOWSHOT_BOT_FAILED 1
#endif
#if __has_include("ui/UIFinish.cpp")
#include "ui/UIFinish.h"
#define SLOWSHOT_BOT_FINISH 1
#endif
#if __has_include("ui/UIGift.cpp")
#include "ui/UIGift.h"
#define SLOWSHOT_BOT_GIFT 1
#endif
#if __has_include("ui/UIGiveSkin.cpp")
#include "ui/UIGiveSkin.h"
#define SLOWSHOT_BOT_GIVESKIN 1
#endif
#if __has_include("ui/UIStart.cpp")
#include "ui/UIStart.h"
#define SLOWSHOT_BOT_START 1
#endif

namespace app {

namespace {

// Aim at the chest, not the feet.
constexpr float kTargetHeight = 1.1f;
// Share of the angle error corrected each frame.
constexpr float kSteerGain = 0.35f;

template <class T>
[[maybe_unused]] T* ShownScreen(eng::World& world) {
    for (T* s : world.FindObjectsOfType<T>())
        if (s->isShown()) return s;
    return nullptr;
}

[[maybe_unused]] eng::RectTransform* RectOf(eng::Component* c) {
    return c ? c->gameObject().GetComponent<eng::RectTransform>() : nullptr;
}

bool IsInside(const eng::GameObject* inner, const eng::GameObject* outer) {
    for (const eng::Transform* t = &inner->transform(); t; t = t->parent())
        if (&t->gameObject() == outer) return true;
    return false;
}

}  // namespace

AutoplayBot::AutoplayBot(eng::Engine& engine, eng::Input& input, Aim aim)
    : engine_(engine), input_(input), pointer_(input), aim_(aim) {}

AutoplayBot::~AutoplayBot() = default;

void AutoplayBot::Input() {
    const uint64_t now = engine_.time().frameCount();
    const uint64_t next = now + 1;

    if (SmartBullet* live = steered_.get(); live && live->dragControl) {
        Steer(*live, next);
        return;
    }
    for (SmartBullet* b : engine_.world().FindObjectsOfType<SmartBullet>())
        if (b->dragControl) {
            steered_ = b;
            Steer(*b, next);
            return;
        }
    if (held_) {
        // The bullet is gone: lift the finger.
        pointer_.At(next).Release();
        held_ = false;
        steered_ = nullptr;
        nextFireFrame_ = next + kPressInterval;
        return;
    }
    if (next >= nextPressFrame_ && PressScreens(next)) {
        nextPressFrame_ = next + kPressInterval;
        return;
    }
    Fire(next);
}

bool AutoplayBot::PressScreens([[maybe_unused]] uint64_t frame) {
    [[maybe_unused]] eng::World& w = engine_.world();
#ifdef SLOWSHOT_BOT_FINISH
    if (UIFinish* s = ShownScreen<UIFinish>(w)) return PressWidget(RectOf(s->doneButton.get()), frame);
#endif
#ifdef SLOWSHOT_BOT_FAILED
    if (UIFailed* s = ShownScreen<UIFailed>(w)) return PressWidget(RectOf(s->retryButton.get()), frame);
#endif
#ifdef SLOWSHOT_BOT_GIVESKIN
    if (UIGiveSkin* s = ShownScreen<UIGiveSkin>(w)) return PressWidget(RectOf(s->noThanks.get()), frame);
#endif
#ifdef SLOWSHOT_BOT_GIFT
    if (UIGift* s = ShownScreen<UIGift>(w)) return PressWidget(RectOf(s->noThanks.get()), frame);
#endif
#ifdef SLOWSHOT_BOT_CHESTS
    if (UIChestRoom* room = ShownScreen<UIChestRoom>(w)) {
        for (UIChest* c : w.FindObjectsOfType<UIChest>())
            if (!c->isDone && IsInside(&c->gameObject(), &room->gameObject()) && PressWidget(RectOf(c), frame))
                return true;
        return false;
    }
#endif
#ifdef SLOWSHOT_BOT_START
    if (UIStart* s = ShownScreen<UIStart>(w)) return PressWidget(s->playButton.get(), frame);
#endif
    return false;
}

bool AutoplayBot::PressWidget(eng::RectTransform* widget, uint64_t frame) {
    eng::UiSystem* ui = engine_.GetModule<eng::UiSystem>();
    if (!widget || !ui || !widget->gameObject().activeInHierarchy()) return false;
    if (auto* sel = widget->gameObject().GetComponent<eng::Selectable>(); sel && !sel->IsInteractable())
        return false;
    ui->Layout();
    const eng::ClipRectF r = widget->ScreenBounds();
    const eng::Vec2 topLeft{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    // Only what the player could touch: the hit test at that point must land on the widget.
    eng::Graphic* hit = ui->Raycast(topLeft);
    if (!hit || !IsInside(&hit->gameObject(), &widget->gameObject())) return false;
    const eng::Vec2 bottomLeft = input_.FromTopLeft(topLeft);
    pointer_.At(frame).Press(bottomLeft);
    pointer_.At(frame + 1).Release(bottomLeft);
    ++presses_;
    return true;
}

void AutoplayBot::Fire(uint64_t frame) {
    auto* gunner = dynamic_cast<PlayerGunner*>(Player::instance);
    if (!gunner || frame < nextFireFrame_) return;
    PuzzleArea* area = gunner->currentArea.get();
    if (!area || !area->areaEnabled() || area->turnIsRunning() || area->settling() || area->areaFinished())
        return;
    if (!gunner->enableShooting || gunner->isShooting || gunner->bulletsCount() <= 0) return;
    // A tap in the middle of the view, away from the interface: the release fires.
    const eng::Vec2 size = input_.screenSize();
    eng::Vec2 p{size.x * 0.5f, size.y * 0.4f};
    if (eng::UiSystem* ui = engine_.GetModule<eng::UiSystem>(); ui && ui->IsPointerOverUI(input_.ToTopLeft(p)))
        p.y = size.y * 0.6f;
    pointer_.At(frame).Press(p);
    pointer_.At(frame + 1).Release(p);
    nextFireFrame_ = frame + kPressInterval;
    ++shots_;
}

eng::Transform* AutoplayBot::ChooseTarget(const SmartBullet& bullet) {
    auto* gunner = dynamic_cast<PlayerGunner*>(Player::instance);
    PuzzleArea* area = gunner ? gunner->currentArea.get() : nullptr;
    if (!area) return nullptr;
    const eng::Vec3 from = bullet.transform().position();
    eng::Transform* best = nullptr;
    eng::Transform* fallback = nullptr;
    float bestDist = std::numeric_limits<float>::max(), fallbackDist = bestDist;
    for (auto& g : area->goals.allGoals) {
        IGoal* goal = g.get();
        eng::GameObject* obj = goal ? goal->GetGoalObject() : nullptr;
        Enemy* enemy = obj ? obj->GetComponent<Enemy>() : nullptr;
        if (!enemy || enemy->isDead) continue;
        const eng::Vec3 to = enemy->transform().position() + eng::Vec3(0, kTargetHeight, 0);
        const float dist = glm::length(to - from);
        if (dist < fallbackDist) fallbackDist = dist, fallback = &enemy->transform();
        // The line must not cross a hostage or anything solid that is not an enemy.
        bool clear = true;
        for (auto& hit : eng::Physics::RaycastAll(from, glm::normalize(to - from), dist, eng::LayerMask::All(),
                                                  eng::QueryTriggerInteraction::Ignore)) {
            if (!hit.collider) continue;
            const eng::GameObject& h = hit.collider->gameObject();
            if (IsInside(&h, &bullet.gameObject())) continue;
            if (h.GetComponentInParent<Hostage>()) clear = false;
            else if (!h.GetComponentInParent<Enemy>()) clear = false;
            if (!clear) break;
        }
        if (clear && dist < bestDist) bestDist = dist, best = &enemy->transform();
    }
    return best ? best : fallback;
}

void AutoplayBot::Steer(SmartBullet& bullet, uint64_t frame) {
    const eng::Vec2 size = input_.screenSize();
    const eng::Vec2 centre = size * 0.5f;
    if (!held_) {
        finger_ = centre;
        pointer_.At(frame).Press(finger_);
        held_ = true;
        return;
    }
    // The desired direction in the bullet's own axes.
    const eng::Transform& t = bullet.transform();
    eng::Vec3 wanted;
    if (aim_ == Aim::Miss) {
        wanted = glm::normalize(t.forward() + eng::Vec3(0, -1.5f, 0));
    } else if (eng::Transform* target = ChooseTarget(bullet)) {
        wanted = target->position() + eng::Vec3(0, kTargetHeight, 0) - t.position();
    } else {
        return;  // nothing left to aim at: the bullet ends itself
    }
    const eng::Vec3 local = glm::inverse(t.rotation()) * wanted;
    const float yawError = glm::degrees(std::atan2(local.x, local.z));
    const float pitchError = glm::degrees(std::atan2(local.y, std::sqrt(local.x * local.x + local.z * local.z)));
    const eng::Vec2 sens = Settings::GetSettings() ? Settings::GetSettings()->bulletSens : eng::Vec2(1.0f);
    // Turning by +x degrees about the bullet's right axis tilts its nose down, so climbing needs -x: dy > 0.
    eng::Vec2 delta{yawError * kSteerGain / std::max(sens.x, 1e-3f),
                    pitchError * kSteerGain / std::max(sens.y, 1e-3f)};
    const float len = glm::length(delta);
    if (len > kMaxDragPixels) delta *= kMaxDragPixels / len;
    eng::Vec2 next = finger_ + delta;
    if (next.x < size.x * 0.1f || next.x > size.x * 0.9f || next.y < size.y * 0.1f || next.y > size.y * 0.9f) {
        // Re-centre the finger: lift it and put it down again in the middle.
        pointer_.At(frame).Release();
        held_ = false;
        return;
    }
    finger_ = next;
    pointer_.At(frame).MoveTo(finger_);
}

}  // namespace app
