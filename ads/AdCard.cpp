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
}  // namespace

AdCard* AdCard::Create(eng::GameObject& parent) {
    eng::GameObject* holder = parent.world().CreateGameObject("AdCard", &parent.transform());
    auto* card = holder->AddComponent<AdCard>();
    card->Build();
    return card;
}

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

    eng::RectTransform* icon = eng::CreateUiObject(w, "Icon", panel);
    // Top to bottom: the close button in the corner, the title under it, the picture, the countdown.
    icon->SetFixed({0.5f, 0.5f}, {320.0f, 320.0f});
    auto* iconImage = icon->gameObject().AddComponent<eng::UiImage>();
    iconImage->sprite = eng::IconFactory::Get("video");
    iconImage->raycastTarget = false;

    eng::RectTransform* title = eng::CreateUiObject(w, "Title", panel);
    title->SetFixed({0.5f, 0.76f}, {800.0f, 120.0f});
    auto* titleText = title->gameObject().AddComponent<eng::Text>();
    titleText->fontSize = 56;
    titleText->alignment = eng::TextAnchor::MiddleCenter;
    titleText->raycastTarget = false;

    eng::RectTransform* count = eng::CreateUiObject(w, "Countdown", panel);
    count->SetFixed({0.5f, 0.25f}, {800.0f, 120.0f});
    auto* countText = count->gameObject().AddComponent<eng::Text>();
    countText->fontSize = 64;
    countText->alignment = eng::TextAnchor::MiddleCenter;
    countText->raycastTarget = false;

    eng::RectTransform* close = eng::CreateUiObject(w, "Close", panel);
    close->SetFixed({1.0f, 1.0f}, {150.0f, 150.0f}, {-40.0f, -40.0f}, {1.0f, 1.0f});
    auto* closeImage = close->gameObject().AddComponent<eng::UiImage>();
    closeImage->sprite = eng::IconFactory::Get("cross");
    auto* button = close->gameObject().AddComponent<eng::Button>();
    button->targetGraphic = closeImage;
    button->onClick.Subscribe([self = eng::WeakRef<AdCard>(this)] {
        if (AdCard* c = self.get()) c->Close();
    });

    root_ = rootObject;
    panel_ = &panel->gameObject();
    backdrop_ = dim;
    title_ = titleText;
    countdown_ = countText;
    closeButton_ = button;
    rootObject->SetActive(false);
}

void AdCard::Show(const std::string& place, Kind kind, float seconds, bool closesItself,
                  CloseCallback onClose) {
    assert(!showing_ && "the kit refuses a second advertisement while one shows");
    place_ = place;
    kind_ = kind;
    remaining_ = seconds > 0 ? seconds : 0.0f;
    finished_ = false;
    closesItself_ = closesItself;
    onClose_ = std::move(onClose);
    showing_ = true;
    blocking_ = false;
    ShowPicture(true);
    if (eng::GameObject* r = root_.get()) r->SetActive(true);
    Refresh();
}

void AdCard::ShowPicture(bool on) {
    if (eng::GameObject* p = panel_.get()) p->SetActive(on);
    if (eng::UiImage* b = backdrop_.get()) {
        eng::Color c = kBackdropColor;
        if (!on) c.a = 0.0f;  // still a raycast target: it keeps taking the pointer
        b->color = c;
    }
}

bool AdCard::PointerBusy() {
    const eng::Input* input = eng::Input::Current();
    return input && (input->GetPointer() || input->GetPointerUp());
}

void AdCard::Update() {
    if (blocking_) {
        if (world().time().frameCount() > closedFrame_ && !PointerBusy()) {
            blocking_ = false;
            if (eng::GameObject* r = root_.get()) r->SetActive(false);
        }
        return;
    }
    if (!showing_) return;
    // Real time: the card ignores slow motion and a paused (time scale 0) game.
    if (!finished_) {
        remaining_ -= world().time().unscaledDeltaTime();
        if (remaining_ <= 0.0f) {
            remaining_ = 0.0f;
            finished_ = true;
        }
    }
    if (finished_ && closesItself_) {
        Close();
        return;
    }
    Refresh();
}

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
    onClose_ = nullptr;
    if (callback) callback(finished_);
}

void AdCard::OnDestroy() {
    // A card destroyed while it shows (the process ends, the adapter goes) still closes exactly once.
    Close();
    blocking_ = false;
}

void AdCard::Refresh() {
    if (eng::Text* t = title_.get())
        t->text = std::string(kind_ == Kind::Rewarded ? "Rewarded video" : "Advertisement") + "\n" + place_;
    if (eng::Text* c = countdown_.get()) {
        if (!finished_)
            c->text = std::to_string(static_cast<int>(std::ceil(remaining_)));
        else
            c->text = kind_ == Kind::Rewarded ? "Reward earned" : "Done";
    }
}

}  // namespace Core::Advertisement
