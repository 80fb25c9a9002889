#pragma once
// One chest of the chest room: pressed, it opens (when the room is ready and has a key) and shows its prize.
// Main thread only.
#include <string>

#include "engine/core/Curve.h"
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
    eng::WeakRef<eng::Transform> chestPivot;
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
