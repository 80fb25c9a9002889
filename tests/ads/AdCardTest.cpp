// The advertisement card as the player sees it: what kind of advertisement it is, what watching it gives,
// its countdown and bar, its close button, and labels that fit at the game's font on a portrait phone
// screen and a landscape desktop window. The placement is never shown.
#include "ads/AdCard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "AdsTestSupport.h"
#include "ads/AdvertisingTags.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace {

using namespace ads_test;
using Core::Advertisement::AdCard;
using Core::Advertisement::AdvertisingAdapter;
using Core::Advertisement::AdvertisingTags;

// Checks the card's words and layout from its components, without drawing anything. Start fills
// the placements and starts the kit, so it must run before ShowInterstitial or ShowRewarded.
// Labels then collects the active texts, from which Shown builds a string to search and Problems a
// list of everything that does not fit; an empty list means the layout is good, and a failing test
// names all misfits at once. The countdown test moves real time forward, and the last test calls
// the text function directly.
struct Screen {
    const char* name;
    int width, height;
};

// The smallest size a label's letters may have on screen, in pixels.
constexpr float kMinTextPixels = 14.0f;

bool Inside(const eng::ClipRectF& inner, const eng::ClipRectF& outer) {
    return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f &&
           inner.x + inner.width <= outer.x + outer.width + 0.5f &&
           inner.y + inner.height <= outer.y + outer.height + 0.5f;
}
// The shared width and height must both exceed half a pixel. Rectangles that only touch share 0,
// and separate ones give a negative value, so neither counts.
bool Overlap(const eng::ClipRectF& a, const eng::ClipRectF& b) {
    return std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x) > 0.5f &&
           std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y) > 0.5f;
}

class CardOnScreen : public AdsTest {
protected:
    std::vector<bool> rewards;
    int hidden = 0;

    void Start(bool closesItself = true) {
        settings->cardClosesItself = closesItself;
        // Twelve seconds make the countdown start with a two-digit number, so the fit is also
        // checked with the longer text.
        SetPlacement(AdvertisingTags::InterstitialLevelRestarted, Counting(12.0f));
        SetPlacement("bonus_level_multiplier", Counting(12.0f));
        InitKit();
        MakeAdvertising(world());
    }
    void ShowInterstitial() {
        AdvertisingAdapter::ShowInterstitialAd(AdvertisingTags::InterstitialLevelRestarted,
                                               [this] { ++hidden; });
    }
    void ShowRewarded() {
        AdvertisingAdapter::ShowRewardedAd([this](bool r) { rewards.push_back(r); },
                                           "bonus_level_multiplier");
    }
    // Collected afresh at each call, because the card shows other labels after its kind or state
    // changes.
    std::vector<eng::Text*> Labels() const {
        std::vector<eng::Text*> out;
        for (eng::Text* t : card()->root()->GetComponentsInChildren<eng::Text>(false))
            if (t->gameObject().activeInHierarchy()) out.push_back(t);
        return out;
    }
    std::string Shown() const {
        std::string all;
        // The brackets let a test ask for a whole label: "[Advertisement]" is not found inside a
        // longer text.
        for (eng::Text* t : Labels()) all += "[" + t->text + "]";
        return all;
    }

    // Lays the card out on a screen of this size and lists what does not fit.
    std::string Problems(const Screen& screen) {
        ui->SetScreenSize(screen.width, screen.height, 1.0f);
        // Laid out at once, without a frame, so the rectangles read below belong to the new screen
        // size and not to the previous one.
        ui->Layout();
        std::ostringstream problems;
        const eng::ClipRectF window{0.0f, 0.0f, float(screen.width), float(screen.height)};
        const eng::ClipRectF panel = card()->panel()->GetComponent<eng::RectTransform>()->ScreenBounds();
        const eng::ClipRectF close =
            card()->closeButton()->GetComponent<eng::RectTransform>()->ScreenBounds();
        if (!Inside(panel, window)) problems << "the panel reaches out of the window; ";
        if (!Inside(close, panel)) problems << "the close button is not on the panel; ";
        if (std::min(close.width, close.height) < 40.0f)
            problems << "the close button is " << close.width << " px; ";
        for (eng::Text* t : Labels()) {
            auto* rect = t->GetComponent<eng::RectTransform>();
            const std::string name = t->gameObject().name() + " \"" + t->text + "\"";
            if (t->text.empty()) problems << name << " is empty; ";
            // The font size is in canvas units and the scale turns it into pixels: size 20 at
            // scale 0.5 gives 10 pixels, which is below the limit.
            if (t->fontSize * rect->canvasScale() < kMinTextPixels)
                problems << name << " is too small to read; ";
            // The text is laid out again for the present rectangle, so `fits` speaks of this
            // screen size.
            if (!t->Rebuild(*rect).fits) problems << name << " overflows its rectangle; ";
            const eng::ClipRectF box = rect->ScreenBounds();
            if (!Inside(box, panel)) problems << name << " is not inside the panel; ";
            if (Overlap(box, close)) problems << name << " runs under the close button; ";
        }
        return problems.str();
    }
};

class CardLayout : public CardOnScreen, public ::testing::WithParamInterface<Screen> {};

TEST_P(CardLayout, EveryLabelFitsInEveryStateOfBothKinds) {
    // A card that closed itself at zero could not be measured in its finished state.
    Start(/*closesItself*/ false);
    ShowInterstitial();
    EXPECT_EQ(Problems(GetParam()), "") << Shown();
    RealSeconds(12.5);  // counted down: waits for its close button
    EXPECT_EQ(Problems(GetParam()), "") << Shown();
    // The interstitial has to be closed first; a rewarded request made while it shows is refused.
    card()->Close();
    ShowRewarded();
    EXPECT_EQ(Problems(GetParam()), "") << Shown();
    RealSeconds(12.5);
    EXPECT_EQ(Problems(GetParam()), "") << Shown();
    card()->Close();
    EXPECT_EQ(rewards, std::vector<bool>{true});
}

INSTANTIATE_TEST_SUITE_P(Screens, CardLayout,
                         ::testing::Values(Screen{"Portrait540x960", 540, 960},
                                           Screen{"Landscape1280x720", 1280, 720},
                                           Screen{"Landscape1920x1080", 1920, 1080}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(CardOnScreen, SaysWhatKindOfAdvertisementItIsAndNeverThePlacement) {
    Start();
    ShowInterstitial();
    const std::string interstitial = Shown();
    EXPECT_NE(interstitial.find("[Advertisement]"), std::string::npos) << interstitial;
    EXPECT_EQ(interstitial.find("ad_"), std::string::npos) << interstitial;
    card()->Close();
    ShowRewarded();
    const std::string rewarded = Shown();
    EXPECT_NE(rewarded.find("[Rewarded video]"), std::string::npos) << rewarded;
    // The search minds upper and lower case, so neither "Rewarded video" nor "Reward in 12 s"
    // satisfies it; another label has to carry the word.
    EXPECT_NE(rewarded.find("reward"), std::string::npos) << "it says watching it earns the reward";
    EXPECT_EQ(rewarded.find("bonus_level_multiplier"), std::string::npos) << rewarded;
}

TEST_F(CardOnScreen, CountsDownWholeSecondsOnRealTimeWithItsBar) {
    settings->cardClosesItself = false;
    SetPlacement("shop", Counting(3.0f));
    InitKit();
    MakeAdvertising(world());
    AdvertisingAdapter::ShowRewardedAd([this](bool r) { rewards.push_back(r); }, "shop");
    auto countdown = [this] {
        for (eng::Text* t : Labels())
            if (t->gameObject().name() == "Countdown") return t->text;
        return std::string("(no countdown)");
    };
    EXPECT_EQ(countdown(), "Reward in 3 s");
    EXPECT_FLOAT_EQ(card()->progress(), 0.0f);
    time().SetTimeScale(0.0f);  // the game paused underneath: the card runs on
    RealSeconds(1.2);
    EXPECT_EQ(countdown(), "Reward in 2 s");
    // After 1.2 of 3 s, 1.8 s remain, which the label rounds up to 2, and the bar stands at 1.2 /
    // 3 = 0.4.
    EXPECT_NEAR(card()->progress(), 0.4f, 0.02f);
    // This makes 3.2 s in all, past the end, so the progress must stop at exactly 1 and the card
    // must stay open for its button.
    RealSeconds(2.0);
    EXPECT_EQ(countdown(), "Reward earned! Close to collect");
    EXPECT_FLOAT_EQ(card()->progress(), 1.0f);
    EXPECT_TRUE(card()->closeButton()->gameObject().activeInHierarchy());
    card()->closeButton()->onClick.Raise();
    EXPECT_EQ(rewards, std::vector<bool>{true});
}

// Seconds are rounded up, so 4.2 reads 5 while a whole 1.0 stays 1. Once the last argument says
// the countdown is done, the time is not shown at all.
TEST(CardTexts, TheCountdownLineOfEachKind) {
    EXPECT_EQ(AdCard::CountdownText(AdCard::Kind::Interstitial, 4.2f, false), "Closes in 5 s");
    EXPECT_EQ(AdCard::CountdownText(AdCard::Kind::Interstitial, 0.0f, true), "Close to go on");
    EXPECT_EQ(AdCard::CountdownText(AdCard::Kind::Rewarded, 1.0f, false), "Reward in 1 s");
}

}  // namespace
