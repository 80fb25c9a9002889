/*
 * Builds one hidden card and reuses it for every advertisement. Show resets the state, Update
 * counts down on real time and Refresh copies the state into the labels and the bar. The button,
 * the end of the countdown and destruction all end in Close, which reports the result through the
 * callback. After that Update has a second phase: it keeps the transparent backdrop up until the
 * pointer is free, then switches the canvas object off.
 */
#include "ads/AdCard.h"

#include <cassert>
#include <cmath>
#include <utility>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/IconFactory.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"

namespace Core::Advertisement {

namespace {
const eng::Color kBackdropColor{0.05f, 0.05f, 0.08f, 0.94f};

// Labels are not raycast targets, so a click on text is left to the panel or the backdrop behind
// it.
eng::Text* AddLabel(eng::World& w, const char* name, eng::RectTransform* parent, eng::Vec2 anchor,
                    eng::Vec2 size, float fontSize, bool wrap) {
    eng::RectTransform* rect = eng::CreateUiObject(w, name, parent);
    rect->SetFixed(anchor, size);
    auto* text = rect->gameObject().AddComponent<eng::Text>();
    text->fontSize = fontSize;
    text->alignment = eng::TextAnchor::MiddleCenter;
    text->wrap = wrap;
    text->raycastTarget = false;
    return text;
}
}  // namespace

// The component sits on its own holder object and the canvas is a child of it. Switching the
// canvas off therefore leaves Update running, which the wait after closing depends on.
AdCard* AdCard::Create(eng::GameObject& parent) {
    eng::GameObject* holder = parent.world().CreateGameObject("AdCard", &parent.transform());
    auto* card = holder->AddComponent<AdCard>();
    card->Build();
    return card;
}

// Runs once, from Create. It makes the whole tree with fixed sizes and leaves it switched off; the
// texts stay unset until the first Refresh.
void AdCard::Build() {
    eng::World& w = world();
    eng::GameObject* rootObject = w.CreateGameObject("AdCardCanvas", &transform());
    auto* root = rootObject->AddComponent<eng::RectTransform>();
    auto* canvas = rootObject->AddComponent<eng::Canvas>();
    canvas->sortingOrder = kSortingOrder;
    canvas->screenMatchMode = eng::Canvas::ScreenMatchMode::Expand;

    // The backdrop takes every pointer over the screen while the card shows.
    eng::RectTransform* backdrop = eng::CreateUiObject(w, "Backdrop", root);
    backdrop->StretchToParent();
    auto* dim = backdrop->gameObject().AddComponent<eng::UiImage>();
    dim->color = kBackdropColor;

    eng::RectTransform* panel = eng::CreateUiObject(w, "Advertisement", root);
    panel->SetFixed({0.5f, 0.5f}, {860.0f, 1100.0f});
    auto* panelImage = panel->gameObject().AddComponent<eng::UiImage>();
    panelImage->sprite = eng::IconFactory::RoundedPanel();
    panelImage->type = eng::UiImage::Type::Sliced;
    panelImage->color = {0.22f, 0.46f, 0.86f, 1.0f};

    // Top to bottom: what kind of advertisement (the close button in the corner beside it), the picture,
    // what watching it gives, the countdown and its bar.
    eng::Text* kindText = AddLabel(w, "Kind", panel, {0.5f, 0.9f}, {540.0f, 110.0f}, 60.0f, false);

    eng::RectTransform* icon = eng::CreateUiObject(w, "Icon", panel);
    icon->SetFixed({0.5f, 0.6f}, {300.0f, 300.0f});
    auto* iconImage = icon->gameObject().AddComponent<eng::UiImage>();
    iconImage->sprite = eng::IconFactory::Get("video");
    iconImage->raycastTarget = false;

    eng::Text* aboutText = AddLabel(w, "About", panel, {0.5f, 0.36f}, {760.0f, 130.0f}, 44.0f, true);
    eng::Text* countText = AddLabel(w, "Countdown", panel, {0.5f, 0.22f}, {780.0f, 90.0f}, 48.0f, false);

    eng::RectTransform* track = eng::CreateUiObject(w, "Progress", panel);
    track->SetFixed({0.5f, 0.11f}, {700.0f, 28.0f});
    auto* trackImage = track->gameObject().AddComponent<eng::UiImage>();
    trackImage->color = {0.0f, 0.0f, 0.0f, 0.35f};
    trackImage->raycastTarget = false;
    eng::RectTransform* fill = eng::CreateUiObject(w, "Fill", track);
    fill->StretchToParent();
    auto* fillImage = fill->gameObject().AddComponent<eng::UiImage>();
    // The bar always covers the whole track; Refresh only changes fillAmount, from 0 (just
    // started) to 1 (finished).
    fillImage->type = eng::UiImage::Type::Filled;
    fillImage->fillMethod = eng::UiImage::FillMethod::Horizontal;
    fillImage->fillOrigin = 0;
    fillImage->fillAmount = 0.0f;
    fillImage->color = {1.0f, 0.82f, 0.25f, 1.0f};
    fillImage->raycastTarget = false;

    eng::RectTransform* close = eng::CreateUiObject(w, "Close", panel);
    // The 130 wide button with its inset of 30 takes the rightmost 160 units of the 860 wide
    // panel. That is just what the centred 540 wide "Kind" label leaves free on that side: (860 -
    // 540) / 2 = 160. Widening either makes them overlap.
    close->SetFixed({1.0f, 1.0f}, {130.0f, 130.0f}, {-30.0f, -30.0f}, {1.0f, 1.0f});
    auto* closeImage = close->gameObject().AddComponent<eng::UiImage>();
    closeImage->sprite = eng::IconFactory::RoundedPanel();
    closeImage->type = eng::UiImage::Type::Sliced;
    closeImage->color = eng::Color::White();
    eng::RectTransform* cross = eng::CreateUiObject(w, "Cross", close);
    cross->StretchToParent(24.0f, 24.0f, 24.0f, 24.0f);
    auto* crossImage = cross->gameObject().AddComponent<eng::UiImage>();
    crossImage->sprite = eng::IconFactory::Get("cross");
    crossImage->raycastTarget = false;
    auto* button = close->gameObject().AddComponent<eng::Button>();
    button->targetGraphic = closeImage;
    // The handler holds a weak reference, so a click that arrives after the card is gone does
    // nothing.
    button->onClick.Subscribe([self = eng::WeakRef<AdCard>(this)] {
        if (AdCard* c = self.get()) c->Close();
    });

    // These are weak references, and the code below checks each one before use. The countdown and
    // the callback thus still work when parts of the tree were destroyed before the card.
    root_ = rootObject;
    panel_ = &panel->gameObject();
    backdrop_ = dim;
    kindLabel_ = kindText;
    about_ = aboutText;
    countdown_ = countText;
    progress_ = fillImage;
    closeButton_ = button;
    rootObject->SetActive(false);
}

// May be called while the previous card is still blocking, even from inside its close callback.
// With `seconds` at zero or below, nothing closes here: the next Update finishes the countdown, so
// the callback does not run before Show has returned unless Close is called.
void AdCard::Show(const std::string& place, Kind kind, float seconds, bool closesItself,
                  CloseCallback onClose) {
    assert(!showing_ && "the kit refuses a second advertisement while one shows");
    place_ = place;
    kind_ = kind;
    remaining_ = seconds > 0 ? seconds : 0.0f;
    duration_ = remaining_;
    finished_ = false;
    closesItself_ = closesItself;
    onClose_ = std::move(onClose);
    showing_ = true;
    // Ends the wait of a previous card. If this stayed set, Update would skip the new countdown
    // and then switch the root off under the new card.
    blocking_ = false;
    ShowPicture(true);
    if (eng::GameObject* r = root_.get()) r->SetActive(true);
    Refresh();
}

// Changes only the panel and the backdrop's alpha. The root is switched by Show and Update,
// because the invisible backdrop needs it active to go on taking the pointer.
void AdCard::ShowPicture(bool on) {
    if (eng::GameObject* p = panel_.get()) p->SetActive(on);
    if (eng::UiImage* b = backdrop_.get()) {
        eng::Color c = kBackdropColor;
        if (!on) c.a = 0.0f;  // still a raycast target: it keeps taking the pointer
        b->color = c;
    }
}

// The release counts as busy too, since on that frame the pointer is no longer held but the game
// could still react to it. Without an input object the answer is false, so the wait after closing
// still ends.
bool AdCard::PointerBusy() {
    const eng::Input* input = eng::Input::Current();
    return input && (input->GetPointer() || input->GetPointerUp());
}

void AdCard::Update() {
    if (blocking_) {
        // The comparison is strict, so the closing frame itself never qualifies. For example, a
        // card closed in frame 100 with the release seen in frame 101 keeps its backdrop until
        // frame 102 at the earliest.
        if (world().time().frameCount() > closedFrame_ && !PointerBusy()) {
            blocking_ = false;
            if (eng::GameObject* r = root_.get()) r->SetActive(false);
        }
        return;
    }
    if (!showing_) return;
    // Real time: the card ignores slow motion and a paused (time scale 0) game.
    if (!finished_) {
        // A long frame can overshoot: 0.01 s left minus a 0.016 s frame is below zero, so the
        // value is set back to exactly 0.
        remaining_ -= world().time().unscaledDeltaTime();
        if (remaining_ <= 0.0f) {
            remaining_ = 0.0f;
            finished_ = true;
        }
    }
    // Without closesItself_ the finished card stays up, with its final text and a full bar, until
    // Close is called.
    if (finished_ && closesItself_) {
        Close();
        return;
    }
    Refresh();
}

// A second call returns at once because showing_ is cleared first. All state is settled before the
// callback runs, as the callback may call Show: that clears blocking_ and stores a new onClose_,
// and any assignment placed after the call would overwrite the new card's state.
void AdCard::Close() {
    if (!showing_) return;
    showing_ = false;
    // The picture goes at once; the transparent backdrop stays until the pointer that closed the card is
    // done with (Update), so that pointer never reaches the game.
    ShowPicture(false);
    blocking_ = true;
    closedFrame_ = world().time().frameCount();
    // Taken out first: the callback may show the next card, and must never run twice.
    CloseCallback callback = std::move(onClose_);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly.
    onClose_ = nullptr;
    if (callback) callback(finished_);
}

// The callback gets finished_ as it stands: false in the middle of a countdown, true for a card
// that had finished and was waiting for its button. Close starts a wait that no later Update would
// end, hence the reset after it.
void AdCard::OnDestroy() {
    // A card destroyed while it shows (the process ends, the adapter goes) still closes exactly once.
    Close();
    blocking_ = false;
}

std::string AdCard::KindText(Kind kind) {
    return kind == Kind::Rewarded ? "Rewarded video" : "Advertisement";
}

std::string AdCard::AboutText(Kind kind) {
    return kind == Kind::Rewarded ? "Watch it to the end\nto earn your reward"
                                  : "The game goes on\nwhen it ends";
}

std::string AdCard::CountdownText(Kind kind, float remaining, bool finished) {
    if (finished) return kind == Kind::Rewarded ? "Reward earned! Close to collect" : "Close to go on";
    // Rounded up, so 2.1 s left reads "3 s" and the line shows "1 s" during the whole last second.
    const int seconds = static_cast<int>(std::ceil(remaining));
    return (kind == Kind::Rewarded ? "Reward in " : "Closes in ") + std::to_string(seconds) + " s";
}

// Reads the bar itself, so this is the value of the last Refresh, and 0 when the bar no longer
// exists.
float AdCard::progress() const {
    const eng::UiImage* bar = progress_.get();
    return bar ? bar->fillAmount : 0.0f;
}

void AdCard::Refresh() {
    if (eng::Text* t = kindLabel_.get()) t->text = KindText(kind_);
    if (eng::Text* t = about_.get()) t->text = AboutText(kind_);
    if (eng::Text* c = countdown_.get()) c->text = CountdownText(kind_, remaining_, finished_);
    // With a duration of 5 and 2 s remaining the bar stands at 1 - 2/5 = 0.6. The check on
    // duration_ avoids dividing zero by zero for a card without a countdown, whose bar is simply
    // full.
    if (eng::UiImage* bar = progress_.get())
        bar->fillAmount = duration_ > 0.0f && !finished_ ? 1.0f - remaining_ / duration_ : 1.0f;
}

}  // namespace Core::Advertisement
