/*
 * Runs one chest of the chest room from its entrance to its opened prize. ShowChest pops it in
 * with a spin, a press leads to OpenChest, and HideChest shrinks it away. Opening needs a ready
 * room that grants a key; the chest then plays its timed animation and asks the room for the
 * treasure. ResetChest makes an opened chest usable again and has to run before FillTreasure,
 * whose layout for a zero count it undoes. CreateChest assembles a chest in code.
 */
#include "ui/UIChest.h"

#include "core/AudioHandler.h"
#include "engine/platform/Haptics.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "engine/ui/IconFactory.h"
#include "engine/ui/RectTransform.h"
#include "ui/MetaTweens.h"
#include "ui/UIChestRoom.h"
#include "ui/UiTweens.h"

namespace {

eng::RectTransform* RectOf(eng::Component* c) {
    return c ? c->gameObject().GetComponent<eng::RectTransform>() : nullptr;
}

void PlaceIcon(eng::UiImage* icon, eng::Vec2 position, float side) {
    if (eng::RectTransform* r = RectOf(icon)) {
        r->anchoredPosition = position;
        r->sizeDelta = eng::Vec2{side};
    }
}

}  // namespace

void UIChest::ShowChest(float delay) {
    eng::Transform& t = transform();
    // Ends any scaling still running on the chest, such as HideChest's, which would otherwise
    // compete with the entrance.
    eng::Tween::Kill(&t);
    t.SetLocalScale(eng::Vec3{0.0f});
    meta_tweens::Scale(&t, 1.0f, 0.75f).SetDelay(delay).SetEase(eng::Ease::OutBack);
    eng::Transform* pivot = chestPivot.get();
    if (!pivot) return;
    eng::Tween::Kill(pivot);
    // The spin is relative, so it starts from zero here and ends after two full turns (720
    // degrees) facing the same way.
    pivot->SetLocalEulerAngles(eng::Vec3{0.0f});
    auto spin =
        eng::DoLocalRotate(*pivot, eng::Vec3{0.0f, 720.0f, 0.0f}, 1.2f, eng::RotateMode::FastBeyond360)
            .SetRelative(true)
            .SetDelay(delay * 0.5f)
            .SetUpdate(eng::UpdateType::Real);
    if (spinCurve.length() > 0)
        spin.SetEase(spinCurve);
    else
        spin.SetEase(eng::Ease::OutCubic);
    // The tween's callback may run after the chest is gone, so it holds a weak reference and
    // checks it first.
    eng::WeakRef<UIChest> self(this);
    spin.OnComplete([self] {
        if (self)
            if (eng::Animator* a = self->chestAnimation.get()) a->SetTrigger("idle");
    });
}

void UIChest::ResetChest() {
    if (eng::Transform* pivot = chestPivot.get()) {
        // OpenChest leaves the pivot turned by 45 degrees and scaled to zero. Its tweens are
        // killed before the values are restored, or they would overwrite them.
        eng::Tween::Kill(pivot);
        pivot->SetLocalScale(eng::Vec3{1.0f});
        pivot->SetLocalEulerAngles(eng::Vec3{0.0f});
    }
    if (eng::CanvasGroup* ui = itemUI.get()) {
        eng::Tween::Kill(ui);
        ui->alpha = 0.0f;
    }
    isDone = false;
    // FillTreasure hides the number for a count of 0 and does not show it again for other counts,
    // so the text and the icon's place are restored here.
    if (eng::Text* t = goldText.get()) t->gameObject().SetActive(true);
    PlaceIcon(goldIcon.get(), eng::Vec2{0.0f}, 75.0f);
}

void UIChest::FillTreasure(eng::SpritePtr itemIcon, int count) {
    if (eng::UiImage* icon = goldIcon.get()) icon->sprite = std::move(itemIcon);
    if (eng::Text* t = goldText.get()) t->text = std::to_string(count);
    if (count == 0) {
        // A prize without an amount (the skin): a bigger picture and no number.
        if (eng::Text* t = goldText.get()) t->gameObject().SetActive(false);
        PlaceIcon(goldIcon.get(), eng::Vec2{0.0f, -8.0f}, 125.0f);
    }
}

void UIChest::HideChest() {
    // Shrinks the chest's own transform, not the pivot, so ShowChest can bring it back without a
    // reset.
    meta_tweens::Scale(&transform(), 0.0f, 0.25f).SetEase(eng::Ease::OutSine);
}

void UIChest::OpenChest() {
    UIChestRoom* room = chestRoom.get();
    // TakeKey stands last on purpose: the checks short-circuit, so an opened chest or a room that
    // is not ready does not ask for a key.
    if (isDone || !room || !room->ready || !room->TakeKey()) return;
    if (AudioHandler::instance) AudioHandler::instance->PlayClip("chest_open");
    if (eng::Haptics* h = eng::Haptics::Current()) h->Medium();
    // Set at once rather than when the animation ends, so a second press in the meantime cannot
    // take another key.
    isDone = true;
    eng::Transform* pivot = chestPivot.get();
    if (pivot) eng::Tween::Kill(pivot);
    // The effect starts a second later and may be destroyed by then, hence the weak reference.
    eng::WeakRef<eng::ParticleSystem> fx(openEffect.get());
    ui_tweens::Delay(*this, 1.0f, [fx] {
        if (!fx) return;
        fx->gameObject().SetActive(true);
        fx->Play();
    });
    if (eng::Animator* a = chestAnimation.get()) a->SetTrigger("open");
    // The turn runs from 1.3 to 1.65 seconds and the shrinking from 1.4 to 1.9. The prize fades in
    // from 1.4 as the chest vanishes, and the room is handed the same 1.4, so changing one of
    // these times means changing the others.
    if (pivot) {
        eng::DoLocalRotate(*pivot, eng::Vec3{0.0f, 45.0f, 0.0f}, 0.35f)
            .SetDelay(1.3f)
            .SetEase(eng::Ease::OutBack)
            .SetUpdate(eng::UpdateType::Real);
        meta_tweens::Scale(pivot, 0.0f, 0.5f).SetDelay(1.4f);
    }
    meta_tweens::Fade(itemUI.get(), 1.0f, 0.35f).SetDelay(1.4f);
    room->GiveTreasure(this, 1.4f);
}

void UIChest::OnPointerClick(const eng::PointerEventData&) {
    OpenChest();
}

// Builds the objects first and adds the UIChest last, once there is something to wire it to. The
// caller still has to set chestRoom, since OpenChest does nothing without it.
UIChest* UIChest::CreateChest(eng::World& world, eng::RectTransform* parent) {
    eng::RectTransform* root = eng::CreateUiObject(world, "Chest", parent);
    root->sizeDelta = eng::Vec2{260.0f};
    // The press area: an invisible picture over the whole chest.
    auto* hit = root->gameObject().AddComponent<eng::UiImage>();
    // Zero alpha hides the picture, yet it is the only one here that keeps its raycast target; the
    // others switch theirs off so presses land on the root.
    hit->color = eng::Color{1.0f, 1.0f, 1.0f, 0.0f};

    eng::RectTransform* glow = eng::CreateUiObject(world, "Highlight", root);
    glow->sizeDelta = eng::Vec2{250.0f};
    auto* glowImage = glow->gameObject().AddComponent<eng::UiImage>();
    glowImage->sprite = eng::IconFactory::Get("star");
    glowImage->color = eng::Color{1.0f, 0.9f, 0.4f, 0.35f};
    glowImage->raycastTarget = false;

    eng::RectTransform* pivot = eng::CreateUiObject(world, "Pivot", root);
    pivot->sizeDelta = eng::Vec2{210.0f};
    auto* picture = pivot->gameObject().AddComponent<eng::UiImage>();
    picture->sprite = eng::IconFactory::Get("chest");
    picture->preserveAspect = true;
    picture->raycastTarget = false;

    eng::RectTransform* item = eng::CreateUiObject(world, "Item", root);
    item->sizeDelta = eng::Vec2{220.0f};
    auto* itemGroup = item->gameObject().AddComponent<eng::CanvasGroup>();
    // The prize stays invisible until OpenChest fades the group in.
    itemGroup->alpha = 0.0f;
    itemGroup->blocksRaycasts = false;
    eng::RectTransform* icon = eng::CreateUiObject(world, "Icon", item);
    icon->sizeDelta = eng::Vec2{75.0f};
    auto* iconImage = icon->gameObject().AddComponent<eng::UiImage>();
    iconImage->sprite = eng::IconFactory::Get("coin");
    iconImage->preserveAspect = true;
    iconImage->raycastTarget = false;
    eng::RectTransform* amount = eng::CreateUiObject(world, "Amount", item);
    amount->sizeDelta = eng::Vec2{220.0f, 70.0f};
    amount->anchoredPosition = eng::Vec2{0.0f, -70.0f};
    auto* amountText = amount->gameObject().AddComponent<eng::Text>();
    amountText->fontSize = 56.0f;
    amountText->alignment = eng::TextAnchor::MiddleCenter;
    amountText->raycastTarget = false;

    auto* chest = root->gameObject().AddComponent<UIChest>();
    chest->chestPivot = &pivot->transform();
    chest->hightlight = glowImage;
    chest->goldIcon = iconImage;
    chest->itemUI = itemGroup;
    chest->goldText = amountText;
    return chest;
}
