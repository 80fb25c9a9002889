/*
 * Shows a tile's state through its highlight image: steady and opaque while selected, a brief
 * flash when highlighted. Both ways write the same alpha, so each kills the shared tween first;
 * otherwise a flash still fading to 0 would wipe out a selection made during it.
 */
#include "ui/UISelectableItem.h"

#include "core/AudioHandler.h"
#include "ui/MetaTweens.h"

void UISelectableItem::SetHighlightAlpha(float alpha) {
    if (eng::UiImage* h = highlight.get()) h->color = eng::Color{1.0f, 1.0f, 1.0f, alpha};
}

void UISelectableItem::HighlightSlot() {
    HighlightSlot(true);
}

void UISelectableItem::HighlightSlot(bool sound) {
    if (sound && AudioHandler::instance) AudioHandler::instance->PlayClip(clickSound);
    eng::UiImage* h = highlight.get();
    // The sound has already played by now, so a tile without a highlight image still clicks.
    if (!h) return;
    highlightTween_.Kill();
    // Only the tint is reset. The alpha stays where the killed flash left it, so a repeated flash
    // rises from there without a jump.
    h->color = eng::Color{1.0f, 1.0f, 1.0f, h->color.a};
    auto seq = eng::Tween::Sequence();
    seq.Append(meta_tweens::Fade(h, 1.0f, 0.1f)).Append(meta_tweens::Fade(h, 0.0f, 0.4f));
    seq.SetLink(*this).SetUpdate(eng::UpdateType::Real);
    highlightTween_ = seq;
}

void UISelectableItem::Select() {
    if (eng::UiImage* back = selectedBack.get()) back->gameObject().SetActive(true);
    selected = true;
    highlightTween_.Kill();
    SetHighlightAlpha(1.0f);
}

void UISelectableItem::Unselect() {
    highlightTween_.Kill();
    SetHighlightAlpha(0.0f);
    if (eng::UiImage* back = selectedBack.get()) back->gameObject().SetActive(false);
    selected = false;
}

void UISelectableItem::OnPointerClick(const eng::PointerEventData&) {}

// Taking the press is what lets the canvas deliver the click to this tile.
void UISelectableItem::OnPointerDown(const eng::PointerEventData&) {}
