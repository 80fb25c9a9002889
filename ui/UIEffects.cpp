// Flying coins: each coin is an image under the effects object, placed in that object's space. Its start
// and end are the centres of the source and target rectangles taken to screen space and back
// (SwitchToRectTransform), so the source and target may sit in any part of any canvas. The flight is a
// sequence (fade in, out-quint to a scattered middle point, in-quint to the target) joined by a spin and a
// scale punch; coins are launched one per 0.01 s by a routine so that a big payout streams in.
#include "ui/UIEffects.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/Haptics.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "engine/ui/IconFactory.h"
#include "engine/ui/UiImage.h"
#include "ui/MetaTweens.h"
#include "ui/UISelectableItem.h"
#include "ui/UiTweens.h"

namespace {

// Does nothing where no haptics are available.
void LightPulse() {
    if (eng::Haptics* h = eng::Haptics::Current()) h->Light();
}

// Frame time that ignores the time scale, so counters keep running while the game is slowed or
// paused.
float UnscaledDelta(const eng::Component& c) {
    return c.world().engine()->time().unscaledDeltaTime();
}

}  // namespace

// Coins are children of this object and are placed in its rectangle; without one LaunchCoin
// returns null, hence the warning.
void UIEffects::Awake() {
    Singleton::Awake();
    if (!GetComponent<eng::RectTransform>())
        eng::log::Warning("UIEffects: the effects object has no RectTransform; coins will not fly");
}

// Small payouts show one picture per coin, larger ones a fixed number: 9 gives 9, 10 to 39 give
// 10, 50 gives 15, and 500 or more give 25. This bounds the objects created; the amount paid is
// not affected.
int UIEffects::CoinPictures(int coinsCount) {
    if (coinsCount <= 0) return 0;
    if (coinsCount <= 9) return coinsCount;
    if (coinsCount <= 39) return 10;
    if (coinsCount <= 499) return 15;
    return 25;
}

// Returns the anchoredPosition that puts `to` on the centre of `from`. The centre goes to screen
// space, then into the space of the parent of `to`, and the anchor point is subtracted because
// anchoredPosition counts from there. With a parent minimum of (-500, -300) and anchorMin (0, 0),
// the local point (100, 50) becomes (600, 350). Only anchorMin is read, so `to` should have both
// anchors at one point.
eng::Vec2 UIEffects::SwitchToRectTransform(const eng::RectTransform& from, const eng::RectTransform& to) {
    const eng::Vec2 screen = from.LocalToScreen(from.rect().center());
    const eng::Transform* parent = to.transform().parent();
    const eng::RectTransform* parentRect =
        parent ? parent->gameObject().GetComponent<eng::RectTransform>() : nullptr;
    if (!parentRect) return screen;
    eng::Vec2 local{0.0f};
    // If the point cannot be mapped into the parent, `to` keeps its present place.
    if (!parentRect->ScreenToLocal(screen, local)) return to.anchoredPosition;
    const eng::UiRect& r = parentRect->rect();
    const eng::Vec2 anchorPoint = r.min() + to.anchorMin * r.size();
    return local - anchorPoint;
}

// Checks the input, gives the target a single punch for the whole payout and leaves the launching
// to CoinsRoutine. A count of zero or less, or a missing rectangle, does nothing.
void UIEffects::FlyCoins(eng::RectTransform* startRect, eng::RectTransform* endRect, int coinsCount,
                         float duration, eng::SpritePtr customSprite, float midPoint,
                         std::optional<eng::Vec3> middleOffset, float startOffset, float manualRotation) {
    const int pictures = CoinPictures(coinsCount);
    if (pictures == 0 || !startRect || !endRect) return;
    eng::DoPunchScale(endRect->transform(), eng::Vec3{0.2f}, 1.5f, 10, 1.0f)
        .SetDelay(duration * 0.975f)
        .SetUpdate(eng::UpdateType::Real);
    LightPulse();
    StartRoutine(CoinsRoutine(startRect, endRect, pictures, duration, std::move(customSprite), midPoint,
                              middleOffset, startOffset, manualRotation));
}

// The routine lives over many frames, so it holds both rectangles weakly and takes the other
// arguments by value; references to the caller's data could dangle after the first wait.
eng::Routine UIEffects::CoinsRoutine(eng::WeakRef<eng::RectTransform> start,
                                     eng::WeakRef<eng::RectTransform> end, int pictures, float duration,
                                     eng::SpritePtr sprite, float midPoint,
                                     std::optional<eng::Vec3> middleOffset, float startOffset,
                                     float manualRotation) {
    for (int i = 0; i < pictures; ++i) {
        // Checked before each launch, since LaunchCoin dereferences `start`; if either end
        // disappears, the remaining coins are dropped.
        if (!start || !end) co_return;
        LaunchCoin(start.get(), end.get(), duration, sprite, midPoint, middleOffset, startOffset,
                   manualRotation, std::nullopt);
        // Waits in real time, so the stream also runs while game time is stopped; 15 pictures take
        // at least 0.14 s from first to last.
        co_await eng::WaitSecondsRealtime(0.01);
    }
}

// Builds one flying picture and starts its tweens. `start` may be null only when `startPos` is
// given, because that position then replaces the conversion. Returns null if this object has no
// rectangle or there is no target.
eng::RectTransform* UIEffects::LaunchCoin(eng::RectTransform* start, eng::RectTransform* end, float duration,
                                          eng::SpritePtr sprite, float midPoint,
                                          std::optional<eng::Vec3> middleOffset, float startOffset,
                                          float manualRotation, std::optional<eng::Vec2> startPos) {
    auto* self = GetComponent<eng::RectTransform>();
    if (!self || !end) return nullptr;
    eng::GameObject* coinObject = UICoin ? UICoin.Instantiate(&transform()) : nullptr;
    auto* coin = coinObject ? coinObject->GetComponent<eng::RectTransform>() : nullptr;
    // Covers both an unset template and one without a RectTransform: a plain 90-unit coin is made
    // instead.
    if (!coin) {
        coin = eng::CreateUiObject(world(), "Coin", self);
        coin->sizeDelta = eng::Vec2{90.0f};
        coin->gameObject().AddComponent<eng::UiImage>()->sprite = eng::IconFactory::Get("coin");
    }
    auto* image = coin->gameObject().GetComponent<eng::UiImage>();
    if (image) {
        if (sprite) image->sprite = sprite;
        // A flying picture must not catch presses meant for the buttons below it.
        image->raycastTarget = false;
        image->preserveAspect = true;
    }
    ++launchedCoins_;
    eng::Random& random = eng::Random::Shared();
    const eng::Vec2 from =
        startPos ? *startPos : SwitchToRectTransform(*start, *coin) + random.InsideUnitCircle() * startOffset;
    const eng::Vec2 to = SwitchToRectTransform(*end, *coin);
    // midPoint is the share of the way, limited to 0..1: from (0, 0) to (1000, 0) with 0.1 the
    // point is (100, 0). It is then scattered by up to 65 units, so the coins of one payout spread
    // out, and moved by the optional offset.
    eng::Vec2 middle =
        glm::mix(from, to, std::clamp(midPoint, 0.0f, 1.0f)) + random.InsideUnitCircle() * 65.0f;
    if (middleOffset) middle += eng::Vec2{middleOffset->x, middleOffset->y};
    coin->anchoredPosition = from;
    coin->transform().SetLocalPosition(eng::Vec3{0.0f, 0.0f, -300.0f});
    if (image) image->color.a = 0.0f;

    // The tween callbacks hold the coin weakly, as it may be destroyed in mid-flight.
    eng::WeakRef<eng::RectTransform> c(coin);
    auto move = [c](eng::Vec2 target, float time) {
        return eng::Tween::To([c] { return c ? c->anchoredPosition : eng::Vec2{0.0f}; },
                              [c](eng::Vec2 p) {
                                  if (c) c->anchoredPosition = p;
                              },
                              target, time)
            .SetTarget(c.get())
            .SetLink(*c);
    };
    // The two legs take 0.33 and 0.77 of `duration`, so together they last 1.1 times the value
    // passed: 1.1 s for a duration of 1. Keep this in mind when timing something to the landing.
    auto flight = eng::Tween::Sequence();
    if (image) flight.Join(meta_tweens::Fade(image, 1.0f, 0.15f));
    flight.Append(move(middle, duration * 0.33f).SetEase(eng::Ease::OutQuint))
        .Append(move(to, duration * 0.77f).SetEase(eng::Ease::InQuint))
        .AppendCallback([c] {
            if (c) c->gameObject().SetActive(false);
            LightPulse();
        })
        .SetUpdate(eng::UpdateType::Real)
        .SetLink(*coin);
    // Zero means "choose at random", up to two turns either way, so a caller cannot ask for no
    // spin by passing 0.
    const float spin = manualRotation != 0.0f ? manualRotation : random.Range(-720.0f, 720.0f);
    eng::DoLocalRotate(coin->transform(), eng::Vec3{0.0f, 0.0f, spin}, duration,
                       eng::RotateMode::FastBeyond360)
        .SetUpdate(eng::UpdateType::Real);
    eng::DoPunchScale(coin->transform(), eng::Vec3{1.2f}, 1.0f, 1, 1.0f).SetUpdate(eng::UpdateType::Real);
    return coin;
}

// Sends one picture through LaunchCoin without a source rectangle. `startPos` is used unconverted
// as the anchored position, so it must already be in the effects object's space.
void UIEffects::FlyObject(eng::RectTransform* endRect, float duration, eng::SpritePtr sprite,
                          eng::Vec2 startPos, float manualRotation) {
    LightPulse();
    eng::RectTransform* object = LaunchCoin(nullptr, endRect, duration, std::move(sprite), 0.1f, std::nullopt,
                                            0.0f, manualRotation, startPos);
    if (object) object->sizeDelta = eng::Vec2{50.0f};
}

void UIEffects::TextCounter(eng::Text* text, float from, float to, float time,
                            const std::string& additionalText, const std::string& additionalTextAtStart) {
    if (!text) return;
    StartRoutine(CounterRoutine(text, from, to, time, additionalText, additionalTextAtStart));
}

// Each frame adds its share of `time`: from 0 to 100 over 2 s, a frame of 0.1 s adds 0.05 and
// shows 5. The strings are copies because the routine outlives the call to TextCounter. It ends
// quietly if the text is destroyed.
eng::Routine UIEffects::CounterRoutine(eng::WeakRef<eng::Text> text, float from, float to, float time,
                                       std::string additionalText, std::string additionalTextAtStart) {
    float t = 0.0f;
    while (text) {
        // A time of zero or less completes in the first pass, so the target value appears at once.
        t += time > 0.0f ? UnscaledDelta(*this) / time : 1.0f;
        // The limit keeps a long last frame from overshooting, so the final text is exactly the
        // rounded `to`.
        const float value = glm::mix(from, to, std::min(t, 1.0f));
        text->text = additionalTextAtStart + std::to_string(static_cast<long long>(std::lround(value))) +
                     additionalText;
        if (t >= 1.0f) co_return;
        co_await eng::NextFrame();
    }
}

// Works out how long the highlight runs, then starts PickRoutine. A single item gets 0.1 s;
// otherwise each adds addDurationPerItem up to the maximum, so 6 items at 0.2 s give 1.2 s. The
// highlight follows the order of the list, so any shuffling is up to the caller.
void UIEffects::PlayRandomItemsPickAnimation(std::vector<UISelectableItem*> animatedItems,
                                             std::function<void()> onComplete, float pickAnimationMaxDelay,
                                             float addDurationPerItem, float pickAnimationMaxDuration,
                                             eng::Ease curve) {
    const float duration = animatedItems.size() == 1
                               ? 0.1f
                               : std::clamp(addDurationPerItem * static_cast<float>(animatedItems.size()),
                                            0.0f, pickAnimationMaxDuration);
    std::vector<eng::WeakRef<UISelectableItem>> items(animatedItems.begin(), animatedItems.end());
    StartRoutine(
        PickRoutine(std::move(items), std::move(onComplete), pickAnimationMaxDelay, duration, curve));
}

eng::Routine UIEffects::PickRoutine(std::vector<eng::WeakRef<UISelectableItem>> items,
                                    std::function<void()> onComplete, float maxDelay, float duration,
                                    eng::Ease curve) {
    // The pause grows from 0.1 s to maxDelay over `duration` of real time; a pass that ends once it is there
    // is the last one.
    const double started = world().engine()->time().realtimeSinceStartup();
    // At half of `duration` on a linear curve, with a maxDelay of 0.4 s, the pause is 0.25 s. A
    // duration of zero uses the end of the curve at once.
    auto pause = [&]() {
        const double elapsed = world().engine()->time().realtimeSinceStartup() - started;
        const float t = duration > 0.0f ? std::min(1.0f, static_cast<float>(elapsed) / duration) : 1.0f;
        return glm::mix(0.1f, maxDelay, eng::Evaluate(curve, t));
    };
    // Tells whether a pass found a living item. With an empty list or all items destroyed there is
    // nothing to wait on, and the loop ends.
    bool any = true;
    while (any) {
        any = false;
        for (auto& item : items) {
            if (!item) continue;
            any = true;
            item->HighlightSlot();
            LightPulse();
            co_await eng::WaitSecondsRealtime(pause());
        }
        // Time is tested only after a whole pass, so the run may exceed `duration`, and the
        // highlight comes to rest on the last living item of the list. A caller with a chosen
        // winner must put it last.
        const double elapsed = world().engine()->time().realtimeSinceStartup() - started;
        if (elapsed >= duration) break;
    }
    // Runs even if there were no items, so a caller waiting for the pick still continues.
    if (onComplete) onComplete();
}
