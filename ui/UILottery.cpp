// The lottery's timeline (real time unless said): on opening the drum flashes in and spins, the video button
// calls, "no thanks" comes after 4 s. A rewarded video shakes the drum; 1 s later the prize: the other balls
// fly 1600 units out over 2 s, the prize ball grows to the front, the time scale eases to 0.15, the gun is
// granted, and 3.5 s later the lottery closes (fading out over 0.55 s after 0.25 s).
#include "ui/UILottery.h"

#include <algorithm>
#include <cmath>

#include "ads/AdvertisingAdapter.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Haptics.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/IconFactory.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "shooting/TimeManager.h"
#include "ui/MetaTweens.h"
#include "ui/Purchases.h"
#include "ui/RewardWidgets.h"
#include "ui/UIManager.h"
#include "ui/UIShop.h"
#include "ui/UIShopItem.h"
#include "ui/UIShopSlot.h"
#include "ui/UiTweens.h"

namespace {

// Sixteen boxes stand 22.5 degrees apart; BuildDrum derives their length from this count, so
// changing it still closes the ring.
constexpr int kWallBoxes = 16;
constexpr float kWall = 0.2f;
// Both the drum picture and the balls' parent are centred here, which lets PlaceBallPictures treat
// anchored position zero as the drum's centre.
constexpr eng::Vec2 kDrumAt{0.0f, 150.0f};
constexpr float kBallPicture = 0.5f;  // the picture's size over the ball's diameter, in metres shown

}  // namespace

UIShop* UILottery::Shop() const {
    return UIManager::GetModule<UIShop>();
}

// `onClose` has to be stored before Show, because OnEnable calls it straight away when there is
// nothing to win; the result is still true then. If the lottery is already active the result is
// false and the callback it holds is kept.
bool UILottery::OpenAfterBonus(bool bonusStage, std::function<void()> onClose) {
    if (!bonusStage) return false;
    UILottery* lottery = UIManager::GetModule<UILottery>();
    if (!lottery || lottery->gameObject().activeSelf()) return false;
    lottery->onLotteryClose = std::move(onClose);
    lottery->Show();
    return true;
}

// Offsets are relative to the drum's centre. A negative index counts as 0. With the default sizes
// each wrap moves 0.55 back: ball 6 starts at z = -0.55, ball 12 at z = -1.1.
eng::Vec3 UILottery::SpawnPoint(int i) const {
    const eng::Vec3 offsets[kSpawnPoints] = {{0.0f, 0.0f, 0.0f},          {kSpawnOffset, 0.0f, 0.0f},
                                             {-kSpawnOffset, 0.0f, 0.0f}, {0.0f, kSpawnOffset, 0.0f},
                                             {0.0f, -kSpawnOffset, 0.0f}, {0.0f, 0.0f, kSpawnOffset}};
    const int n = std::max(0, i);
    const int wrap = n / kSpawnPoints;
    eng::Vec3 p = offsets[n % kSpawnPoints];
    // Past the six points, rows further back along -z (and up once that runs out of drum).
    p.z -= static_cast<float>(wrap) * (2.0f * ballRadius + 0.05f);
    // Keeps a ball's centre at least one radius inside the drum at the back. Ball 18 has wrap 3,
    // so z = -1.65 passes the limit of -1.25; it becomes -0.15 and the ball goes up by 0.5, clear
    // of the first rows.
    if (p.z < -(drumRadius - ballRadius)) {
        p.z += drumRadius;
        p.y += 2.0f * ballRadius;
    }
    return p;
}

void UILottery::Awake() {
    UIScreen::Awake();
    // The buttons come from BuildScreen, so the subscriptions below must follow it.
    BuildScreen();
    if (eng::Button* b = adButton.get()) b->onClick.Subscribe(lifetime(), [this] { WatchAD(); });
    if (eng::Button* b = noThanks.get()) b->onClick.Subscribe(lifetime(), [this] { Close(); });
}

// The drum and the ball bodies are created without a parent, outside this screen's hierarchy, so
// they have to be destroyed by hand.
void UILottery::OnDestroy() {
    if (eng::GameObject* d = drum_.get()) world().Destroy(d);
    for (Ball& b : balls)
        if (eng::GameObject* g = b.body.get()) world().Destroy(g);
}

// Builds the drum once and returns early while it exists, which lets LoadBalls call it on every
// opening. The body is kinematic: gravity and the balls cannot move it, only the rotation set by
// FixedUpdate.
void UILottery::BuildDrum() {
    if (drum_) return;
    eng::World& w = world();
    eng::GameObject* root = w.CreateGameObject("Lottery Drum");
    root->transform().SetPosition(drumPosition);
    auto* body = root->AddComponent<eng::Rigidbody>();
    body->SetKinematic(true);
    body->SetUseGravity(false);
    // The ring: boxes around the x axis, just outside the drum's radius.
    const float chord = 2.0f * 3.14159265f * (drumRadius + kWall * 0.5f) / kWallBoxes * 1.15f;
    for (int i = 0; i < kWallBoxes; ++i) {
        const float a = 360.0f * static_cast<float>(i) / kWallBoxes;
        const float rad = a * 3.14159265f / 180.0f;
        eng::GameObject* wall = w.CreateGameObject("Wall", &root->transform());
        // The box sits at angle `a` in the y-z plane and is turned by the same angle, so its thin
        // side points at the centre. Box 4 is at 90 degrees: y = 0, z = 1.6.
        wall->transform().SetLocalPosition(eng::Vec3{0.0f, std::cos(rad), std::sin(rad)} *
                                           (drumRadius + kWall * 0.5f));
        wall->transform().SetLocalRotation(eng::Euler(eng::Vec3{a, 0.0f, 0.0f}));
        // With the defaults `chord` is 2 * pi * 1.6 / 16 = 0.63, widened by 15% to about 0.72 so
        // neighbouring boxes overlap and leave no gap at the corners. The width of 1.6 reaches
        // over both end walls.
        wall->AddComponent<eng::BoxCollider>()->SetSize(eng::Vec3{drumDepth + 2.0f * kWall, kWall, chord});
    }
    for (float side : {-1.0f, 1.0f}) {
        eng::GameObject* cap = w.CreateGameObject("End", &root->transform());
        // The inner face of each end wall lies exactly at half the drum's depth: the centre is at
        // x = 0.7 and half the thickness is 0.1, leaving the face at 0.6.
        cap->transform().SetLocalPosition(eng::Vec3{side * (drumDepth * 0.5f + kWall * 0.5f), 0.0f, 0.0f});
        const float across = 2.0f * (drumRadius + kWall);
        cap->AddComponent<eng::BoxCollider>()->SetSize(eng::Vec3{kWall, across, across});
    }
    // Must come after the walls are created, or they would stay off the interface layer.
    root->SetLayerRecursively(kUiLayer);
    drum_ = root;
    drumBody_ = body;
}

// Spawn positions are rebuilt on each call, while balls are only added: a second call with the
// same count creates none, and a smaller count removes none. New bodies and pictures start
// inactive until FillBalls gives them a gun.
void UILottery::LoadBalls(int count) {
    BuildDrum();
    eng::World& w = world();
    auto* view = ballsView.get();
    spawnPositions.clear();
    for (int i = 0; i < count; ++i) spawnPositions.push_back(SpawnPoint(i));
    for (int i = static_cast<int>(balls.size()); i < count; ++i) {
        Ball b;
        eng::GameObject* g = w.CreateGameObject("Ball_" + std::to_string(i));
        g->transform().SetPosition(drumPosition + SpawnPoint(i));
        auto* rb = g->AddComponent<eng::Rigidbody>();
        rb->SetMass(eng::Random::Shared().Range(0.3f, 1.0f));
        g->AddComponent<eng::SphereCollider>()->SetRadius(ballRadius);
        g->SetLayerRecursively(kUiLayer);
        g->SetActive(false);
        b.body = g;
        if (view) {
            // The picture matches the body's diameter on screen: 2 * 0.25 * 190 = 95 units, with
            // the gun's icon at half of that.
            const float size = 2.0f * ballRadius * pixelsPerMetre;
            eng::UiImage* pic =
                reward_widgets::Picture(w, view, "Ball", "lottery_ball", eng::Vec2{size}, eng::Vec2{0.0f});
            b.picture = pic->GetComponent<eng::RectTransform>();
            b.icon = reward_widgets::Picture(w, b.picture.get(), "Skin", "", eng::Vec2{size * kBallPicture},
                                             eng::Vec2{0.0f});
            pic->gameObject().SetActive(false);
        }
        balls.push_back(std::move(b));
    }
}

// Hides and empties every ball first, then fills from index 0, so any ball the loop does not reach
// or passes over stays hidden. Without a shop nothing is filled and the result is 0.
int UILottery::FillBalls(int count) {
    for (Ball& b : balls) {
        b.skin.clear();
        b.flying = false;
        if (b.body) b.body->SetActive(false);
        if (b.picture) b.picture->gameObject().SetActive(false);
    }
    UIShop* shop = Shop();
    if (!shop) return 0;
    std::vector<std::string> bans;
    int shown = 0;
    const int n = std::min(count, static_cast<int>(balls.size()));
    for (int i = 0; i < n; ++i) {
        UIShopSlot* slot = shop->GetRandomSlot(kSkinsCategory, &bans);
        // The shop has no further gun to offer; the remaining balls stay hidden from the reset
        // above.
        if (!slot || !slot->item) break;
        const std::string name = slot->item->GetName();
        // Banned before the icon check, so a gun without a picture is not drawn again for the next
        // ball. The skipped ball gets no replacement: one such gun among six leaves at most five
        // shown.
        bans.push_back(name);
        eng::SpritePtr icon = slot->item->GetIcon();
        // A gun with nothing to show on its ball is passed over: the ball stays hidden.
        if (!icon) {
            eng::log::Warning("UILottery: \"{}\" has no picture; its ball is left out", name);
            continue;
        }
        Ball& b = balls[static_cast<size_t>(i)];
        b.skin = name;
        if (eng::GameObject* g = b.body.get()) {
            g->SetActive(true);
            g->SetName(name);
            // An earlier round leaves the bodies wherever they tumbled and, after a prize,
            // kinematic; position, scale and motion are all restored here.
            g->transform().SetPosition(drumPosition + SpawnPoint(i));
            g->transform().SetLocalScale(eng::Vec3{1.0f});
            SetBallDynamic(b, true);
        }
        if (eng::RectTransform* p = b.picture.get()) {
            p->gameObject().SetActive(true);
            // Undoes the growth and the spin that Prize leaves on the pictures.
            p->transform().SetLocalScale(eng::Vec3{1.0f});
            p->transform().SetLocalRotation(eng::Quat{});
        }
        if (eng::UiImage* img = b.icon.get()) {
            img->sprite = icon;
            img->preserveAspect = true;
            img->type = eng::UiImage::Type::Simple;
        }
        ++shown;
    }
    return shown;
}

int UILottery::shownBalls() const {
    return static_cast<int>(
        std::count_if(balls.begin(), balls.end(), [](const Ball& b) { return !b.skin.empty(); }));
}

// Going dynamic also clears both velocities and wakes the body, so a refilled ball starts from
// rest and falls at once instead of carrying on its old motion.
void UILottery::SetBallDynamic(Ball& b, bool dynamic) {
    eng::GameObject* g = b.body.get();
    auto* rb = g ? g->GetComponent<eng::Rigidbody>() : nullptr;
    if (!rb) return;
    rb->SetKinematic(!dynamic);
    if (dynamic) {
        rb->SetVelocity(eng::Vec3{0.0f});
        rb->SetAngularVelocity(eng::Vec3{0.0f});
        rb->WakeUp();
    }
}

// Prepares a whole new round each time the screen is enabled. The two early exits report the close
// and deactivate the object before `open_` is set, so FixedUpdate, LateUpdate and WatchAD do
// nothing in that case.
void UILottery::OnEnable() {
    UIScreen::OnEnable();
    for (auto& t : tweens_) t.Kill();
    tweens_.clear();
    closing_ = rolling_ = false;
    rolledBall = -1;
    UIShop* shop = Shop();
    // Nothing left to win: the lottery does not open.
    if (!shop || !shop->GetRandomSlot(kSkinsCategory)) {
        // The callback is copied before the call, so it may replace `onLotteryClose` without
        // destroying the function that is running.
        if (auto close = onLotteryClose) close();
        gameObject().SetActive(false);
        return;
    }
    LoadBalls(ballsCount);
    if (FillBalls(ballsCount) == 0) {
        eng::log::Warning("UILottery: no ball could be filled; the lottery closes");
        if (auto close = onLotteryClose) close();
        gameObject().SetActive(false);
        return;
    }
    open_ = true;
    // Taken before Prize can slow the game; Close restores this value.
    scaleBefore_ = TimeManager::CurrentScale();
    drumAngle_ = 0.0f;
    if (eng::GameObject* d = drum_.get()) d->SetActive(true);
    // The angle and the body are reset together, otherwise the first physics step would swing the
    // drum from its old rotation to the new angle.
    if (eng::Rigidbody* rb = drumBody_.get()) rb->SetRotation(eng::Quat{});
    if (eng::CanvasGroup* b = buttonCanvas.get()) {
        b->gameObject().SetActive(true);
        meta_tweens::SetGroup(b, 1.0f, true);
    }
    // Hidden and unusable at first; the delay below makes it pressable and then fades it in over
    // 0.5 s.
    meta_tweens::SetButtonLook(noThanks.get(), false, 0.0f);
    if (eng::Text* t = prizeText.get()) t->gameObject().SetActive(false);
    if (eng::RectTransform* d = drumView.get())
        if (auto* img = d->GetComponent<eng::UiImage>()) img->color.a = 1.0f;
    eng::WeakRef<eng::Button> no(noThanks.get());
    tweens_.push_back(ui_tweens::Delay(*this, kNoThanksAfter, [no] {
        if (!no) return;
        no->interactable = true;
        meta_tweens::FadeButton(no.get(), 0.5f, 1.0f);
    }));
    // The white flash the drum appears in.
    if (eng::UiImage* f = foreground.get()) {
        f->gameObject().SetActive(true);
        // The flash swallows touches until its fade ends, 0.25 + 0.3 = 0.55 s after opening.
        f->raycastTarget = true;
        f->color.a = 1.0f;
        eng::WeakRef<eng::UiImage> fg(f);
        tweens_.push_back(meta_tweens::Fade(f, 0.0f, 0.3f).SetDelay(0.25f).OnComplete([fg] {
            if (fg) fg->raycastTarget = false;
        }));
    }
    if (eng::CanvasGroup* g = group()) {
        g->alpha = 0.0f;
        g->interactable = true;
        fadeTween_.Kill();
        fadeTween_ = ui_tweens::FadeGroup(*g, 1.0f, 0.25f);
    }
}

// Once a ball is being rolled the drum stops turning, while the balls stay dynamic until Prize
// freezes them.
void UILottery::FixedUpdate() {
    if (!open_ || rolling_) return;
    // A full turn about x every second of game time, in step with the physics.
    eng::Rigidbody* rb = drumBody_.get();
    if (!rb) return;
    // At a step of 0.02 s this adds 7.2 degrees, so 50 steps make a turn; the remainder keeps the
    // angle below 360 however long the screen is open.
    drumAngle_ = std::fmod(
        drumAngle_ + 360.0f * (world().engine() ? world().engine()->time().fixedDeltaTime() : 0.02f), 360.0f);
    rb->MoveRotation(eng::Euler(eng::Vec3{drumAngle_, 0.0f, 0.0f}));
}

void UILottery::LateUpdate() {
    if (!open_) return;
    if (eng::RectTransform* d = drumView.get())
        d->transform().SetLocalRotation(eng::Euler(eng::Vec3{0.0f, 0.0f, drumAngle_}));
    PlaceBallPictures();
}

void UILottery::PlaceBallPictures() {
    // Seen along the drum's axis: the world's -z to the screen's right, y up; nearer balls (larger x) drawn
    // a little larger.
    for (Ball& b : balls) {
        eng::GameObject* g = b.body.get();
        eng::RectTransform* p = b.picture.get();
        // A flying ball is skipped because its picture now belongs to the tweens started in Prize;
        // following the body would overwrite them every frame.
        if (!g || !p || b.skin.empty() || b.flying) continue;
        const eng::Vec3 local = g->transform().position() - drumPosition;
        // A body 0.42 along +z from the centre is shown 79.8 units to the left.
        p->anchoredPosition = eng::Vec2{-local.z, local.y} * pixelsPerMetre;
        // At x = 0.4 the picture is drawn at 1.1 times its size; the clamp holds it between 0.8
        // and 1.2.
        const float depth = std::clamp(1.0f + local.x * 0.25f, 0.8f, 1.2f);
        p->transform().SetLocalScale(eng::Vec3{depth});
    }
}

// Only the buttons are locked while the video runs; `rolling_` is set when the reward arrives, so
// the drum keeps turning until then.
void UILottery::WatchAD() {
    if (!open_ || closing_ || rolling_) return;
    // Switches off both buttons at once, so neither a second video nor "no thanks" can be pressed
    // while this one is pending.
    if (eng::CanvasGroup* b = buttonCanvas.get()) b->interactable = false;
    eng::WeakRef<UILottery> self(this);
    Core::Advertisement::AdvertisingAdapter::ShowRewardedAd(
        [self](bool rewarded) {
            UILottery* l = self.get();
            // The screen may have been destroyed or closed during the video; the result is then
            // dropped.
            if (!l || l->closing_ || !l->open_) return;
            std::vector<int> shown;
            for (size_t i = 0; i < l->balls.size(); ++i)
                if (!l->balls[i].skin.empty()) shown.push_back(static_cast<int>(i));
            // Not rewarded, or no ball to roll: the lottery closes without a prize.
            if (!rewarded || shown.empty()) {
                l->Close();
                return;
            }
            l->rolling_ = true;
            if (eng::CanvasGroup* b = l->buttonCanvas.get()) {
                meta_tweens::SetGroup(b, 0.0f, false);
                b->gameObject().SetActive(false);
            }
            // `shown` holds indices into `balls`, and `rolledBall` is such an index: with shown =
            // {0, 2, 5}, drawing 1 rolls ball 2.
            l->rolledBall =
                shown[static_cast<size_t>(eng::Random::Shared().Range(0, static_cast<int>(shown.size())))];
            if (eng::RectTransform* d = l->drumView.get())
                l->tweens_.push_back(eng::DoShakePosition(d->transform(), 1.0f, 10.0f, 20, 90.0f, true)
                                         .SetIgnoreTimeScale()
                                         .SetLink(*d));
            // Kept in `tweens_`, so closing or reopening the lottery cancels a prize still
            // waiting.
            l->tweens_.push_back(ui_tweens::Delay(*l, 1.0f, [self] {
                if (self) self->Prize();
            }));
        },
        kPlacement);
}

void UILottery::Prize() {
    if (rolledBall < 0 || rolledBall >= static_cast<int>(balls.size())) return;
    Ball& prize = balls[static_cast<size_t>(rolledBall)];
    for (size_t i = 0; i < balls.size(); ++i) {
        Ball& b = balls[i];
        // Every body is frozen and marked as flying, the prize's too, before any picture is
        // animated.
        SetBallDynamic(b, false);
        b.flying = true;
        if (static_cast<int>(i) == rolledBall || b.skin.empty()) continue;
        eng::RectTransform* p = b.picture.get();
        if (!p) continue;
        const eng::Vec2 at = p->anchoredPosition;
        const float len = std::sqrt(at.x * at.x + at.y * at.y);
        // The direction from the centre is stretched to 1600 units: a ball at (30, 40) has length
        // 50 and moves by (960, 1280). A ball almost at the centre has no usable direction and
        // goes straight up.
        const eng::Vec2 out = len > 1e-3f ? at * (1600.0f / len) : eng::Vec2{0.0f, 1600.0f};
        tweens_.push_back(ui_tweens::MoveAnchored(*p, at + out, 2.0f).SetEase(eng::Ease::InSine));
        const float spin = eng::Random::Shared().Range(-720.0f, 720.0f);
        tweens_.push_back(eng::DoLocalRotate(p->transform(), eng::Vec3{0.0f, 0.0f, spin}, 2.0f,
                                             eng::RotateMode::FastBeyond360)
                              .SetIgnoreTimeScale()
                              .SetLink(*p));
    }
    if (eng::RectTransform* p = prize.picture.get()) {
        tweens_.push_back(ui_tweens::MoveAnchored(*p, eng::Vec2{0.0f, 10.0f}, 0.5f));
        // The growth waits until the 0.5 s move to the middle is over. A scale of 130 / 70, about
        // 1.86, brings the 95-unit ball to roughly 176 units.
        tweens_.push_back(ui_tweens::ScaleTo(p->transform(), 130.0f / 70.0f, 0.5f)
                              .SetDelay(0.6f)
                              .SetEase(eng::Ease::OutBack));
        tweens_.push_back(meta_tweens::SpinForever(&p->transform(), 4.0f, eng::Vec3{0.0f, 0.0f, 1.0f}));
    }
    if (eng::RectTransform* d = drumView.get())
        if (auto* img = d->GetComponent<eng::UiImage>())
            tweens_.push_back(meta_tweens::Fade(img, 0.0f, 0.5f));
    // Slow motion through the time service: eased down to 0.15 over 2 s of real time.
    TimeManager::PlaySlowmotion(kSlowmotionScale, 2.0f, eng::Ease::OutSine);
    if (eng::Haptics* h = eng::Haptics::Current()) h->Light();
    if (eng::Text* t = prizeText.get()) {
        UIShopSlot* slot = Shop() ? Shop()->GetItemSlot(prize.skin) : nullptr;
        // Falls back to the skin's name when the shop has no slot or item for it.
        t->text = "YOU GOT THE " + (slot && slot->item ? slot->item->GetTitle() : prize.skin) + "!";
        t->gameObject().SetActive(true);
        t->transform().SetLocalScale(eng::Vec3{0.0f});
        tweens_.push_back(
            meta_tweens::Scale(&t->transform(), 1.0f, 0.4f).SetDelay(0.8f).SetEase(eng::Ease::OutBack));
    }
    if (UIShop* shop = Shop()) {
        // The gun is granted as the prize appears, while `prize.skin` is still set; the end of
        // Close clears it.
        shop->BuyInstant(prize.skin, true, "random_ads");
        Purchase::Report(prize.skin, 0, Purchase::Through::Video);
    }
    tweens_.push_back(ui_tweens::Delay(*this, 3.5f, [this] { Close(); }));
}

// The callback runs at the start of the fade, not after it. `open_` stays true until the fade
// ends, so the pictures keep updating while the screen disappears.
void UILottery::Close() {
    if (closing_ || !gameObject().activeSelf()) return;
    // Set before the callback, so a callback that calls Close again returns at once.
    closing_ = true;
    if (auto close = onLotteryClose) close();
    // The time scale goes back to what it was when the lottery opened, through the time service.
    TimeManager::SetTimescale(scaleBefore_);
    if (eng::CanvasGroup* b = buttonCanvas.get()) b->interactable = false;
    if (eng::Button* n = noThanks.get()) n->interactable = false;
    eng::CanvasGroup* g = group();
    eng::WeakRef<UILottery> self(this);
    // Shared end of both closing paths. It stops the round's tweens, empties the balls and resets
    // the flags, then deactivates the object last, after `onScreenClose` has run.
    auto finish = [self] {
        UILottery* l = self.get();
        if (!l) return;
        for (auto& t : l->tweens_) t.Kill();
        l->tweens_.clear();
        l->open_ = false;
        l->rolling_ = false;
        for (Ball& b : l->balls) {
            if (b.body) b.body->SetActive(false);
            b.skin.clear();
        }
        if (eng::GameObject* d = l->drum_.get()) d->SetActive(false);
        l->closing_ = false;
        l->hiding_ = false;
        if (auto cb = l->onScreenClose) cb();
        l->gameObject().SetActive(false);
    };
    if (g) {
        hiding_ = true;
        g->interactable = false;
        fadeTween_.Kill();
        fadeTween_ = ui_tweens::FadeGroup(*g, 0.0f, 0.55f).SetDelay(0.25f).OnComplete(finish);
    } else {
        // Without a group there is nothing to fade, but the wait is the same: 0.25 + 0.55 = 0.8 s.
        ui_tweens::Delay(*this, 0.8f, finish);
    }
}

// Builds the widgets once, with `drumView` as the mark that it is done. Without a rectangle on the
// root nothing is built and the widget references stay empty, which is why the other methods check
// them.
void UILottery::BuildScreen() {
    auto* root = gameObject().GetComponent<eng::RectTransform>();
    if (!root || drumView) return;
    eng::World& w = world();
    namespace rw = reward_widgets;
    rw::Shade(*root, eng::Color{0.02f, 0.12f, 0.10f, 0.95f});
    rw::Label(w, root, "Title", eng::Vec2{960.0f, 140.0f}, eng::Vec2{0.0f, 720.0f}, 96.0f, "LOTTERY",
              eng::Color{0.55f, 1.0f, 0.6f, 1.0f});
    rw::Label(w, root, "Subtitle", eng::Vec2{960.0f, 90.0f}, eng::Vec2{0.0f, 610.0f}, 52.0f,
              "ONE OF THESE GUNS IS YOURS");
    // Uses the same units per metre as the ball pictures, so the balls fit inside the drawn drum:
    // 2 * 1.7 * 190 = 646 units.
    const float drumSize = 2.0f * (drumRadius + kWall) * pixelsPerMetre;
    eng::UiImage* drumImage = rw::Picture(w, root, "Drum", "lottery_drum", eng::Vec2{drumSize}, kDrumAt);
    drumView = drumImage->GetComponent<eng::RectTransform>();
    eng::RectTransform* view = eng::CreateUiObject(w, "Balls", root);
    view->SetFixed(eng::Vec2{0.5f, 0.5f}, eng::Vec2{drumSize}, kDrumAt);
    ballsView = view;
    eng::RectTransform* buttons = eng::CreateUiObject(w, "Buttons", root);
    buttons->SetFixed(eng::Vec2{0.5f, 0.5f}, eng::Vec2{1080.0f, 500.0f}, eng::Vec2{0.0f, -560.0f});
    // One group holds both buttons, so WatchAD and Close can lock them together.
    buttonCanvas = buttons->gameObject().AddComponent<eng::CanvasGroup>();
    eng::Button* ad = rw::Button(w, buttons, "RollButton", eng::Vec2{560.0f, 160.0f}, eng::Vec2{0.0f, 90.0f},
                                 eng::Color{1.0f, 0.62f, 0.10f, 1.0f}, "     ROLL", 68.0f);
    rw::Picture(w, ad->GetComponent<eng::RectTransform>(), "Video", "video", eng::Vec2{100.0f},
                eng::Vec2{-170.0f, 0.0f});
    adButton = ad;
    noThanks = rw::Button(w, buttons, "NoThanks", eng::Vec2{420.0f, 110.0f}, eng::Vec2{0.0f, -110.0f},
                          eng::Color{0.3f, 0.3f, 0.4f, 1.0f}, "NO, THANKS", 48.0f);
    prizeText = rw::Label(w, root, "Prize", eng::Vec2{960.0f, 120.0f}, eng::Vec2{0.0f, -260.0f}, 76.0f, "",
                          eng::Color{1.0f, 0.85f, 0.3f, 1.0f});
    prizeText->gameObject().SetActive(false);
    eng::UiImage* fg = rw::Picture(w, root, "Foreground", "", eng::Vec2{0.0f}, eng::Vec2{0.0f},
                                   eng::Color{1.0f, 1.0f, 1.0f, 0.0f});
    // Anchors from 0 to 1 with no size difference stretch the flash over the whole root, whatever
    // its size.
    if (auto* r = fg->GetComponent<eng::RectTransform>()) {
        r->anchorMin = eng::Vec2{0.0f};
        r->anchorMax = eng::Vec2{1.0f};
        r->sizeDelta = eng::Vec2{0.0f};
        r->anchoredPosition = eng::Vec2{0.0f};
    }
    fg->sprite = nullptr;
    fg->type = eng::UiImage::Type::Simple;
    foreground = fg;
}
