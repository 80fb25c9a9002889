#include "app/AutoplayBot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

#include "characters/Enemy.h"
#include "characters/Hostage.h"
#include "core/Settings.h"
#include "core/User.h"
#include "core/Utilities.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"
#include "levels/PuzzleArea.h"
#include "shooting/Gun.h"
#include "shooting/PlayerGunner.h"
#include "shooting/SmartBullet.h"
#include "shooting/UserInput.h"
#include "shooting/UserInputSettings.h"
#include "ui/UIChest.h"
#include "ui/UIChestRoom.h"
#include "ui/UIFailed.h"
#include "ui/UIFinish.h"
#include "ui/UIGameShop.h"
#include "ui/UIGift.h"
#include "ui/UIGiveSkin.h"
#include "ui/UIManager.h"
#include "ui/UIOfflineEarnings.h"
#include "ui/UIRateUs.h"
#include "ui/UIReviveScreen.h"
#include "ui/UIStart.h"

namespace app {

namespace {

// Aim at the chest, not the feet.
constexpr float kTargetHeight = 1.1f;

// The screen of class T if it is up: the interface registry's module, or (a scene without that module) the
// first active one in the scene.
template <class T>
T* ShownScreen(eng::World& world) {
    T* s = UIManager::GetModule<T>();
    if (!s) s = world.FindObjectOfType<T>();
    return s && s->isShown() ? s : nullptr;
}

eng::RectTransform* RectOf(eng::Component* c) {
    return c ? c->gameObject().GetComponent<eng::RectTransform>() : nullptr;
}

// A label that acts as a button (the revive screen's and the chest room's no-thanks): the button it belongs
// to.
eng::RectTransform* ButtonRectOf(eng::Component* label) {
    if (!label) return nullptr;
    if (auto* b = label->gameObject().GetComponentInParent<eng::Selectable>()) return RectOf(b);
    return RectOf(label);
}

// The player's live, steerable bullet, if one is in flight.
SmartBullet* LiveBullet() {
    auto* gunner = Player::GetInstance<PlayerGunner>();
    Gun* gun = gunner ? gunner->currentGun.get() : nullptr;
    SmartBullet* b = gun ? gun->currentShell() : nullptr;
    return b && b->dragControl ? b : nullptr;
}

bool IsInside(const eng::GameObject* inner, const eng::GameObject* outer) {
    for (const eng::Transform* t = &inner->transform(); t; t = t->parent())
        if (&t->gameObject() == outer) return true;
    return false;
}

}  // namespace

AutoplayBot::AutoplayBot(eng::Engine& engine, eng::Input& input, Aim aim)
    : engine_(engine),
      input_(input),
      pointer_(input),
      aim_(aim),
      trace_(std::getenv("SLOWSHOT_BOT_TRACE") != nullptr) {}

AutoplayBot::~AutoplayBot() = default;

void AutoplayBot::Input() {
    const uint64_t now = engine_.time().frameCount();
    const uint64_t next = now + 1;

    if (SmartBullet* live = LiveBullet()) {
        if (live != steered_.get()) {
            steered_ = live;
            wallPoint_.reset();
            detour_.reset();
        }
        Steer(*live, next);
        return;
    }
    if (held_) {
        // The bullet is gone: lift the finger.
        pointer_.At(next).Release();
        held_ = false;
        steered_ = nullptr;
        wallPoint_.reset();
        nextFireFrame_ = next + kPressInterval;
        return;
    }
    // A player glances at the screens now and then, not every frame.
    if (next >= nextPressFrame_ && now >= nextLookFrame_) {
        nextLookFrame_ = now + kLookInterval;
        if (PressScreens(next)) {
            nextPressFrame_ = next + kPressInterval;
            return;
        }
    }
    Fire(next);
}

// Pop-ups and reward screens first (they lie over the level's screens), then the level's own screens. A
// screen whose button the hit test does not reach (covered, not yet usable) lets the next one try.
bool AutoplayBot::PressScreens(uint64_t frame) {
    eng::World& w = engine_.world();
    // The reward shows and the upgrades (and, shopping, the purchases) first: they lie over the rest.
    if (shopper_.PressScreens(w, [this, frame](eng::RectTransform* r) { return PressWidget(r, frame); }))
        return true;
    if (UIRateUs* s = ShownScreen<UIRateUs>(w); s && PressWidget(RectOf(s->closeButton.get()), frame))
        return true;
    // The gifts' no-thanks appears after 3 s: until then the hit test finds nothing and the bot keeps
    // looking.
    if (UIGift* s = ShownScreen<UIGift>(w); s && PressWidget(RectOf(s->noThanks.get()), frame)) return true;
    if (UIGiveSkin* s = ShownScreen<UIGiveSkin>(w); s && PressWidget(RectOf(s->noThanks.get()), frame))
        return true;
    if (UIChestRoom* room = ShownScreen<UIChestRoom>(w)) {
        // The prize popup first (it lies over the chests), then a closed chest while keys are left, then,
        // once the keys are spent, the no-thanks that leaves the room (the bot takes no video for more keys).
        if (eng::CanvasGroup* popup = room->treasurePopupGroup.get();
            popup && popup->gameObject().activeInHierarchy() && PressWidget(RectOf(popup), frame))
            return true;
        if (room->ready && room->keysLeft() > 0) {
            for (auto& c : room->chests)
                if (UIChest* chest = c.get(); chest && !chest->isDone && PressWidget(RectOf(chest), frame))
                    return true;
        }
        if (PressWidget(ButtonRectOf(room->noThanksText.get()), frame)) return true;
    }
    // The offline earnings: the bot collects the plain coins (no video).
    if (UIOfflineEarnings* s = ShownScreen<UIOfflineEarnings>(w);
        s && PressWidget(RectOf(s->collectButton.get()), frame))
        return true;
    // The kiosk's gun shop: the bot buys nothing and takes no video; its no-thanks is usable after 3 s.
    if (UIGameShop* s = ShownScreen<UIGameShop>(w); s && PressWidget(RectOf(s->noThanksButton.get()), frame))
        return true;
    // The bot takes no video: it declines once the no-thanks is usable (after 3 s).
    if (UIReviveScreen* s = ShownScreen<UIReviveScreen>(w);
        s && PressWidget(ButtonRectOf(s->noThanks.get()), frame))
        return true;
    if (UIFinish* s = ShownScreen<UIFinish>(w); s && PressWidget(RectOf(s->doneButton.get()), frame))
        return true;
    if (UIFailed* s = ShownScreen<UIFailed>(w); s && PressWidget(RectOf(s->retryButton.get()), frame))
        return true;
    if (UIStart* s = ShownScreen<UIStart>(w); s && PressWidget(s->playButton.get(), frame)) return true;
    return false;
}

bool AutoplayBot::PressWidget(eng::RectTransform* widget, uint64_t frame) {
    eng::UiSystem* ui = engine_.GetModule<eng::UiSystem>();
    if (!widget || !ui || !widget->gameObject().activeInHierarchy()) return false;
    // A player presses a button once it is there to press: a press on one that has only just appeared, or
    // cannot be used, would not count.
    if (auto* sel = widget->gameObject().GetComponent<eng::Selectable>(); sel && !sel->AcceptsPress())
        return false;
    ui->Layout();
    const eng::ClipRectF r = widget->ScreenBounds();
    const eng::Vec2 centre{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    // Only what the player could touch: the hit test at that point must land on the widget.
    eng::Graphic* hit = ui->Raycast(centre);
    if (!hit || !IsInside(&hit->gameObject(), &widget->gameObject())) return false;
    const eng::Vec2 bottomLeft = input_.FromTopLeft(centre);
    pointer_.At(frame).Press(bottomLeft);
    pointer_.At(frame + 1).Release(bottomLeft);
    ++presses_;
    return true;
}

void AutoplayBot::Fire(uint64_t frame) {
    auto* gunner = Player::GetInstance<PlayerGunner>();
    if (!gunner || frame < nextFireFrame_) return;
    PuzzleArea* area = gunner->currentArea.get();
    // "turnIsRunning" stays set for the whole time the area accepts a shot, so it says nothing here.
    if (!area || !area->areaEnabled() || area->settling() || area->areaFinished() || area->turnIsReplaying())
        return;
    if (!gunner->enableShooting || gunner->isShooting || gunner->bulletsCount() <= 0) return;
    // A tap in the middle of the view, away from the interface: the release fires.
    const eng::Vec2 size = input_.screenSize();
    eng::Vec2 p{size.x * 0.5f, size.y * 0.4f};
    if (eng::UiSystem* ui = engine_.GetModule<eng::UiSystem>();
        ui && ui->IsPointerOverUI(input_.ToTopLeft(p)))
        p.y = size.y * 0.6f;
    pointer_.At(frame).Press(p);
    pointer_.At(frame + 1).Release(p);
    nextFireFrame_ = frame + kPressInterval;
    ++shots_;
}

// The shortest distance between the segments [p1, q1] and [p2, q2].
float SegmentDistance(const eng::Vec3& p1, const eng::Vec3& q1, const eng::Vec3& p2, const eng::Vec3& q2) {
    const eng::Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    float s = 0.0f, t = 0.0f;
    if (a <= 1e-8f && e <= 1e-8f) return glm::length(r);
    if (a <= 1e-8f) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = glm::dot(d1, r);
        if (e <= 1e-8f) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = glm::dot(d1, d2), denom = a * e - b * b;
            s = denom > 1e-8f ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            if (t < 0.0f) {
                t = 0.0f;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    return glm::length((p1 + d1 * s) - (p2 + d2 * t));
}

// Whether the bullet could fly straight from `from` to `to`: nothing solid within kWallClearance of the line
// but enemies (which it passes through) and the bullet itself, and no hostage within kHostageClearance (a
// hostage's arms reach further than its collider's middle, and the bullet has a size too).
bool AutoplayBot::LineIsClear(const SmartBullet& bullet, const eng::Vec3& from, const eng::Vec3& to) const {
    const eng::Vec3 d = to - from;
    const float dist = glm::length(d);
    if (dist < 1e-4f) return true;
    for (const eng::Vec3& h : hostages_)
        if (SegmentDistance(from, to, h + eng::Vec3(0, 0.2f, 0), h + eng::Vec3(0, 1.8f, 0)) <
            kHostageClearance)
            return false;
    // A sphere the bullet's size and a little more, swept along the line: grazing a wall's edge ends the
    // flight as surely as flying into it.
    for (auto& hit : eng::Physics::SphereCastAll(from, kWallClearance, d / dist, dist, eng::LayerMask::All(),
                                                 eng::QueryTriggerInteraction::Ignore)) {
        if (!hit.collider) continue;
        const eng::GameObject& h = hit.collider->gameObject();
        if (IsInside(&h, &bullet.gameObject())) continue;
        if (h.GetComponentInParent<Hostage>() || !h.GetComponentInParent<Enemy>()) return false;
    }
    return true;
}

// The plan is remade every kPlanInterval frames (and for every new bullet); in between the bullet keeps
// turning towards the last aim point.
std::optional<eng::Vec3> AutoplayBot::PlannedAimPoint(SmartBullet& bullet, uint64_t frame) {
    if (frame >= nextPlanFrame_ || planFor_.get() != &bullet) {
        plannedAim_ = ChooseAimPoint(bullet);
        planFor_ = &bullet;
        nextPlanFrame_ = frame + kPlanInterval;
    }
    return plannedAim_;
}

// The plan, made anew each time from where the bullet is: the nearest living enemy of the area that it can
// reach in a straight line; when none is in the open, a detour point beside the line to the nearest ones
// from which that enemy is in the open (turned 20 to 80 degrees to either side, a third to three quarters
// of the way), kept until the bullet is close to it or past it; failing both, the nearest enemy.
std::optional<eng::Vec3> AutoplayBot::ChooseAimPoint(const SmartBullet& bullet) {
    auto* gunner = Player::GetInstance<PlayerGunner>();
    PuzzleArea* area = gunner ? gunner->currentArea.get() : nullptr;
    if (!area) return std::nullopt;
    const eng::Transform& t = bullet.transform();
    const eng::Vec3 from = t.position();
    std::vector<std::pair<float, eng::Vec3>> targets;  // distance, aim point
    hostages_.clear();
    for (Hostage* h : engine_.world().FindObjectsOfType<Hostage>())
        if (!h->isDead) hostages_.push_back(h->transform().position());
    for (auto& g : area->goals.allGoals) {
        IGoal* goal = g.get();
        eng::GameObject* obj = goal ? goal->GetGoalObject() : nullptr;
        Enemy* enemy = obj ? obj->GetComponent<Enemy>() : nullptr;
        if (!enemy || enemy->isDead) continue;
        const eng::Vec3 to = enemy->transform().position() + eng::Vec3(0, kTargetHeight, 0);
        targets.emplace_back(glm::length(to - from), to);
    }
    if (targets.empty()) {
        detour_.reset();
        return std::nullopt;
    }
    std::sort(targets.begin(), targets.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [dist, to] : targets)
        if (LineIsClear(bullet, from, to)) {
            detour_.reset();
            return to;
        }
    if (detour_) {
        const eng::Vec3 ahead = *detour_ - from;
        if (glm::length(ahead) > kDetourReached && glm::dot(ahead, t.forward()) > 0.0f &&
            LineIsClear(bullet, from, *detour_))
            return detour_;
        detour_.reset();
    }
    constexpr int kTargetsTried = 3;
    for (size_t k = 0; k < targets.size() && k < static_cast<size_t>(kTargetsTried); ++k) {
        const auto& [dist, to] = targets[k];
        eng::Vec3 flat = to - from;
        flat.y = 0.0f;
        if (glm::length(flat) < 1e-3f) continue;
        flat = glm::normalize(flat);
        for (float fraction : {0.5f, 0.33f, 0.75f})
            for (float degrees : {20.0f, 40.0f, 60.0f, 80.0f})
                for (float side : {1.0f, -1.0f}) {
                    const eng::Vec3 dir =
                        glm::angleAxis(glm::radians(degrees * side), eng::Vec3(0, 1, 0)) * flat;
                    const eng::Vec3 p = from + dir * (dist * fraction);
                    if (LineIsClear(bullet, from, p) && LineIsClear(bullet, p, to)) {
                        detour_ = p;
                        return p;
                    }
                }
    }
    return targets.front().second;
}

// The miss: the nearest point of a wall that the bullet can reach in a straight line without touching an
// enemy or a hostage, looking around the bullet's heading in steps (front first, then ever further to the
// sides). None when no wall is in sight; the bullet then dives into the floor.
std::optional<eng::Vec3> AutoplayBot::ChooseWallPoint(const SmartBullet& bullet) {
    const int wall = eng::Layers::NameToLayer("Wall");
    if (wall < 0) return std::nullopt;
    const eng::Transform& t = bullet.transform();
    constexpr float kReach = 200.0f;
    for (int step = 0; step <= 12; ++step) {
        for (int side : {1, -1}) {
            const float yaw = glm::radians(15.0f * static_cast<float>(step * side));
            const eng::Vec3 dir = glm::normalize(glm::angleAxis(yaw, eng::Vec3(0, 1, 0)) * t.forward());
            auto hits = eng::Physics::RaycastAll(t.position(), dir, kReach, eng::LayerMask::All(),
                                                 eng::QueryTriggerInteraction::Ignore);
            std::sort(hits.begin(), hits.end(),
                      [](const auto& a, const auto& b) { return a.distance < b.distance; });
            for (const auto& hit : hits) {
                if (!hit.collider || IsInside(&hit.collider->gameObject(), &bullet.gameObject())) continue;
                const eng::GameObject& h = hit.collider->gameObject();
                if (h.layer() == wall && !h.GetComponentInParent<Enemy>() &&
                    !h.GetComponentInParent<Hostage>())
                    return hit.point;
                break;  // something else comes first along this line
            }
            if (step == 0) break;
        }
    }
    return std::nullopt;
}

// What the touch input's drag smoothing will still deliver if the finger stops now: its spring steps
// (Utilities::SmoothDamp, as UserInput runs them) run on towards zero and their outputs are summed.
eng::Vec2 AutoplayBot::DragStillToCome() const {
    UserInput* input = User::instance ? User::instance->userInput.get() : nullptr;
    if (!input || !held_) return eng::Vec2(0.0f);
    const UserInputSettings* s = input->settings.get();
    const float smoothTime = s ? s->dragDamping : 0.0f;
    const float dt = engine_.time().deltaTime();
    if (smoothTime <= 0.0f || dt <= 0.0f) return eng::Vec2(0.0f);
    eng::Vec2 current = input->dragDamped, velocity = input->dragRef, sum(0.0f);
    for (int i = 0; i < 600 && glm::dot(current, current) > 1e-6f; ++i) {
        current = Utilities::SmoothDamp(current, eng::Vec2(0.0f), velocity, smoothTime, dt);
        sum += current;
    }
    return sum;
}

void AutoplayBot::Steer(SmartBullet& bullet, uint64_t frame) {
    const eng::Vec2 size = input_.screenSize();
    const eng::Vec2 centre = size * 0.5f;
    if (!held_) {
        finger_ = centre;
        pointer_.At(frame).Press(finger_);
        held_ = true;
        pendingDrag_ = eng::Vec2(0.0f);
        return;
    }
    // The desired direction in the bullet's own axes.
    const eng::Transform& t = bullet.transform();
    eng::Vec3 wanted;
    if (aim_ == Aim::Miss) {
        if (!wallPoint_) wallPoint_ = ChooseWallPoint(bullet);
        wanted = wallPoint_ ? *wallPoint_ - t.position() : t.forward() + eng::Vec3(0, -1.5f, 0);
    } else if (const std::optional<eng::Vec3> aim = PlannedAimPoint(bullet, frame)) {
        wanted = *aim - t.position();
    } else {
        return;  // nothing left to aim at: the bullet ends itself
    }
    const eng::Vec3 local = glm::inverse(t.rotation()) * wanted;
    const float yawError = glm::degrees(std::atan2(local.x, local.z));
    const float pitchError =
        glm::degrees(std::atan2(local.y, std::sqrt(local.x * local.x + local.z * local.z)));
    const eng::Vec2 sens = Settings::GetSettings() ? Settings::GetSettings()->bulletSens : eng::Vec2(1.0f);
    // The finger movement that turns the bullet onto the target: turning by +x degrees about the bullet's
    // right axis tilts its nose down, so climbing needs -x, which a finger moving up (dy > 0) gives.
    const eng::Vec2 wantedDrag{yawError / std::max(sens.x, 1e-3f), pitchError / std::max(sens.y, 1e-3f)};
    // The touch input smooths the drag, so part of what the finger already did is still to come: only the
    // rest is asked for. That keeps the bullet from swinging past its target.
    eng::Vec2 delta = wantedDrag - DragStillToCome() - pendingDrag_;
    const float len = glm::length(delta);
    if (len > kMaxDragPixels) delta *= kMaxDragPixels / len;
    if (trace_)
        eng::log::Info(
            "bot: bullet {:.2f} {:.2f} {:.2f} fwd {:.2f} {:.2f} {:.2f} error {:.1f} {:.1f} drag {:.1f} "
            "{:.1f}",
            t.position().x, t.position().y, t.position().z, t.forward().x, t.forward().y, t.forward().z,
            yawError, pitchError, delta.x, delta.y);
    eng::Vec2 next = finger_ + delta;
    if (next.x < size.x * 0.1f || next.x > size.x * 0.9f || next.y < size.y * 0.1f ||
        next.y > size.y * 0.9f) {
        // Re-centre the finger: lift it and put it down again in the middle.
        pointer_.At(frame).Release();
        held_ = false;
        pendingDrag_ = eng::Vec2(0.0f);
        return;
    }
    finger_ = next;
    pointer_.At(frame).MoveTo(finger_);
    pendingDrag_ = delta;
}

}  // namespace app
