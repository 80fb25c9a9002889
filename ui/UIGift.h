#pragma once
// The money gift: a spinning present opened by a rewarded video (placement: the gift object's name); it holds
// 300–449 coins, or a skin when one is given (InitializeGift with a skin, from a derived gift). A skin prize
// is granted through the shop when the present opens, as the coins are credited: a player who watched the
// video gets what the gift showed. A video that is not rewarded closes the gift. Delays run on real time.
// Main thread only.
#include <functional>

#include "core/ICurrency.h"
#include "engine/anim/Animator.h"
#include "engine/assets/AssetRef.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "shooting/ISkin.h"
#include "ui/UIScreen.h"

class UIPerfectButton;

class UIGift : public UIScreen {
public:
    ICurrency* currencyInterface = nullptr;
    eng::WeakRef<eng::CanvasGroup> group;
    eng::WeakRef<eng::Text> header;
    eng::WeakRef<eng::CanvasGroup> buttonCanvas;
    eng::WeakRef<UIPerfectButton> adButton;
    eng::WeakRef<eng::Button> noThanks;
    eng::WeakRef<eng::Transform> gift;
    eng::WeakRef<eng::Animator> giftAnimator;
    eng::WeakRef<eng::ParticleSystem> openGiftFX;
    eng::WeakRef<eng::ParticleSystem> itemFX;
    eng::WeakRef<eng::CanvasGroup> treasureCanvas;
    eng::WeakRef<eng::UiImage> treasureIcon;
    eng::WeakRef<eng::UiImage> RubiesIcon;
    eng::WeakRef<eng::CanvasGroup> rubiesCountGroup;
    eng::WeakRef<eng::RectTransform> rays;
    eng::WeakRef<eng::Text> rubiesText;
    eng::WeakRef<eng::Text> treasureNameText;
    eng::WeakRef<eng::CanvasGroup> treasureTextCanvas;
    bool treasurePreview = false;
    eng::WeakRef<eng::Transform> treasurePreviewHolder;
    ISkin* bestTreasure = nullptr;
    int moneysCount = 0;
    float showDelay = 0.5f;
    eng::WeakRef<eng::GameObject> temporalTreasurePreview;
    std::function<void()> onGiftClose;

    static constexpr int kMinMoneys = 300;
    static constexpr int kMaxMoneys = 449;
    // The money gift follows every this many won levels.
    static constexpr int kEveryLevels = 5;

    // After the win of stage `wonStageID`: opens the gift on every kEveryLevels-th stage; `onClose` runs
    // when it closes. False (and nothing happens) on other stages or without a gift in the scene.
    static bool OpenAfterWin(int wonStageID, std::function<void()> onClose);

    virtual void OnGiftActive();
    virtual bool IsAvailable() const { return true; }
    virtual std::string GetScreenName() const { return ""; }
    virtual void InitializeGift(const std::string& headerText, ISkin* giftSkin);
    virtual void TreasureLogic();
    virtual void OpenGift(bool success);
    virtual void OpenGiftTreasure();
    void WatchAD();
    void Reset() override;
    void Hide() override;

    void OnEnable() override;

private:
    ICurrency* Wallet() const;
    void BindButtons();
    bool buttonsBound_ = false;
};
