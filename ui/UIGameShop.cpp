/*
 * Offers a few items of the skin shop in a panel that slides up, for coins or, in one slot, for a
 * rewarded video. Show checks IsAvailable, builds the panel once, resets it and lets LoadSlots
 * choose an item and a price per slot. A click leads to BuyItem or BuyForReward, both of which
 * hand the item over through Grant and then close. Hide is the common way out: it saves the number
 * of showings and the stage, which decide what the next Show offers and whether it opens at all.
 * From the start of Hide, closing_ blocks further purchases while the panel is still sliding out.
 */
#include "ui/UIGameShop.h"

#include <algorithm>
#include <cmath>

#include "ads/AdvertisingAdapter.h"
#include "core/AudioHandler.h"
#include "core/Extensions.h"
#include "core/UserData.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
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
#include "levels/StageManager.h"
#include "ui/Purchases.h"
#include "ui/UIGame.h"
#include "ui/UIGameShopSlot.h"
#include "ui/UIManager.h"
#include "ui/UIShop.h"
#include "ui/UIShopSlot.h"
#include "ui/UiTweens.h"

namespace {

constexpr float kSlideInTime = 0.55f;
constexpr float kSlideOutTime = 0.4f;
constexpr float kNoThanksFade = 0.35f;
constexpr float kSlotPopTime = 0.5f;
// Distance between slot centres; with slots 310 wide it leaves a gap of 30.
constexpr float kSlotSpacing = 340.0f;
const eng::Vec2 kSlotSize{310.0f, 470.0f};

// Without a stage manager this gives 0, the same as the default of the saved stage, so on a fresh
// save IsAvailable then answers false.
int CurrentStageID() {
    StageManager* stages = StageManager::instance.get();
    return stages ? stages->currentStageID : 0;
}

// Empty parts are dropped, so "a,,b," gives a and b, and the trailing comma JoinNames writes does
// no harm. Item names must not contain a comma, or they would come back as two names.
std::vector<std::string> SplitNames(const std::string& text) {
    std::vector<std::string> names;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) names.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

std::string JoinNames(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& n : names) text += n + ",";
    return text;
}

// An entry whose item is gone gives an empty name, which StillSold refuses, so such an entry is
// not offered.
std::string NameOf(const UIGameShop::ItemData& d) {
    const UIShopItem* item = d.shopItem.get();
    return item ? item->name : std::string{};
}

}  // namespace

// The list price holds for the first pass through the list, and each further pass adds one
// kLoopPriceStep. With length 3, t = 2 adds nothing, t = 3 gives (4 + 2) / 3 = 2 passes and one
// step, and t = 6 gives 3 passes and two steps. The early return also keeps the division from a
// zero length.
int UIGameShop::SlotPrice(int listPrice, int t, int length, bool increaseEveryLoop) {
    if (length <= 0) return listPrice;
    int price = listPrice;
    if (increaseEveryLoop && t >= length) {
        const int passes = (t + 1 + length - 1) / length;  // ceil((t + 1) / length)
        price += kLoopPriceStep * (passes - 1);
    }
    return price;
}

void UIGameShop::Awake() {
    UIScreen::Awake();
    // TakeFromQueue indexes slotsData by slot number without a check, so there must be an entry,
    // even an empty one, for every slot.
    if (slotsData.size() < kSlots) slotsData.resize(kSlots);
}

// Can still be null when neither wallet exists; callers check for it.
ICurrency* UIGameShop::Wallet() const {
    return currencyInterface ? currencyInterface : static_cast<ICurrency*>(UserData::instance);
}

UIShop* UIGameShop::Shop() const {
    if (UIShop* s = shop.get()) return s;
    return UIManager::GetModule<UIShop>();
}

UIGameShopSlot* UIGameShop::SlotAt(int slot) const {
    if (slot < 0 || slot >= static_cast<int>(shopSlots.size())) return nullptr;
    return shopSlots[static_cast<size_t>(slot)].get();
}

// True only when the skin shop exists, knows the name and still has the item for sale. Purchases
// ask again at the moment of buying, as the answer may have changed since the slots were filled.
bool UIGameShop::StillSold(const std::string& name) const {
    UIShop* s = Shop();
    if (!s || name.empty()) return false;
    UIShopSlot* slot = s->GetItemSlot(name);
    return slot && slot->IsAvailableToBuy();
}

bool UIGameShop::IsAvailable() const {
    UIShop* s = Shop();
    if (!s) return false;
    bool any = false;
    for (UIShopSlot* slot : s->GetCategorySlots(shopCategory))
        if (slot->IsAvailableToBuy()) {
            any = true;
            break;
        }
    // Hide saves the stage the shop was closed on, so the shop does not open a second time while
    // the stage id stays the same.
    return any && CurrentStageID() != eng::Prefs::GetInt(kLastCompleteStageKey, 0);
}

// Puts everything where the opening animations start from. It needs the references BuildScreen
// sets, so Show calls it after building.
void UIGameShop::Reset() {
    if (eng::CanvasGroup* g = noThanksGroup.get()) {
        g->alpha = 0.0f;
        g->interactable = false;
        g->blocksRaycasts = false;
    }
    if (eng::RectTransform* p = mainPanel.get()) p->anchoredPosition.y = kPanelHiddenY;
    for (auto& ref : shopSlots)
        if (UIGameShopSlot* slot = ref.get()) {
            slot->transform().SetLocalScale(eng::Vec3{0.0f});
            slot->gameObject().SetActive(false);
        }
}

void UIGameShop::Show() {
    if (isShown() || !IsAvailable()) return;
    closing_ = false;
    // The panel is built the first time it is needed (most levels never show it).
    if (!screenBuilt_) {
        screenBuilt_ = true;
        BuildScreen();
        if (eng::Button* b = noThanksButton.get()) b->onClick.Subscribe(lifetime(), [this] { Hide(); });
    }
    Reset();
    // Read afresh on each showing: LoadSlots raises the count in memory only, and Hide is what
    // saves it.
    totalTryCount = eng::Prefs::GetInt(kTotalTryCountKey, 0);
    if (UIGame* hud = UIManager::GetModule<UIGame>()) hud->Hide();
    if (AudioHandler* audio = AudioHandler::instance) audio->PlayClip("UI_gameShop_open");
    LoadSlots();
    UIScreen::Show();
    // The previous Hide switched the buttons off, and the panel is reused.
    SetButtonsInteractable(true);
    panelTween_.Kill();
    if (eng::RectTransform* p = mainPanel.get())
        panelTween_ = ui_tweens::MoveAnchored(*p, eng::Vec2{p->anchoredPosition.x, 0.0f}, kSlideInTime)
                          .SetEase(eng::Ease::OutQuart);
    noThanksTween_.Kill();
    // The way out stays invisible and dead for kNoThanksAfter, then fades in and takes presses
    // only once fully visible. noThanksTween_ holds just the delay, so Hide cannot stop the fade
    // through it; that is why closing_ is checked again when the fade ends.
    noThanksTween_ = ui_tweens::Delay(*this, kNoThanksAfter, [this] {
        eng::CanvasGroup* g = noThanksGroup.get();
        if (!g || closing_) return;
        ui_tweens::FadeGroup(*g, 1.0f, kNoThanksFade).OnComplete([this] {
            if (eng::CanvasGroup* group = noThanksGroup.get(); group && !closing_) {
                group->interactable = true;
                group->blocksRaycasts = true;
            }
        });
    });
}

// Gives slot s the next item of its saved, shuffled queue, or null when there is nothing to offer.
// The lower slots must be filled already, since their offers are skipped. A name leaves the queue
// when it is offered, bought or not, so the others get their turn before a new shuffle. With
// "A,B,C," saved and A shown by slot 0, slot 1 gets B and "A,C," is saved.
const UIGameShop::ItemData* UIGameShop::TakeFromQueue(int s) {
    const std::vector<ItemData>& list = slotsData[static_cast<size_t>(s)].slots;
    auto entryNamed = [&list](const std::string& name) -> const ItemData* {
        for (const ItemData& d : list)
            if (NameOf(d) == name) return &d;
        return nullptr;
    };
    // A saved queue keeps only what can still be offered: an item owned since (a gift, the skin shop) or a
    // name the list no longer holds is dropped, as a new queue would never have held them.
    std::vector<std::string> queue;
    for (const std::string& name : SplitNames(eng::Prefs::GetString(QueueKey(s), "")))
        if (entryNamed(name) && StillSold(name)) queue.push_back(name);
    auto takenByAnotherSlot = [this, s](const std::string& name) {
        for (int other = 0; other < s; ++other)
            if (OfferedItem(other) == name) return true;
        return false;
    };
    if (queue.empty()) {
        for (const ItemData& d : list)
            if (StillSold(NameOf(d))) queue.push_back(NameOf(d));
        Core::Extensions::Shuffle(queue, true);
    }
    // Even a fresh queue is empty when none of the list is for sale any more; the saved names are
    // cleared with it.
    if (queue.empty()) {
        eng::Prefs::SetString(QueueKey(s), "");
        return nullptr;
    }
    // The first name no other slot shows this time (one gun is not offered twice at once); the rest stays.
    auto pick = std::find_if(queue.begin(), queue.end(),
                             [&](const std::string& n) { return !takenByAnotherSlot(n); });
    // Everything left is on show in lower slots. The queue is kept whole for next time and this
    // slot stays empty.
    if (pick == queue.end()) {
        eng::Prefs::SetString(QueueKey(s), JoinNames(queue));
        return nullptr;
    }
    // Looked up before the erase, which invalidates the iterator. The result points into the
    // slot's list, not into the queue, so it outlives this call.
    const ItemData* head = entryNamed(*pick);
    queue.erase(pick);
    eng::Prefs::SetString(QueueKey(s), JoinNames(queue));
    return head;
}

// Showing number t offers entry t of each slot's list, and the queue takes over once the list has
// run out or that entry is sold or already on show. With 3 entries, showings 0 to 2 follow the
// list and showing 3 draws from the queue. Slots are filled in ascending order, because each one
// avoids only the offers of the slots below it.
void UIGameShop::LoadSlots() {
    if (slotsData.size() < kSlots) slotsData.resize(kSlots);
    UIShop* skinShop = Shop();
    ICurrency* wallet = Wallet();
    const int t = totalTryCount;
    for (int s = 0; s < kSlots; ++s) {
        const std::vector<ItemData>& list = slotsData[static_cast<size_t>(s)].slots;
        const int length = static_cast<int>(list.size());
        const ItemData* candidate = nullptr;
        offered_[static_cast<size_t>(s)] = nullptr;
        if (t < length && StillSold(NameOf(list[static_cast<size_t>(t)])))
            candidate = &list[static_cast<size_t>(t)];
        // Stops at s because higher slots may still hold offers from the previous showing.
        for (int other = 0; candidate && other < s; ++other)
            if (OfferedItem(other) == NameOf(*candidate)) candidate = nullptr;
        if (!candidate && length > 0) candidate = TakeFromQueue(s);
        // The pointer refers into slotsData, so those lists must not be changed while the offer
        // stands.
        offered_[static_cast<size_t>(s)] = candidate;
        prices_[static_cast<size_t>(s)] = 0;
        UIGameShopSlot* view = SlotAt(s);
        if (!candidate) {
            if (view) view->gameObject().SetActive(false);
            continue;
        }
        // The price follows the showing rather than the item drawn: with 3 entries and t = 4 it is
        // the price of entry 1, plus one step if prices rise per loop. A candidate exists only
        // when length is above 0, so the modulo is valid.
        const int price = s == kVideoSlot ? 0
                                          : SlotPrice(list[static_cast<size_t>(t % length)].price, t, length,
                                                      increasePriceEveryLoop);
        prices_[static_cast<size_t>(s)] = price;
        if (!view) continue;
        UIShopSlot* shopSlot = skinShop ? skinShop->GetItemSlot(NameOf(*candidate)) : nullptr;
        const int balance = wallet ? wallet->GetMoneys(false, MoneyType::MainCurrency) : 0;
        view->InitalizeSlot(shopSlot ? shopSlot->item : nullptr, price, s == kVideoSlot, balance < price);
        // The views are reused at each showing; without this, the actions of earlier showings
        // would fire along with the new one.
        view->ClearButtonClickActions();
        if (s == kVideoSlot)
            view->AddButtonClickAction([this, s] { BuyForReward(s); });
        else
            view->AddButtonClickAction([this, s] { BuyItem(s); });
    }
    // The video slot moves to a random place from the second showing on.
    if (UIGameShopSlot* video = SlotAt(kVideoSlot); video && t > 0)
        video->transform().SetSiblingIndex(eng::Random::Shared().Range(0, kSlots));
    // Positions come from the sibling index, so this pass must follow the move of the video slot.
    // Indices 0, 1 and 2 give x = -340, 0 and 340. Only the place on screen changes; offers,
    // prices and click actions stay tied to the slot number.
    slotTweens_.clear();
    for (int s = 0; s < kSlots; ++s) {
        UIGameShopSlot* view = SlotAt(s);
        if (!view) continue;
        if (auto* r = view->GetComponent<eng::RectTransform>())
            r->anchoredPosition.x =
                (static_cast<float>(view->transform().GetSiblingIndex()) - 1.0f) * kSlotSpacing;
        if (!view->gameObject().activeSelf()) continue;
        // The pops start one after another, at 0.5, 0.7 and 0.9 s for slots 0 to 2, the first just
        // before the panel's 0.55 s slide ends.
        slotTweens_.push_back(ui_tweens::ScaleTo(view->transform(), 1.0f, kSlotPopTime)
                                  .SetEase(eng::Ease::OutBack)
                                  .SetDelay(0.5f + 0.2f * static_cast<float>(s)));
    }
    totalTryCount += 1;
}

std::string UIGameShop::OfferedItem(int slot) const {
    if (slot < 0 || slot >= kSlots || !offered_[static_cast<size_t>(slot)]) return {};
    return NameOf(*offered_[static_cast<size_t>(slot)]);
}

// Zero stands for the video slot, an empty slot and a bad index alike, so check OfferedItem before
// taking it as a price.
int UIGameShop::OfferedPrice(int slot) const {
    return slot < 0 || slot >= kSlots ? 0 : prices_[static_cast<size_t>(slot)];
}

void UIGameShop::SetButtonsInteractable(bool interactable) {
    if (eng::CanvasGroup* g = buttonsGroup.get()) g->interactable = interactable;
    for (auto& ref : shopSlots)
        if (UIGameShopSlot* slot = ref.get()) slot->SetButtonsInteractable(interactable);
}

// Hands the item over without charging for it; payment or the watched video is the caller's
// business.
void UIGameShop::Grant(int slot) {
    const std::string name = OfferedItem(slot);
    UIShop* skinShop = Shop();
    if (!skinShop || name.empty()) return;
    skinShop->BuyInstant(name, true, "random_ads");
    // The page that holds the gun gets dearer, whatever page the skin shop showed last.
    bool raised = false;
    // The flag carries the break out through all three loops, so only the first page holding the
    // name is raised, and by one step.
    for (auto& category : skinShop->categories) {
        for (auto& page : category.pages) {
            for (auto& ref : page.items)
                if (const UIShopItem* item = ref.get(); item && item->name == name) {
                    page.currentPriceID += 1;
                    raised = true;
                    break;
                }
            if (raised) break;
        }
        if (raised) break;
    }
    skinShop->SaveData();
}

void UIGameShop::BuyItem(int slot) {
    if (!isShown() || closing_ || slot == kVideoSlot) return;
    const std::string name = OfferedItem(slot);
    ICurrency* wallet = Wallet();
    // StillSold being true means that the skin shop exists and the name is not empty, the two
    // things Grant needs, so coins are not taken for a grant that then returns early.
    if (name.empty() || !wallet || !StillSold(name)) return;
    const int price = OfferedPrice(slot);
    // The balance is read again, since it may have changed since LoadSlots; a balance equal to the
    // price is enough.
    if (wallet->GetMoneys(false, MoneyType::MainCurrency) < price) return;
    wallet->RemoveMoneys(price, false, MoneyType::MainCurrency, 1.0f);
    Grant(slot);
    Purchase::Report(name, price, Purchase::Through::Coins);
    Hide();
}

void UIGameShop::BuyForReward(int slot) {
    if (!isShown() || closing_ || OfferedItem(slot).empty()) return;
    SetButtonsInteractable(false);
    // The video may end after this screen is gone, so the callback holds a weak reference and
    // checks it first. Until then the buttons are off, which keeps a second purchase from
    // starting; a video without reward turns them on again.
    eng::WeakRef<UIGameShop> self(this);
    Core::Advertisement::AdvertisingAdapter::ShowRewardedAd(
        [self, slot](bool rewarded) {
            UIGameShop* s = self.get();
            if (!s || s->closing_) return;
            if (!rewarded) {
                s->SetButtonsInteractable(true);
                return;
            }
            const std::string item = s->OfferedItem(slot);
            if (!s->StillSold(item)) return;
            s->Grant(slot);
            Purchase::Report(item, 0, Purchase::Through::Video);
            s->Hide();
        },
        kGetGunPlacement);
}

// Closes after a purchase as well as after a refusal, so both count as a showing. UIScreen::Hide
// waits for the end of the slide, and closing_ makes a second call in between return.
void UIGameShop::Hide() {
    if (!isShown() || closing_) return;
    closing_ = true;
    // Listeners run at the start of the slide-out, before the showing count and the stage are
    // saved below.
    onClose.Raise();
    SetButtonsInteractable(false);
    if (eng::CanvasGroup* g = noThanksGroup.get()) {
        g->interactable = false;
        g->blocksRaycasts = false;
    }
    noThanksTween_.Kill();
    eng::Prefs::SetInt(kTotalTryCountKey, totalTryCount);
    eng::Prefs::SetInt(kLastCompleteStageKey, CurrentStageID());
    panelTween_.Kill();
    eng::RectTransform* p = mainPanel.get();
    if (!p) {
        UIScreen::Hide();
        return;
    }
    panelTween_ = ui_tweens::MoveAnchored(*p, eng::Vec2{p->anchoredPosition.x, kPanelHiddenY}, kSlideOutTime)
                      .SetEase(eng::Ease::InOutSine)
                      .OnComplete([this] { UIScreen::Hide(); });
}

// Does nothing when a main panel is already assigned, so a ready-made layout is kept as it is.
void UIGameShop::BuildScreen() {
    auto* root = gameObject().GetComponent<eng::RectTransform>();
    if (!root || mainPanel) return;
    eng::World& w = world();
    if (!gameObject().GetComponent<eng::UiImage>()) {
        auto* shade = gameObject().AddComponent<eng::UiImage>();
        shade->color = eng::Color{0.04f, 0.06f, 0.14f, 0.55f};
    }
    eng::RectTransform* panel = eng::CreateUiObject(w, "MainPanel", root);
    // Stretched along the parent's bottom edge, 20 short of it on each side. With the pivot at the
    // bottom, y = 0 is the open position that Show slides to.
    panel->anchorMin = eng::Vec2{0.0f, 0.0f};
    panel->anchorMax = eng::Vec2{1.0f, 0.0f};
    panel->pivot = eng::Vec2{0.5f, 0.0f};
    panel->sizeDelta = eng::Vec2{-40.0f, 1000.0f};
    panel->anchoredPosition = eng::Vec2{0.0f, kPanelHiddenY};
    auto* back = panel->gameObject().AddComponent<eng::UiImage>();
    back->sprite = eng::IconFactory::RoundedPanel();
    back->type = eng::UiImage::Type::Sliced;
    back->color = eng::Color{0.09f, 0.12f, 0.24f, 0.97f};
    mainPanel = panel;

    eng::RectTransform* title = eng::CreateUiObject(w, "Title", panel);
    title->SetFixed(eng::Vec2{0.5f, 1.0f}, eng::Vec2{900.0f, 120.0f}, eng::Vec2{0.0f, -90.0f});
    auto* titleText = title->gameObject().AddComponent<eng::Text>();
    titleText->text = "GUN SHOP";
    titleText->fontSize = 88.0f;
    titleText->bestFit = true;
    titleText->minSize = 40.0f;
    titleText->maxSize = 88.0f;
    titleText->alignment = eng::TextAnchor::MiddleCenter;
    titleText->raycastTarget = false;

    eng::RectTransform* slots = eng::CreateUiObject(w, "Slots", panel);
    // The row is 3 * 340 = 1020 wide, and its centre lies at -180 - 235 = -415, which puts its top
    // edge 180 below the panel's. The 3 here and the -1 in LoadSlots' positions both assume three
    // slots.
    slots->SetFixed(eng::Vec2{0.5f, 1.0f}, eng::Vec2{3.0f * kSlotSpacing, kSlotSize.y},
                    eng::Vec2{0.0f, -180.0f - kSlotSize.y * 0.5f});
    auto* buttons = slots->gameObject().AddComponent<eng::CanvasGroup>();
    buttonsGroup = buttons;
    shopSlots.clear();
    // Creation order makes the index in shopSlots the slot number, which the offers, prices and
    // click actions rely on.
    for (int s = 0; s < kSlots; ++s) {
        UIGameShopSlot* slot = UIGameShopSlot::Create(w, slots, kSlotSize);
        slot->gameObject().SetName(s == kVideoSlot ? "VideoSlot" : "CoinSlot" + std::to_string(s));
        shopSlots.emplace_back(slot);
    }

    eng::RectTransform* no = eng::CreateUiObject(w, "NoThanks", panel);
    no->SetFixed(eng::Vec2{0.5f, 0.0f}, eng::Vec2{520.0f, 120.0f}, eng::Vec2{0.0f, 150.0f});
    noThanksGroup = no->gameObject().AddComponent<eng::CanvasGroup>();
    auto* label = no->gameObject().AddComponent<eng::Text>();
    label->text = "NO, THANKS";
    label->fontSize = 60.0f;
    label->alignment = eng::TextAnchor::MiddleCenter;
    label->color = eng::Color{1.0f, 1.0f, 1.0f, 0.85f};
    // This text is the only graphic the button has, so it must receive the presses, unlike the
    // title.
    label->raycastTarget = true;
    noThanksButton = no->gameObject().AddComponent<eng::Button>();
}
