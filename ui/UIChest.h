#pragma once
// One chest of the chest room: pressed, it opens (when the room is ready and has a key left) and shows its
// prize. The press takes the key at once (UIChestRoom::TakeKey), so quick presses on several chests never
// open more chests than there are keys. Animations run on real time. Main thread only.
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Curve.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"

class UIChestRoom;

class UIChest : public eng::Component, public eng::IPointerClickHandler {
public:
    struct ChestTreasure {
        std::string treasureName;
        std::string icon = "coin";
        int count = 0;
    };

    ChestTreasure chestTreasure;
    eng::WeakRef<eng::ParticleSystem> openEffect;
    eng::WeakRef<eng::Transform> chestPivot;
    eng::WeakRef<eng::Animator> chestAnimation;
    eng::WeakRef<UIChestRoom> chestRoom;
    bool isDone = false;
    eng::AnimationCurve spinCurve;
    eng::WeakRef<eng::UiImage> hightlight;
    eng::WeakRef<eng::UiImage> goldIcon;
    eng::WeakRef<eng::CanvasGroup> itemUI;
    eng::WeakRef<eng::Text> goldText;

    void ShowChest(float delay);
    void ResetChest();
    void FillTreasure(eng::SpritePtr itemIcon, int count);
    void HideChest();
    void OpenChest();
    void OnPointerClick(const eng::PointerEventData& e) override;

    // A chest object with its pivot, picture, prize icon and amount, under `parent`.
    static UIChest* CreateChest(eng::World& world, eng::RectTransform* parent);
};
