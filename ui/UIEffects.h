#pragma once
// Interface effects: coins and single icons flying across the canvas, numbers counting in labels, and the
// random pick flicker over shop slots. Everything runs on real time.
//
// A scene singleton (`instance` is set when created and cleared when destroyed). Flying coins are copies of
// `UICoin` (or, when unset, code-built images) kept under the effects object, hidden after their flight.
// Main thread only.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "engine/assets/AssetRef.h"
#include "engine/core/Curve.h"
#include "engine/scene/Object.h"
#include "engine/tween/Ease.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"

class UISelectableItem;

class UIEffects : public Core::Singleton<UIEffects> {
public:
    eng::AssetRef<eng::Template> UICoin;

    // How many coin pictures fly for `coinsCount` coins: up to 9 as they are, 10–39 → 10, 40–499 → 15,
    // 500 and more → 25.
    static int CoinPictures(int coinsCount);

    void FlyCoins(eng::RectTransform* startRect, eng::RectTransform* endRect, int coinsCount, float duration,
                  eng::SpritePtr customSprite, float midPoint, std::optional<eng::Vec3> middleOffset,
                  float startOffset, float manualRotation);
    void FlyObject(eng::RectTransform* endRect, float duration, eng::SpritePtr sprite, eng::Vec2 startPos,
                   float manualRotation);
    // The centre of `from` as an anchored position of `to` in `to`'s parent.
    static eng::Vec2 SwitchToRectTransform(const eng::RectTransform& from, const eng::RectTransform& to);
    // The label counts from `from` to `to` over `time` seconds: start text, the rounded value, end text.
    void TextCounter(eng::Text* text, float from, float to, float time,
                     const std::string& additionalText = "", const std::string& additionalTextAtStart = "");
    // Highlights the items one after another in passes, the pause after each growing from 0.1 s to
    // `pickAnimationMaxDelay` (over clamp(addDurationPerItem × count, 0, pickAnimationMaxDuration) s, or 0.1
    // s for one item, eased by `curve`); ends at the end of the first pass run at the full pause.
    void PlayRandomItemsPickAnimation(std::vector<UISelectableItem*> animatedItems,
                                      std::function<void()> onComplete, float pickAnimationMaxDelay,
                                      float addDurationPerItem, float pickAnimationMaxDuration,
                                      eng::Ease curve);

    // Coins launched so far by this service (the flights' copies under the effects object).
    int launchedCoins() const { return launchedCoins_; }

    void Awake() override;

private:
    eng::Routine CoinsRoutine(eng::WeakRef<eng::RectTransform> start, eng::WeakRef<eng::RectTransform> end,
                              int pictures, float duration, eng::SpritePtr sprite, float midPoint,
                              std::optional<eng::Vec3> middleOffset, float startOffset, float manualRotation);
    eng::Routine CounterRoutine(eng::WeakRef<eng::Text> text, float from, float to, float time,
                                std::string additionalText, std::string additionalTextAtStart);
    eng::Routine PickRoutine(std::vector<eng::WeakRef<UISelectableItem>> items,
                             std::function<void()> onComplete, float maxDelay, float duration,
                             eng::Ease curve);
    eng::RectTransform* LaunchCoin(eng::RectTransform* start, eng::RectTransform* end, float duration,
                                   eng::SpritePtr sprite, float midPoint,
                                   std::optional<eng::Vec3> middleOffset, float startOffset,
                                   float manualRotation, std::optional<eng::Vec2> startPos);
    int launchedCoins_ = 0;
};
