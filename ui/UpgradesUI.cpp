/*
 * Runs the upgrades screen: it keeps working copies of the upgrade assets, builds a row for each
 * of the first three and sells levels for coins or for a watched video. One index ties a row, its
 * upgrade and its entry in randomVideoUpgrades together, so their order must stay the same. Awake
 * loads the levels, and the first Show builds the rows, wires the buttons and draws the video
 * rows. A purchase raises and saves the level, tells listeners and then redraws the rows, which is
 * where texts, colours and button states are decided.
 */
#include "ui/UpgradesUI.h"

#include <algorithm>
#include <cmath>

#include "ads/AdvertisingAdapter.h"
#include "core/User.h"
#include "core/UserData.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/Haptics.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/store/Prefs.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/IconFactory.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "ui/Purchases.h"
#include "ui/UIManager.h"
#include "ui/UIPerfectButton.h"
#include "ui/UIStart.h"
#include "ui/UiTweens.h"

namespace {

// Button colours by state: the coin colour serves both an affordable price and a row at its top
// level, the grey one a price above the balance.
const eng::Color kCoinFace{0.24f, 0.76f, 0.35f, 1.0f};
const eng::Color kVideoFace{1.0f, 0.62f, 0.10f, 1.0f};
const eng::Color kDisabledFace{0.45f, 0.47f, 0.52f, 1.0f};

// Best fit shrinks long text down to half the given size, so 56 may go as low as 28. Raycasts are
// off so that a label lying over a button doesn't take its presses.
eng::Text* Label(eng::World& w, eng::RectTransform* parent, const std::string& name, eng::Vec2 anchor,
                 eng::Vec2 size, eng::Vec2 position, float fontSize, eng::TextAnchor align) {
    eng::RectTransform* r = eng::CreateUiObject(w, name, parent);
    r->SetFixed(anchor, size, position);
    auto* t = r->gameObject().AddComponent<eng::Text>();
    t->fontSize = fontSize;
    t->bestFit = true;
    t->minSize = fontSize * 0.5f;
    t->maxSize = fontSize;
    t->alignment = align;
    t->raycastTarget = false;
    return t;
}

// The panel image sits on the button's own object, which is where UpdateUpgradeAvailability looks
// for it when it recolours the row's button.
eng::Button* Body(eng::World& w, eng::RectTransform* parent, const std::string& name, eng::Vec2 anchor,
                  eng::Vec2 size, eng::Vec2 position, eng::Color color) {
    eng::RectTransform* r = eng::CreateUiObject(w, name, parent);
    r->SetFixed(anchor, size, position);
    auto* img = r->gameObject().AddComponent<eng::UiImage>();
    img->sprite = eng::IconFactory::RoundedPanel();
    img->type = eng::UiImage::Type::Sliced;
    img->color = color;
    return r->gameObject().AddComponent<eng::Button>();
}

// An empty container filling the button. Its children are shown or hidden together by switching
// this one object.
eng::RectTransform* Face(eng::World& w, eng::RectTransform* parent, const std::string& name) {
    eng::RectTransform* r = eng::CreateUiObject(w, name, parent);
    r->StretchToParent();
    return r;
}

}  // namespace

// Goes through the perfect button, so it gives null when either of the two is missing; callers
// check for that.
eng::Button* UIUpgradeSlot::button() const {
    UIPerfectButton* p = perfectButton.get();
    return p ? p->button.get() : nullptr;
}

// Builds the fixed parts of one row and stores references to the parts that change. Titles, prices
// and button state are left for UpdateUpgradeAvailability to fill in.
UIUpgradeSlot* UIUpgradeSlot::Create(eng::World& w, eng::RectTransform* parent, eng::Vec2 size, float y) {
    eng::RectTransform* root = eng::CreateUiObject(w, "UpgradeSlot", parent);
    root->SetFixed(eng::Vec2{0.5f, 1.0f}, size, eng::Vec2{0.0f, y});
    auto* back = root->gameObject().AddComponent<eng::UiImage>();
    back->sprite = eng::IconFactory::RoundedPanel();
    back->type = eng::UiImage::Type::Sliced;
    back->color = eng::Color{0.16f, 0.22f, 0.40f, 1.0f};
    back->raycastTarget = false;
    auto* slot = root->gameObject().AddComponent<UIUpgradeSlot>();
    const eng::TextAnchor left = eng::TextAnchor::MiddleLeft;
    slot->titleText = Label(w, root, "Title", eng::Vec2{0.0f, 1.0f}, eng::Vec2{520.0f, 70.0f},
                            eng::Vec2{300.0f, -55.0f}, 52.0f, left);
    slot->effectText = Label(w, root, "Effect", eng::Vec2{0.0f, 1.0f}, eng::Vec2{520.0f, 60.0f},
                             eng::Vec2{300.0f, -125.0f}, 40.0f, left);
    slot->levelText = Label(w, root, "Level", eng::Vec2{0.0f, 0.0f}, eng::Vec2{520.0f, 50.0f},
                            eng::Vec2{300.0f, 45.0f}, 36.0f, left);
    // The button hangs from the row's right edge: half its width plus a margin of 30 gives an x of
    // -165 - 30 = -195.
    const eng::Vec2 buttonSize{330.0f, 140.0f};
    eng::Button* b = Body(w, root, "Button", eng::Vec2{1.0f, 0.5f}, buttonSize,
                          eng::Vec2{-buttonSize.x * 0.5f - 30.0f, 0.0f}, kCoinFace);
    auto* bRect = b->gameObject().GetComponent<eng::RectTransform>();
    slot->normalGroup = Face(w, bRect, "Coins");
    // UpdateUpgradeAvailability finds this object by the name "Coin" under the normal group, so a
    // rename here must be made there too.
    eng::RectTransform* coin = eng::CreateUiObject(w, "Coin", slot->normalGroup.get());
    coin->SetFixed(eng::Vec2{0.0f, 0.5f}, eng::Vec2{70.0f}, eng::Vec2{55.0f, 0.0f});
    auto* coinImage = coin->gameObject().AddComponent<eng::UiImage>();
    coinImage->sprite = eng::IconFactory::Get("coin");
    coinImage->raycastTarget = false;
    slot->upgradeValue = Label(w, bRect, "Value", eng::Vec2{0.5f, 0.5f}, eng::Vec2{220.0f, 120.0f},
                               eng::Vec2{35.0f, 0.0f}, 56.0f, eng::TextAnchor::MiddleCenter);
    slot->adGroup = Face(w, bRect, "Video");
    eng::RectTransform* video = eng::CreateUiObject(w, "VideoIcon", slot->adGroup.get());
    video->SetFixed(eng::Vec2{0.5f, 0.5f}, eng::Vec2{100.0f}, eng::Vec2{0.0f, 0.0f});
    auto* videoImage = video->gameObject().AddComponent<eng::UiImage>();
    videoImage->sprite = eng::IconFactory::Get("video");
    videoImage->raycastTarget = false;
    // Automatic play is off because the animation belongs to video rows only, which start it
    // through a delayed call.
    auto* perfect = b->gameObject().AddComponent<UIPerfectButton>();
    perfect->playOnAwake = false;
    perfect->button = b;
    slot->perfectButton = perfect;
    eng::RectTransform* marker = eng::CreateUiObject(w, "Notification", bRect);
    marker->SetFixed(eng::Vec2{1.0f, 1.0f}, eng::Vec2{46.0f}, eng::Vec2{-8.0f, -8.0f});
    auto* markerImage = marker->gameObject().AddComponent<eng::UiImage>();
    markerImage->sprite = eng::IconFactory::Get("star");
    markerImage->color = eng::Color{1.0f, 0.85f, 0.2f, 1.0f};
    markerImage->raycastTarget = false;
    slot->notifications = marker;
    return slot;
}

// An assigned currencyInterface wins over the user data. The result is null when neither exists.
ICurrency* UpgradesUI::Wallet() const {
    return currencyInterface ? currencyInterface : static_cast<ICurrency*>(UserData::instance);
}

// Without a wallet the balance counts as 0, so any upgrade with a positive price is unaffordable.
int UpgradesUI::Balance() const {
    ICurrency* w = Wallet();
    return w ? w->GetMoneys(false, MoneyType::MainCurrency) : 0;
}

// Levels are loaded before the save handler is subscribed, so a save can't run over an unfilled
// list. The open button waits for game init because it is placed on the UIStart module.
void UpgradesUI::Awake() {
    UIScreen::Awake();
    LoadUpgrades();
    if (User* hub = User::instance) {
        hub->onApplicationSaved.Subscribe(lifetime(), [this] { SaveLevels(); });
        hub->onGameInit.Subscribe(lifetime(), [this] { AddOpenButton(); });
    }
}

// Copies each asset, so level changes stay in this screen's list and don't touch the shared asset.
// Empty references are skipped and the later ones move up: with the second of three missing, the
// third gets index 1.
void UpgradesUI::LoadUpgrades() {
    upgrades.clear();
    for (const auto& ref : upgradeAssets) {
        if (const Upgrade* a = ref.get()) {
            upgrades.push_back(*a);
            upgrades.back().LoadLevel();
        }
    }
}

// Stops at three, the same limit BuildScreen uses for rows.
void UpgradesUI::SaveLevels() const {
    for (size_t i = 0; i < upgrades.size() && i < 3; ++i) upgrades[i].SaveLevel();
}

// The setup inside the started_ block must run once only: subscribing the buttons again would make
// one press buy twice.
void UpgradesUI::Show() {
    if (isShown()) return;
    if (!started_) {
        started_ = true;
        // The rows are built the first time the screen opens.
        BuildScreen();
        if (eng::Button* b = closeButton.get()) b->onClick.Subscribe(lifetime(), [this] { Hide(); });
        // The index is captured by value, so each handler keeps its own row number after the loop
        // has moved on.
        for (size_t i = 0; i < slots.size(); ++i)
            if (UIUpgradeSlot* s = slots[i].get())
                if (eng::Button* b = s->button())
                    b->onClick.Subscribe(lifetime(), [this, i] { PurchaseUpgrade(static_cast<int>(i)); });
        // Two draws in 0 … 2 (they may be the same upgrade).
        randomVideoUpgrades.clear();
        // The draw is limited to upgrades that get a row. If both draws give 1, only row 1 offers
        // a video.
        const int count = std::min<int>(3, static_cast<int>(upgrades.size()));
        if (count > 0)
            for (int k = 0; k < 2; ++k) randomVideoUpgrades.push_back(eng::Random::Shared().Range(0, count));
        // The markers pulse between their normal size and 1.2 without end, on real time, so slow
        // motion doesn't affect them.
        for (auto& ref : slots)
            if (UIUpgradeSlot* s = ref.get())
                if (eng::RectTransform* m = s->notifications.get())
                    ui_tweens::ScaleTo(m->transform(), 1.2f, 1.0f).SetLoops(-1, eng::LoopType::Yoyo);
    }
    // The rows are refreshed at every opening, not just the first, since the balance may have
    // changed while the screen was closed.
    UIScreen::Show();
    UpdateUpgradesAvailability();
}

bool UpgradesUI::IsVideoUpgrade(int i) const {
    return std::find(randomVideoUpgrades.begin(), randomVideoUpgrades.end(), i) != randomVideoUpgrades.end();
}

std::string UpgradesUI::EffectText(int i) const {
    if (i < 0 || i >= static_cast<int>(upgrades.size())) return {};
    const long v = std::lround(upgrades[static_cast<size_t>(i)].Value());
    switch (i) {
        case 0: return "+" + std::to_string(v) + " COINS PER KILL";
        case 1: return "+" + std::to_string(v) + "% LEVEL COINS";
        case 2: return std::to_string(v) + " COINS A MINUTE AWAY";
        default: return std::to_string(v);
    }
}

// The delay starts again from zero on each full pass and grows by a second per video row. With
// rows 0 and 2 on video, their animations start after 1 s and 2 s.
void UpgradesUI::UpdateUpgradesAvailability() {
    runButtonDelay = 0.0f;
    for (int i = 0; i < static_cast<int>(slots.size()); ++i) UpdateUpgradeAvailability(i);
}

// Picks one of three states in a fixed order: top level, video, then coin price. The top level
// comes first so that a finished upgrade can't go on offering a video.
void UpgradesUI::UpdateUpgradeAvailability(int i) {
    if (i < 0 || i >= static_cast<int>(slots.size()) || i >= static_cast<int>(upgrades.size())) return;
    UIUpgradeSlot* slot = slots[static_cast<size_t>(i)].get();
    if (!slot) return;
    // A delayed start left from the previous pass is called off, or it could animate a row that
    // has since changed to a coin price.
    if (i < 3) runButtonDelayTween[static_cast<size_t>(i)].Kill();
    const Upgrade& u = upgrades[static_cast<size_t>(i)];
    UIPerfectButton* perfect = slot->perfectButton.get();
    eng::Button* b = slot->button();
    auto* face = b ? b->GetComponent<eng::UiImage>() : nullptr;
    auto showFace = [slot](bool video) {
        if (eng::RectTransform* n = slot->normalGroup.get()) n->gameObject().SetActive(!video);
        if (eng::RectTransform* a = slot->adGroup.get()) a->gameObject().SetActive(video);
    };
    if (eng::Text* t = slot->titleText.get()) t->text = u.description.empty() ? u.name : u.description;
    if (eng::Text* t = slot->effectText.get()) t->text = EffectText(i);
    if (u.AtMax()) {
        // Removes every copy of the index, as the two draws may have been equal.
        randomVideoUpgrades.erase(std::remove(randomVideoUpgrades.begin(), randomVideoUpgrades.end(), i),
                                  randomVideoUpgrades.end());
        if (b) b->interactable = false;
        if (face) face->color = kCoinFace;
        if (eng::Text* t = slot->upgradeValue.get()) t->text = "MAX";
        if (perfect) perfect->StopAnimation(false);
        showFace(false);
        // Hides the coin beside "MAX". Nothing in this function shows it again, which fits a level
        // that only rises during play.
        if (eng::RectTransform* n = slot->normalGroup.get())
            if (auto* coin = n->gameObject().transform().Find("Coin")) coin->gameObject().SetActive(false);
    } else if (IsVideoUpgrade(i)) {
        runButtonDelay += 1.0f;
        if (perfect) perfect->StopAnimation(false);
        showFace(true);
        if (b) b->interactable = true;
        if (face) face->color = kVideoFace;
        // The delay is linked to this screen, not to the button, so the callback checks through a
        // weak reference that the button still exists.
        eng::WeakRef<UIPerfectButton> ref(perfect);
        if (i < 3)
            runButtonDelayTween[static_cast<size_t>(i)] = ui_tweens::Delay(*this, runButtonDelay, [ref] {
                if (UIPerfectButton* p = ref.get()) p->PlayAnimation(true);
            });
    } else {
        showFace(false);
        const int price = u.NextPrice();
        if (eng::Text* t = slot->upgradeValue.get()) t->text = std::to_string(price);
        // A price equal to the balance is affordable: 500 coins buy an upgrade that costs 500.
        const bool affordable = price <= Balance();
        if (b) b->interactable = affordable;
        if (face) face->color = affordable ? kCoinFace : kDisabledFace;
    }
    // Levels are stored from zero and shown from one, so currentLevel 0 reads "LEVEL 1".
    if (eng::Text* t = slot->levelText.get()) t->text = "LEVEL " + std::to_string(u.currentLevel + 1);
}

// Answers for coins only: a row on video counts as unavailable even when the balance would cover
// its price.
bool UpgradesUI::isUpgradeAvailable(int i) const {
    if (i < 0 || i >= static_cast<int>(upgrades.size())) return false;
    const Upgrade& u = upgrades[static_cast<size_t>(i)];
    if (IsVideoUpgrade(i) || u.AtMax()) return false;
    return u.NextPrice() <= Balance();
}

int UpgradesUI::GetAvailableUpgradesCount() const {
    int n = 0;
    for (int i = 0; i < static_cast<int>(upgrades.size()); ++i) n += isUpgradeAvailable(i) ? 1 : 0;
    return n;
}

// Chooses among upgrades that are below their top level, not on video yet and too dear for the
// balance. It only records the index; the row changes its face at the next
// UpdateUpgradesAvailability.
void UpgradesUI::AddRandomVideoUpgrade() {
    std::vector<int> candidates;
    for (int i = 0; i < static_cast<int>(upgrades.size()); ++i)
        if (!IsVideoUpgrade(i) && !isUpgradeAvailable(i) && !upgrades[static_cast<size_t>(i)].AtMax())
            candidates.push_back(i);
    if (candidates.empty()) return;
    randomVideoUpgrades.push_back(
        candidates[static_cast<size_t>(eng::Random::Shared().Range(0, static_cast<int>(candidates.size())))]);
}

// A press on a video row goes to the ad and takes no coins. Otherwise the level limit and balance
// are checked again here, so the sale doesn't rely on the button's state being up to date.
void UpgradesUI::PurchaseUpgrade(int i) {
    if (i < 0 || i >= static_cast<int>(upgrades.size())) return;
    if (IsVideoUpgrade(i)) {
        GetUpgradeAD(i);
        return;
    }
    Upgrade& u = upgrades[static_cast<size_t>(i)];
    if (u.AtMax()) return;
    // Read before the level rises, so the amount taken and the amount reported are the same.
    const int price = u.NextPrice();
    ICurrency* wallet = Wallet();
    if (!wallet || price > Balance()) return;
    wallet->RemoveMoneys(price, false, MoneyType::MainCurrency, 0.5f);
    u.currentLevel += 1;
    u.SaveLevel();
    Purchase::Report(u.name, price, Purchase::Through::Coins);
    // Raised after the level is saved, so listeners see the new level. The last argument is false
    // for coins and true for a video.
    onUpgradePurchase.Raise(u, i, false);
    if (eng::Haptics* h = eng::Haptics::Current()) h->Light();
    // All rows are refreshed, not just this one, because they share one balance and another price
    // may now be out of reach.
    UpdateUpgradesAvailability();
}

// The index waits in a field until the ad's callback reads it. The button is disabled meanwhile,
// so the same row can't ask for a second ad.
void UpgradesUI::GetUpgradeAD(int upgradeIndex) {
    WatchADUpgradeIndex = upgradeIndex;
    if (upgradeIndex >= 0 && upgradeIndex < static_cast<int>(slots.size()))
        if (UIUpgradeSlot* s = slots[static_cast<size_t>(upgradeIndex)].get())
            if (eng::Button* b = s->button()) b->interactable = false;
    // The ad may end after this screen is gone, so the callback holds a weak reference instead of
    // this.
    eng::WeakRef<UpgradesUI> self(this);
    Core::Advertisement::AdvertisingAdapter::ShowRewardedAd(
        [self](bool rewarded) {
            if (UpgradesUI* s = self.get()) s->GetUpgradeADCallback(rewarded);
        },
        kUpgradesPlacement);
}

// An ad that gave no reward changes no level and goes straight to the refresh, which makes the
// video button pressable again.
void UpgradesUI::GetUpgradeADCallback(bool success) {
    const int i = WatchADUpgradeIndex;
    if (i < 0 || i >= static_cast<int>(upgrades.size())) return;
    Upgrade& u = upgrades[static_cast<size_t>(i)];
    if (success && !u.AtMax()) {
        u.currentLevel += 1;
        u.SaveLevel();
        Purchase::Report(u.name, 0, Purchase::Through::Video);
        if (eng::Haptics* h = eng::Haptics::Current()) h->Light();
        // The video offer is used up by one reward. Dropping the index before the refresh puts the
        // row back on its coin price.
        randomVideoUpgrades.erase(std::remove(randomVideoUpgrades.begin(), randomVideoUpgrades.end(), i),
                                  randomVideoUpgrades.end());
        onUpgradePurchase.Raise(u, i, true);
    } else if (success) {
        return;
    }
    UpdateUpgradesAvailability();
}

// Does nothing if the button already exists, so a repeated game init adds no second one. Without
// the start screen or its rect it returns and leaves openButton unset, so a later call can still
// succeed.
void UpgradesUI::AddOpenButton() {
    if (openButton) return;
    UIStart* start = UIManager::GetModule<UIStart>();
    auto* root = start ? start->GetComponent<eng::RectTransform>() : nullptr;
    if (!root) return;
    // Under the shop's button at the top right.
    eng::Button* b = Body(world(), root, "UpgradesButton", eng::Vec2{1.0f, 1.0f}, eng::Vec2{240.0f, 110.0f},
                          eng::Vec2{-150.0f, -480.0f}, eng::Color{0.36f, 0.42f, 0.85f, 1.0f});
    Label(world(), b->gameObject().GetComponent<eng::RectTransform>(), "Label", eng::Vec2{0.5f, 0.5f},
          eng::Vec2{220.0f, 90.0f}, eng::Vec2{0.0f}, 40.0f, eng::TextAnchor::MiddleCenter)
        ->text = "UPGRADES";
    openButton = b;
    b->onClick.Subscribe(lifetime(), [this] { Show(); });
}

// Existing slots mean the layout is already there, so it is left untouched. Upgrades must be
// loaded first, since their number sets the number of rows.
void UpgradesUI::BuildScreen() {
    auto* root = gameObject().GetComponent<eng::RectTransform>();
    if (!root || !slots.empty()) return;
    eng::World& w = world();
    // The dark backdrop is added only when the object has no image of its own.
    if (!gameObject().GetComponent<eng::UiImage>()) {
        auto* shade = gameObject().AddComponent<eng::UiImage>();
        shade->color = eng::Color{0.06f, 0.08f, 0.16f, 0.96f};
    }
    Label(w, root, "Title", eng::Vec2{0.5f, 1.0f}, eng::Vec2{800.0f, 120.0f}, eng::Vec2{0.0f, -300.0f}, 88.0f,
          eng::TextAnchor::MiddleCenter)
        ->text = "UPGRADES";
    // Rows are 300 apart and 260 high, which leaves a gap of 40: their y values are -520, -820 and
    // -1120.
    const eng::Vec2 slotSize{960.0f, 260.0f};
    for (size_t i = 0; i < upgrades.size() && i < 3; ++i)
        slots.emplace_back(
            UIUpgradeSlot::Create(w, root, slotSize, -520.0f - static_cast<float>(i) * 300.0f));
    closeButton = Body(w, root, "CloseButton", eng::Vec2{0.5f, 0.0f}, eng::Vec2{420.0f, 130.0f},
                       eng::Vec2{0.0f, 330.0f}, eng::Color{0.85f, 0.25f, 0.25f, 1.0f});
    // The caption is a sibling placed over the button, not its child, so moving the button means
    // moving this too. Presses pass through it because Label turns raycasts off.
    Label(w, root, "CloseLabel", eng::Vec2{0.5f, 0.0f}, eng::Vec2{400.0f, 120.0f}, eng::Vec2{0.0f, 330.0f},
          60.0f, eng::TextAnchor::MiddleCenter)
        ->text = "BACK";
}
