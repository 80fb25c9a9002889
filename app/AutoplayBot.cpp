#include "app/AutoplayBot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

#include "characters/Enemy.h"
#include "characters/Hostage.h"
#include "characters/MovementBehaviour.h"
#include "characters/Pigeon.h"
#include "core/Settings.h"
#include "core/User.h"
#include "core/Utilities.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"
#include "levels/ActionEvent.h"
#include "levels/PuzzleArea.h"
#include "levels/Waypoint.h"
#include "shooting/Gun.h"
#include "shooting/PlayerGunner.h"
#include "shooting/SmartBullet.h"
#include "shooting/UserInput.h"
#include "shooting/UserInputSettings.h"
#include "traps/Destructible.h"
#include "traps/Explosive.h"
#include "traps/Glass.h"
#include "traps/KillOnInteract.h"
#include "traps/LethalZone.h"
#include "traps/RigidbodyHitHandle.h"
#include "traps/TrapHitActivator.h"
#include "traps/WaterTower.h"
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

// How high above a glass floor a character counts as standing on it (metres).
constexpr float kStandHeight = 1.0f;
// How far inside a glass floor's edge the bullet aims (metres).
constexpr float kPaneInset = 0.5f;
// The last stretch of a dive onto a glass floor, where the bullet may pass close to the floor round it.
constexpr float kPaneApproach = 1.5f;

using traps::ShapesBounds;

// The aim point of a piece: the middle of the shape the bullet must touch.
eng::Vec3 AimOf(const eng::GameObject& object, const eng::Collider* shape) {
    return shape ? shape->bounds().center : ShapesBounds(object).center;
}

// How often a walker's patrol is sampled (metres), and the height of the body's middle above its feet.
constexpr float kWalkSample = 0.25f;
constexpr float kBodyMiddle = 0.9f;

// Whether the walker `e`, going on along its patrol at its speed, enters `z` (grown by `margin`) before the
// zone goes off.
bool WalksInto(const Enemy& e, const LethalZone& z, float margin) {
    const MovementBehaviour* m = e.gameObject().GetComponentInChildren<MovementBehaviour>(true);
    if (!m || !m->movementEnabled || m->speed <= 0.0f) return false;
    std::vector<eng::Vec3> route = m->waypontsPositions;
    if (route.empty())
        for (const auto& w : m->movementPoints)
            if (const Waypoint* p = w.get()) route.push_back(p->transform().position());
    if (route.empty() && m->movementPointsParent)
        for (Waypoint* w : m->movementPointsParent->gameObject().GetComponentsInChildren<Waypoint>(true))
            route.push_back(w->transform().position());
    if (route.empty()) return false;
    const size_t n = route.size();
    const eng::Vec3 lift{0.0f, kBodyMiddle, 0.0f};
    float budget = m->speed * z.lingers;
    eng::Vec3 at = e.transform().position();
    size_t next = m->currentPoint >= 0 && static_cast<size_t>(m->currentPoint) < n
                      ? static_cast<size_t>(m->currentPoint)
                      : 0;
    if (z.Contains(at + lift, margin)) return true;
    // Leg by leg along the patrol, round and round, until the walk the zone's life allows is spent.
    for (size_t legs = 0; legs < 2 * n + 2 && budget > 0.0f; ++legs) {
        eng::Vec3 to = route[next];
        to.y = at.y;
        const float len = glm::length(to - at);
        const float walked = std::min(len, budget);
        const int steps = std::max(1, static_cast<int>(std::ceil(walked / kWalkSample)));
        for (int k = 1; k <= steps; ++k) {
            const float s = walked * static_cast<float>(k) / static_cast<float>(steps);
            if (z.Contains(at + (to - at) * (s / std::max(len, 1e-4f)) + lift, margin)) return true;
        }
        budget -= walked;
        at = to;
        next = (next + 1) % n;
    }
    return false;
}

// Walks what a piece sets off (its blast and the barrels it chains to, its wired calls and the traps they
// fire) and collects the living characters in every lethal space, each space grown by `margin`.
class VictimSearch {
public:
    VictimSearch(float margin, std::vector<Character*>& out) : margin_(margin), out_(out) {}

    void Piece(eng::Component& piece) {
        world_ = &piece.gameObject().world();
        if (auto* e = dynamic_cast<Explosive*>(&piece))
            Blast(*e);
        else if (auto* g = dynamic_cast<Glass*>(&piece)) {
            if (g->floorGlass && Visit(g)) FloorPane(*g);
        } else if (auto* a = dynamic_cast<TrapHitActivator*>(&piece)) {
            if (!Visit(a)) return;
            Calls(a->onHitActivation.calls);
            // A switch that is part of its machine (a water tower's legs): what the machine drops.
            if (auto* tower = a->gameObject().GetComponentInParent<WaterTower>(true))
                Zones(tower->LethalZones());
        } else if (auto* d = dynamic_cast<Destructible*>(&piece)) {
            if (Visit(d)) Calls(d->onDestruct.calls);
        }
    }

private:
    bool Visit(const void* c) {
        if (std::find(seen_.begin(), seen_.end(), c) != seen_.end()) return false;
        seen_.push_back(c);
        return true;
    }
    void Add(const std::vector<eng::Collider*>& shapes) {
        for (eng::Collider* c : shapes) {
            Character* ch = c->GetComponentInParent<Character>();
            if (ch && !ch->isDead && std::find(out_.begin(), out_.end(), ch) == out_.end())
                out_.push_back(ch);
        }
    }
    eng::Vec3 Grown(const eng::Vec3& half) const {
        return glm::max(half + eng::Vec3(margin_), eng::Vec3(0.05f));
    }

    // The explosion's own searches: the characters on Enemy and Hostage within the radius, and the barrels
    // and breakables its search for things to break reaches.
    void Blast(Explosive& e) {
        if (!Visit(&e)) return;
        const eng::Vec3 p = e.transform().position();
        const float R = e.explosionRadius;
        Add(eng::Physics::OverlapSphere(p, std::max(R + margin_, 0.05f),
                                        eng::LayerMask::GetMask({"Enemy", "Hostage"})));
        for (eng::Collider* c : eng::Physics::OverlapSphere(
                 p, R, eng::LayerMask::GetMask({"Target", "Wall", "Destructible", "Glass"}))) {
            if (auto* other = c->GetComponentInParent<Explosive>(); other && other != &e) {
                if (!other->isDone) Blast(*other);
            } else if (auto* d = c->GetComponentInParent<Destructible>(); d && !d->isDone && Visit(d)) {
                Calls(d->onDestruct.calls);
            } else if (auto* g = c->GetComponentInParent<Glass>();
                       g && g->floorGlass && !g->isDone && Visit(g)) {
                FloorPane(*g);
            }
        }
    }
    // The box a KillOnInteract.ActivateKill kills in, as it asks the physics for it.
    void KillBox(const KillOnInteract& k) {
        const eng::Transform& t = k.transform();
        Add(eng::Physics::OverlapBox(t.position(), Grown(k.boundsSize * t.lossyScale() * 0.5f), t.rotation(),
                                     k.interactLayers));
    }
    // Where a trap kills when it fires (the column under a crane's turned load, a rack's rolling lane, a
    // tractor's track, a transformer's live volume), each zone grown by the margin.
    void Zones(const std::vector<LethalZone>& zones) {
        for (const LethalZone& z : zones) {
            Add(z.Overlap(margin_));
            if (z.lingers > 0.0f) Walkers(z);
        }
    }
    // A zone that stays deadly kills the walkers whose patrol takes them into it before it goes off.
    void Walkers(const LethalZone& z) {
        if (!world_) return;
        for (Enemy* e : world_->FindObjectsOfType<Enemy>()) {
            if (e->isDead || std::find(out_.begin(), out_.end(), e) != out_.end()) continue;
            if (WalksInto(*e, z, margin_)) out_.push_back(e);
        }
    }
    // A glass floor kills the enemies standing on it when it breaks: the space just above the pane.
    void FloorPane(const Glass& g) {
        const eng::GameObject* pane = g.glass.get();
        if (!pane) return;
        const eng::Bounds b = ShapesBounds(*pane);
        const eng::Vec3 centre{b.center.x, b.max().y + kStandHeight * 0.5f, b.center.z};
        const eng::Vec3 half{b.extents.x, kStandHeight * 0.5f, b.extents.z};
        Add(eng::Physics::OverlapBox(centre, Grown(half), eng::Quat(1, 0, 0, 0),
                                     eng::LayerMask::GetMask({"Enemy"})));
    }
    void Calls(const std::vector<ActionCall>& calls) {
        for (const ActionCall& call : calls) {
            eng::GameObject* target = call.target.get();
            if (!target) continue;
            if (call.method == "KillOnInteract.ActivateKill") {
                if (auto* k = target->GetComponent<KillOnInteract>();
                    k && k->interactType == KillOnInteract::InteractType::OnActivation && Visit(k))
                    KillBox(*k);
                continue;
            }
            if (auto* e = target->GetComponent<Explosive>(); e && call.method == "Explosive.ActivateTrap") {
                Blast(*e);
                continue;
            }
            // Any other trap: where it says it kills.
            if (Visit(&target->transform())) Zones(traps::LethalZonesOf(*target));
        }
    }

    float margin_;
    std::vector<Character*>& out_;
    eng::World* world_ = nullptr;
    std::vector<const void*> seen_;  // the pieces and machines walked already
};

}  // namespace

void AutoplayBot::Victims(eng::Component& piece, float margin, std::vector<Character*>& out) {
    VictimSearch(margin, out).Piece(piece);
}

std::vector<AutoplayBot::Trigger> AutoplayBot::ReadTriggers(const std::vector<eng::Component*>& pieces,
                                                            const eng::Vec3& from) {
    std::vector<Trigger> out;
    for (eng::Component* piece : pieces) {
        if (!piece || !piece->gameObject().activeInHierarchy()) continue;
        Trigger t;
        t.object = &piece->gameObject();
        if (auto* e = dynamic_cast<Explosive*>(piece)) {
            if (e->isDone) continue;
            t.aim = AimOf(*t.object, e->coll.get());
            t.stopsBullet = e->destroyBulletOnHit;
        } else if (auto* a = dynamic_cast<TrapHitActivator*>(piece)) {
            if (a->isDone()) continue;
            t.aim = AimOf(*t.object, a->coll.get());
            t.stopsBullet = a->destroyBulletOnHit;
        } else if (auto* g = dynamic_cast<Glass*>(piece)) {
            const eng::GameObject* pane = g->glass.get();
            if (g->isDone || !g->floorGlass || !pane) continue;
            // The bullet must dive into the pane where it is nearest, a little inside its edge.
            const eng::Bounds b = ShapesBounds(*pane);
            const eng::Vec3 near = glm::clamp(from, b.min(), b.max());
            eng::Vec3 inward = b.center - near;
            inward.y = 0.0f;
            const float len = glm::length(inward);
            t.aim = near + (len > 1e-3f ? inward * (std::min(len, kPaneInset) / len) : eng::Vec3(0.0f));
            t.aim.y = b.max().y;
            t.approach = kPaneApproach;
        } else if (auto* d = dynamic_cast<Destructible*>(piece)) {
            if (d->isDone || d->ignoreBullet || d->onDestruct.calls.empty()) continue;
            t.aim = AimOf(*t.object, d->currentCollider.get());
            t.stopsBullet = d->destroyBullet;
        } else {
            continue;
        }
        std::vector<Character*> reach, core;
        Victims(*piece, kBlastHostageMargin, reach);
        Victims(*piece, -kBlastEnemyMargin, core);
        t.holdsHostage = std::any_of(reach.begin(), reach.end(),
                                     [](Character* c) { return dynamic_cast<Hostage*>(c) != nullptr; });
        for (Character* c : core)
            if (auto* enemy = dynamic_cast<Enemy*>(c)) t.kills.push_back(enemy);
        out.push_back(std::move(t));
    }
    return out;
}

AutoplayBot::AutoplayBot(eng::Engine& engine, eng::Input& input, Aim aim)
    : AutoplayBot(engine, input, aim, Style::Perfect()) {}

AutoplayBot::AutoplayBot(eng::Engine& engine, eng::Input& input, Aim aim, Style style)
    : engine_(engine),
      input_(input),
      pointer_(input),
      aim_(aim),
      style_(style),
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
            wrongFirst_ = style_.wrongTargetChance > 0.0f &&
                          eng::Random::Shared().Range(0.0f, 1.0f) < style_.wrongTargetChance;
            wrongWhile_ = 0;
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
    PuzzleArea* area = gunner ? gunner->currentArea.get() : nullptr;
    // "turnIsRunning" stays set for the whole time the area accepts a shot, so it says nothing here.
    if (!area || !area->areaEnabled() || area->settling() || area->areaFinished() ||
        area->turnIsReplaying() || !gunner->enableShooting || gunner->isShooting ||
        gunner->bulletsCount() <= 0) {
        offeredUntil_.reset();  // no bullet on offer: the reaction starts again at the next offer
        return;
    }
    // The reaction: the tap comes a while after the bullet is offered.
    if (!offeredUntil_) {
        const float seconds = style_.reactionMax > 0.0f
                                  ? eng::Random::Shared().Range(style_.reactionMin, style_.reactionMax)
                                  : 0.0f;
        const double step =
            engine_.options().simulatedFrameStep > 0.0 ? engine_.options().simulatedFrameStep : 1.0 / 60.0;
        offeredUntil_ = frame + static_cast<uint64_t>(std::ceil(seconds / step));
    }
    if (frame < *offeredUntil_ || frame < nextFireFrame_) return;
    // A tap in the middle of the view, away from the interface: the release fires.
    const eng::Vec2 size = input_.screenSize();
    eng::Vec2 p{size.x * 0.5f, size.y * 0.4f};
    if (eng::UiSystem* ui = engine_.GetModule<eng::UiSystem>();
        ui && ui->IsPointerOverUI(input_.ToTopLeft(p)))
        p.y = size.y * 0.6f;
    pointer_.At(frame).Press(p);
    pointer_.At(frame + 1).Release(p);
    nextFireFrame_ = frame + kPressInterval;
    offeredUntil_.reset();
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

// Whether the bullet flies through what it hit there, as the bullet's hit answers say: enemies, pigeons,
// glass, loose bodies, and breakables, barrels and switches that let it pass, unless setting them off would
// harm a hostage (the plan's unsafe pieces). Trigger shapes with nothing hittable above them too.
bool AutoplayBot::PassesThrough(const eng::GameObject& h) const {
    for (const eng::GameObject* u : unsafe_)
        if (IsInside(&h, u)) return false;
    if (h.GetComponentInParent<Hostage>()) return false;
    if (h.GetComponentInParent<Enemy>() || h.GetComponentInParent<Pigeon>() ||
        h.GetComponentInParent<Glass>() || h.GetComponentInParent<RigidbodyHitHandle>())
        return true;
    if (auto* e = h.GetComponentInParent<Explosive>()) return !e->destroyBulletOnHit;
    if (auto* d = h.GetComponentInParent<Destructible>()) return !d->destroyBullet;
    if (auto* a = h.GetComponentInParent<TrapHitActivator>()) return !a->destroyBulletOnHit;
    return false;
}

// Whether the bullet could fly straight from `from` to `to`: nothing within kWallClearance of the line that
// would end its flight (on the bullet's hit layers), no piece whose blast would reach a hostage, and no
// hostage within kHostageClearance (a hostage's arms reach further than its collider's middle, and the
// bullet has a size too). The shapes of `target` (the piece aimed at) and of the bullet itself are skipped.
bool AutoplayBot::LineIsClear(const SmartBullet& bullet, const eng::Vec3& from, const eng::Vec3& to,
                              const eng::GameObject* target, float approach) const {
    const eng::Vec3 d = to - from;
    const float dist = glm::length(d);
    if (dist < 1e-4f) return true;
    for (const eng::Vec3& h : hostages_)
        if (SegmentDistance(from, to, h + eng::Vec3(0, 0.2f, 0), h + eng::Vec3(0, 1.8f, 0)) <
            kHostageClearance)
            return false;
    const auto settings = Settings::GetSettings();
    const eng::LayerMask mask = settings ? settings->hitLayer : eng::LayerMask::All();
    // A sphere the bullet's size and a little more, swept along the line: grazing a wall's edge ends the
    // flight as surely as flying into it. The approach to a piece on the floor is a thin line.
    const float swept = std::max(dist - approach, 0.0f);
    auto blocked = [&](const std::vector<eng::RaycastHit>& hits) {
        for (auto& hit : hits) {
            if (!hit.collider) continue;
            const eng::GameObject& h = hit.collider->gameObject();
            if (IsInside(&h, &bullet.gameObject()) || (target && IsInside(&h, target))) continue;
            if (!PassesThrough(h)) return true;
        }
        return false;
    };
    if (swept > 1e-4f && blocked(eng::Physics::SphereCastAll(from, kWallClearance, d / dist, swept, mask,
                                                             eng::QueryTriggerInteraction::Ignore)))
        return false;
    return !(approach > 0.0f && blocked(eng::Physics::RaycastAll(from, d / dist, dist, mask,
                                                                 eng::QueryTriggerInteraction::Ignore)));
}

// The plan is remade every kPlanInterval frames (and for every new bullet); in between the bullet keeps
// turning towards the last aim point.
std::optional<eng::Vec3> AutoplayBot::PlannedAimPoint(SmartBullet& bullet, uint64_t frame) {
    if (frame >= nextPlanFrame_ || planFor_.get() != &bullet) {
        plannedAim_ = ChooseAimPoint(bullet);
        planFor_ = &bullet;
        nextPlanFrame_ = frame + static_cast<uint64_t>(
                                     style_.planMax > style_.planMin
                                         ? eng::Random::Shared().Range(style_.planMin, style_.planMax + 1)
                                         : std::max(style_.planMin, 1));
    }
    return plannedAim_;
}

// The plan, made anew each time from where the bullet is. The enemies still to kill are the living ones of
// the area that no blast still to come will reach (a chained barrel, an activator whose spark runs). The
// pieces it may set off are those whose lethal space holds no hostage; the others are walls to it. Then:
//   1. a piece whose lethal space covers every enemy still to kill, in a straight line (the nearest);
//   2. the nearest in a straight line of the enemies and of the pieces the bullet flies on through that
//      cover some of them;
//   3. a piece that stops the bullet and covers some of them, in a straight line: the one covering most
//      (the nearest of those);
//   4. a detour point beside the line to the nearest enemies or such pieces, from which that target is in
//      the open (turned 20 to 80 degrees to either side, a third to three quarters of the way), kept until
//      the bullet is close to it or past it;
//   5. the nearest enemy.
std::optional<eng::Vec3> AutoplayBot::ChooseAimPoint(const SmartBullet& bullet) {
    auto* gunner = Player::GetInstance<PlayerGunner>();
    PuzzleArea* area = gunner ? gunner->currentArea.get() : nullptr;
    if (!area) return std::nullopt;
    const eng::Transform& t = bullet.transform();
    const eng::Vec3 from = t.position();
    hostages_.clear();
    for (Hostage* h : engine_.world().FindObjectsOfType<Hostage>())
        if (!h->isDead) hostages_.push_back(h->transform().position());

    // The area's pieces: those that can still be set off, and the blasts already on their way.
    std::vector<eng::Component*> pieces;
    std::vector<Enemy*> doomed;
    for (auto& p : area->allAreaPuzzles) {
        auto* c = dynamic_cast<eng::Component*>(p.get());
        if (!c) continue;
        pieces.push_back(c);
        const auto* e = dynamic_cast<Explosive*>(c);
        const auto* a = dynamic_cast<TrapHitActivator*>(c);
        if ((e && e->chainPending()) || (a && a->isDone() && a->sparkRunning())) {
            std::vector<Character*> v;
            Victims(*c, -kBlastEnemyMargin, v);
            for (Character* ch : v)
                if (auto* enemy = dynamic_cast<Enemy*>(ch)) doomed.push_back(enemy);
        }
    }
    const std::vector<Trigger> triggers = ReadTriggers(pieces, from);
    unsafe_.clear();
    for (const Trigger& tr : triggers)
        if (tr.holdsHostage) unsafe_.push_back(tr.object);

    std::vector<std::pair<float, eng::Vec3>> targets;  // distance, aim point
    std::vector<Enemy*> standing;
    auto addEnemies = [&](bool skipDoomed) {
        for (auto& g : area->goals.allGoals) {
            IGoal* goal = g.get();
            eng::GameObject* obj = goal ? goal->GetGoalObject() : nullptr;
            Enemy* enemy = obj ? obj->GetComponent<Enemy>() : nullptr;
            if (!enemy || enemy->isDead) continue;
            if (skipDoomed && std::find(doomed.begin(), doomed.end(), enemy) != doomed.end()) continue;
            standing.push_back(enemy);
            const eng::Vec3 to = enemy->transform().position() + eng::Vec3(0, kTargetHeight, 0);
            targets.emplace_back(glm::length(to - from), to);
        }
    };
    addEnemies(true);
    // Every one left is doomed: keep flying at them, clear of hostages, until the blasts come.
    if (targets.empty()) addEnemies(false);
    if (targets.empty()) {
        detour_.reset();
        return std::nullopt;
    }
    std::sort(targets.begin(), targets.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    PreferWrongTarget(targets);

    // The pieces worth setting off: safe, covering at least one enemy still to kill; how many each covers.
    struct Option {
        const Trigger* trigger;
        int covers;
        float dist;
    };
    std::vector<Option> options;
    for (const Trigger& tr : triggers) {
        if (tr.holdsHostage) continue;
        int covers = 0;
        for (Enemy* e : tr.kills)
            if (std::find(standing.begin(), standing.end(), e) != standing.end()) ++covers;
        if (covers > 0) options.push_back({&tr, covers, glm::length(tr.aim - from)});
    }
    std::sort(options.begin(), options.end(), [](const Option& a, const Option& b) {
        return a.covers != b.covers ? a.covers > b.covers : a.dist < b.dist;
    });
    const int all = static_cast<int>(standing.size());
    auto open = [&](const Option& o) {
        return LineIsClear(bullet, from, o.trigger->aim, o.trigger->object, o.trigger->approach);
    };

    for (const Option& o : options)
        if (o.covers == all && open(o)) {
            detour_.reset();
            return o.trigger->aim;
        }
    // The nearest of the open enemies and the open pieces the bullet flies on through.
    std::optional<std::pair<float, eng::Vec3>> best;
    for (const auto& [dist, to] : targets)
        if (LineIsClear(bullet, from, to)) {
            best = {dist, to};
            break;
        }
    for (const Option& o : options)
        if (!o.trigger->stopsBullet && (!best || o.dist < best->first) && open(o))
            best = {o.dist, o.trigger->aim};
    if (best) {
        detour_.reset();
        return best->second;
    }
    for (const Option& o : options)
        if (open(o)) {
            detour_.reset();
            return o.trigger->aim;
        }
    if (detour_) {
        const eng::Vec3 ahead = *detour_ - from;
        if (glm::length(ahead) > kDetourReached && glm::dot(ahead, t.forward()) > 0.0f &&
            LineIsClear(bullet, from, *detour_))
            return detour_;
        detour_.reset();
    }
    // Detour targets: the nearest enemies, then the best pieces.
    struct Goal {
        eng::Vec3 to;
        const eng::GameObject* object;
        float dist;
    };
    std::vector<Goal> goals;
    constexpr int kTargetsTried = 3;
    for (size_t k = 0; k < targets.size() && k < static_cast<size_t>(kTargetsTried); ++k)
        goals.push_back({targets[k].second, nullptr, targets[k].first});
    for (size_t k = 0; k < options.size() && k < static_cast<size_t>(kTargetsTried); ++k)
        goals.push_back({options[k].trigger->aim, options[k].trigger->object, options[k].dist});
    for (const Goal& goal : goals) {
        eng::Vec3 flat = goal.to - from;
        flat.y = 0.0f;
        if (glm::length(flat) < 1e-3f) continue;
        flat = glm::normalize(flat);
        for (float fraction : {0.5f, 0.33f, 0.75f})
            for (float degrees : {20.0f, 40.0f, 60.0f, 80.0f})
                for (float side : {1.0f, -1.0f}) {
                    const eng::Vec3 dir =
                        glm::angleAxis(glm::radians(degrees * side), eng::Vec3(0, 1, 0)) * flat;
                    const eng::Vec3 p = from + dir * (goal.dist * fraction);
                    if (LineIsClear(bullet, from, p) && LineIsClear(bullet, p, goal.to, goal.object)) {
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

void AutoplayBot::PreferWrongTarget(std::vector<std::pair<float, eng::Vec3>>& targets) {
    if (!wrongFirst_) return;
    if (wrongWhile_ == 0) wrongWhile_ = targets.size();
    if (targets.size() < 2 || targets.size() < wrongWhile_) {
        wrongFirst_ = false;  // one has fallen (or there is no second): back to the nearest first
        return;
    }
    std::swap(targets[0], targets[1]);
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
    if (style_.overshootDegrees > 0.0f && std::abs(yawError) > style_.overshootDegrees)
        delta = eng::Vec2(0.0f);  // overshot: the bullet flies on straight
    if (style_.dragNoisePixels > 0.0f) {
        // A person's finger wanders: a jitter sample each frame, low-pass filtered into a slow drift.
        eng::Random& r = eng::Random::Shared();
        const eng::Vec2 sample{r.Range(-style_.dragNoisePixels, style_.dragNoisePixels),
                               r.Range(-style_.dragNoisePixels, style_.dragNoisePixels)};
        noise_ += (sample - noise_) * std::clamp(style_.dragNoiseFollow, 0.0f, 1.0f);
        delta += noise_;
    }
    const float len = glm::length(delta);
    if (len > style_.maxDragPixels) delta *= style_.maxDragPixels / len;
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
