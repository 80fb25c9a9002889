/*
 * Builds preview copies from skins, puts them under one of two holders and animates them. An item
 * goes under previewHolder; a character goes under previewWearHolder and becomes the target that
 * wear pieces are fitted to, so SetCharacterPreview has to come before SetWearPreview. Showing an
 * item scales the copy itself, while showing a character scales the holder, so that its wear
 * pieces grow with it. Messages pass through Deliver, either directly or from the onEnable queue.
 * ClearPreview destroys the copies and stops the endless idle loops.
 */
#include "ui/UIPreviewsHandler.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "shooting/IPreview.h"
#include "ui/MetaTweens.h"

namespace {

void MoveToUiLayer(eng::GameObject* object) {
    const int layer = eng::Layers::NameToLayer("UI");
    // A negative index means there is no layer of that name; the copy then keeps the layers it
    // came with.
    if (object && layer >= 0) object->SetLayerRecursively(layer);
}

// Sets all three local values, so whatever position, rotation or scale the copy was made with does
// not carry over.
void Place(eng::GameObject* object, eng::Vec3 euler, float scale) {
    eng::Transform& t = object->transform();
    t.SetLocalPosition(eng::Vec3{0.0f});
    t.SetLocalEulerAngles(euler);
    t.SetLocalScale(eng::Vec3{scale});
}

// A copy of the skin's preview, built on its own and then put under `holder`: a body that builds its mesh
// when created must not be built under a holder that an animation has shrunk to nothing.
eng::GameObject* MakePreview(const ISkin& skin, eng::Transform* holder) {
    eng::GameObject* copy = skin.InstantiatePreview(nullptr);
    if (copy && holder) copy->transform().SetParent(holder, false);
    return copy;
}

IPreview* PreviewOf(eng::GameObject* object) {
    // The search takes in inactive children, so a preview that is switched off is still found.
    return object ? object->GetComponentInChildren<IPreview>(true) : nullptr;
}

void DestroyObject(eng::WeakRef<eng::GameObject>& ref) {
    if (eng::GameObject* g = ref.get()) g->world().Destroy(g);
    ref = nullptr;
}

}  // namespace

void UIPreviewsHandler::Awake() {}

void UIPreviewsHandler::OnEnable() {
    // The queue is swapped out before it runs: a callback that queues another message adds to the
    // fresh list, which waits for the next enable, and the loop's own list does not change under
    // it.
    std::vector<std::function<void()>> queued;
    queued.swap(onEnable);
    for (auto& fn : queued) fn();
}

void UIPreviewsHandler::SetItemPreview(ISkin* skin) {
    // A null skin, one of another type or one without a preview leaves the present preview
    // untouched.
    if (!skin || skin->GetSkinType() != ISkinType::item || !skin->GetPreview()) return;
    DestroyObject(currentPreview);
    if (eng::Transform* wear = previewWearHolder.get();
        wear && previewWearTarget && wear->gameObject().activeSelf())
        wear->gameObject().SetActive(false);
    eng::GameObject* copy = MakePreview(*skin, previewHolder.get());
    if (!copy) return;
    // 300 is the size without a show animation; ShowPreviewAnimation restarts the copy from 0 and
    // ends at 440.
    Place(copy, eng::Vec3{0.0f, 0.0f, 20.0f}, 300.0f);
    MoveToUiLayer(copy);
    currentPreview = copy;
    previewShowed = true;
}

void UIPreviewsHandler::SetCharacterPreview(ISkin* skin) {
    if (!skin || skin->GetSkinType() != ISkinType::character || !skin->GetPreview()) return;
    DestroyObject(currentPreview);
    // The holder may be off after ClearPreview or an item preview, and a copy under an inactive
    // holder would not show.
    if (eng::Transform* wear = previewWearHolder.get()) wear->gameObject().SetActive(true);
    eng::GameObject* copy = MakePreview(*skin, previewWearHolder.get());
    if (!copy) return;
    Place(copy, eng::Vec3{0.0f, 180.0f, 0.0f}, 100.0f);
    MoveToUiLayer(copy);
    currentPreview = copy;
    // The same copy is held twice: currentPreview is what gets replaced or cleared,
    // previewWearTarget is what wear pieces and character messages use.
    previewWearTarget = copy;
    previewShowed = true;
}

void UIPreviewsHandler::SetWearPreview(ISkin* skin, int wearSlot) {
    if (!skin || skin->GetSkinType() != ISkinType::wear) return;
    if (!previewWearTarget) {
        eng::log::Warning("Set Preview Wear Target");
        return;
    }
    if (wearSlot < 0 || wearSlot >= maxWearSlots) return;
    if (currentWears.empty()) currentWears.resize(static_cast<size_t>(maxWearSlots));
    // The new piece is made before the old one in the slot is destroyed, so when no copy can be
    // made the slot keeps what it had.
    eng::GameObject* copy = MakePreview(*skin, previewWearHolder.get());
    if (!copy) return;
    DestroyObject(currentWears[static_cast<size_t>(wearSlot)]);
    currentWears[static_cast<size_t>(wearSlot)] = copy;
    Place(copy, eng::Vec3{0.0f}, 1.0f);
    MoveToUiLayer(copy);
    if (eng::Transform* wear = previewWearHolder.get()) wear->gameObject().SetActive(true);
    // The piece sits at the holder's origin at scale 1; fitting it to the character is left to its
    // own IPreview, which gets the skin and the target.
    if (IPreview* p = PreviewOf(copy)) p->SetWearPreview(skin, previewWearTarget.get());
}

void UIPreviewsHandler::Deliver(ISkinType skinType, const std::string& message) {
    switch (skinType) {
        case ISkinType::item:
            if (IPreview* p = PreviewOf(currentPreview.get())) p->SendCustomMessage(message);
            break;
        case ISkinType::wear:
            // A wear message goes to the pieces in all slots; empty slots give a null preview and
            // are passed over.
            for (auto& w : currentWears)
                if (IPreview* p = PreviewOf(w.get())) p->SendCustomMessage(message);
            break;
        case ISkinType::character:
            if (IPreview* p = PreviewOf(previewWearTarget.get())) p->SendCustomMessage(message);
            break;
    }
}

void UIPreviewsHandler::SendMessageToPreview(ISkinType skinType, const std::string& message,
                                             bool sendWhenActive) {
    if (sendWhenActive && !gameObject().activeInHierarchy()) {
        // The queued call stores the type and the text, not a preview. Deliver looks the preview
        // up when the handler is enabled, so the message reaches the one in place at that time.
        eng::WeakRef<UIPreviewsHandler> self(this);
        onEnable.push_back([self, skinType, message] {
            if (self) self->Deliver(skinType, message);
        });
        return;
    }
    Deliver(skinType, message);
}

void UIPreviewsHandler::SelectPreviewAnimation(ISkinType skinType) {
    eng::Transform* holder = skinType == ISkinType::item ? previewHolder.get() : previewWearHolder.get();
    if (!holder) return;
    // The bump is added to the scale, not multiplied: an item holder at 1 goes to 1.5 and back, a
    // character holder at 1.25 goes to 1.45 and back.
    const float bump = skinType == ISkinType::item ? 0.5f : 0.2f;
    const eng::Vec3 rest = holder->localScale();
    eng::Tween::Kill(holder);
    auto seq = eng::Tween::Sequence();
    seq.Append(meta_tweens::Scale(holder, rest + eng::Vec3{bump}, 0.3f).SetEase(eng::Ease::OutSine))
        .Append(meta_tweens::Scale(holder, rest, 0.5f).SetEase(eng::Ease::InOutSine))
        .SetUpdate(eng::UpdateType::Real)
        .SetLink(*this);
}

void UIPreviewsHandler::ShowPreviewAnimation(ISkinType skinType) {
    if (skinType == ISkinType::item) {
        eng::GameObject* p = currentPreview.get();
        if (!p) return;
        p->transform().SetLocalScale(eng::Vec3{0.0f});
        meta_tweens::Scale(&p->transform(), 440.0f, 1.15f);
        // The spin of two full turns is put on the first child, so the tilt that Place gave the
        // copy stays as it is.
        if (p->transform().childCount() > 0)
            eng::DoLocalRotate(*p->transform().GetChild(0), eng::Vec3{0.0f, 0.0f, 720.0f}, 1.15f,
                               eng::RotateMode::FastBeyond360)
                .SetEase(eng::Ease::OutCubic)
                .SetUpdate(eng::UpdateType::Real);
        return;
    }
    eng::Transform* holder = previewWearHolder.get();
    if (!holder) return;
    holder->SetLocalScale(eng::Vec3{0.0f});
    // The holder starts turned 80 degrees to the side and swings to the front in the same 0.7 s in
    // which it grows.
    holder->SetLocalEulerAngles(eng::Vec3{-10.0f, 80.0f, 0.0f});
    meta_tweens::Scale(holder, 1.25f, 0.7f).SetEase(eng::Ease::OutBack, 1.5f);
    eng::DoLocalRotate(*holder, eng::Vec3{-10.0f, 0.0f, 0.0f}, 0.7f)
        .SetEase(eng::Ease::OutSine)
        .SetUpdate(eng::UpdateType::Real);
}

// This shrinks the previews and destroys nothing; the copies stay until ClearPreview or the next
// Set call.
void UIPreviewsHandler::HidePreviewAnimation() {
    if (eng::GameObject* p = currentPreview.get(); p && p->transform().localScale() != eng::Vec3{0.0f})
        meta_tweens::Scale(&p->transform(), 0.0f, 0.2f);
    if (eng::Transform* holder = previewWearHolder.get(); holder && holder->gameObject().activeSelf())
        meta_tweens::Scale(holder, 0.0f, 0.35f);
}

void UIPreviewsHandler::RunIdlePreviewAnimation(ISkinType skinType) {
    if (eng::Transform* rays = previewRays.get()) {
        // The loop below has no end, so without this each further call would add another one to
        // the rays.
        eng::Tween::Kill(rays);
        eng::DoLocalRotate(*rays, eng::Vec3{0.0f, 0.0f, -360.0f}, 10.0f, eng::RotateMode::FastBeyond360)
            .SetEase(eng::Ease::Linear)
            .SetLoops(-1, eng::LoopType::Incremental)
            .SetUpdate(eng::UpdateType::Real);
    }
    if (skinType != ISkinType::item) return;
    eng::Transform* holder = previewHolder.get();
    if (!holder) return;
    eng::Tween::Kill(holder);
    // The sway runs between -20 and -30 degrees about z, so the holder is put at one end of it
    // first.
    holder->SetLocalEulerAngles(eng::Vec3{-20.0f, 0.0f, -20.0f});
    eng::DoLocalRotate(*holder, eng::Vec3{-20.0f, 0.0f, -30.0f}, 2.0f)
        .SetEase(eng::Ease::InOutSine)
        .SetLoops(-1, eng::LoopType::Yoyo)
        .SetUpdate(eng::UpdateType::Real);
    // The bob takes 1 s each way and the sway 2 s, so two bobs fit into one full sway.
    eng::DoLocalMoveY(*holder, holder->localPosition().y + 0.15f, 1.0f)
        .SetEase(eng::Ease::InOutSine)
        .SetLoops(-1, eng::LoopType::Yoyo)
        .SetUpdate(eng::UpdateType::Real);
}

void UIPreviewsHandler::ClearPreview() {
    // The references are emptied but the slots remain, so the vector keeps its size for the next
    // SetWearPreview.
    for (auto& w : currentWears) DestroyObject(w);
    if (eng::Transform* holder = previewHolder.get()) {
        eng::Tween::Kill(holder);
        // Takes out the idle tilt, which the next item under this holder would otherwise start
        // with.
        holder->SetLocalEulerAngles(eng::Vec3{0.0f});
    }
    if (eng::Transform* rays = previewRays.get()) eng::Tween::Kill(rays);
    DestroyObject(currentPreview);
    previewShowed = false;
    if (eng::Transform* wear = previewWearHolder.get()) wear->gameObject().SetActive(false);
}
