// The screen registry, the screen base's fades and the popup manager's life cycles, on the shipped interface.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/IconFactory.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "ui/UIChestRoom.h"
#include "ui/UICounterManager.h"
#include "ui/UIDebug.h"
#include "ui/UIFailed.h"
#include "ui/UIFinish.h"
#include "ui/UIGame.h"
#include "ui/UIGift.h"
#include "ui/UIGiveSkin.h"
#include "ui/UIHome.h"
#include "ui/UIInput.h"
#include "ui/UIKeys.h"
#include "ui/UIMoneys.h"
#include "ui/UIParticleBurst.h"
#include "ui/UIPopups.h"
#include "ui/UIPopupsOverlay.h"
#include "ui/UIRateUs.h"
#include "ui/UIReviveScreen.h"
#include "ui/UISettings.h"
#include "ui/UIShop.h"
#include "ui/UIStagesProgress.h"
#include "ui/UIStart.h"
#include "ui/UITransition.h"
#include "ui/UITutorial.h"
#include "ui/director/DirectorTestSupport.h"

namespace {

using director_test::DirectorTest;

// One row of the registry table. The lookup is stored as a function because GetModule picks by
// template argument, which a run-time test parameter cannot carry.
struct ModuleCase {
    const char* objectName;
    std::function<UIScreen*()> lookUp;
};

// The lambda only names the lookup. It runs inside the test body, since the table is built when
// the tests are registered, before any game or registry exists. A null from GetModule stays null
// through the cast, so the test can check for it.
template <class T>
ModuleCase Case(const char* name) {
    return {name, [] { return static_cast<UIScreen*>(UIManager::GetModule<T>()); }};
}

class Registry : public DirectorTest, public ::testing::WithParamInterface<ModuleCase> {};

TEST_P(Registry, EveryDirectorScreenIsFoundByItsClass) {
    StartGame(1);
    UIScreen* screen = GetParam().lookUp();
    ASSERT_NE(screen, nullptr);
    // The name is checked as well as the pointer, which tells apart classes that share a name:
    // Core::UIPopups has to sit on "Popups" and the global UIPopups on "Effects".
    EXPECT_EQ(screen->gameObject().name(), GetParam().objectName);
}

// The object name doubles as the test's suffix, so it has to be unique in this list and made of
// letters, digits and underscores, as googletest demands.
INSTANTIATE_TEST_SUITE_P(
    ShippedRoot, Registry,
    ::testing::Values(Case<UIGame>("HUD"), Case<UIStart>("Start"), Case<UITutorial>("Tutorial"),
                      Case<UIInput>("Input"), Case<Core::UIPopups>("Popups"), Case<UIPopups>("Effects"),
                      Case<UIHome>("Pause"), Case<UIFinish>("Finish"), Case<UIFailed>("Failed"),
                      Case<UIReviveScreen>("Revive"), Case<UISettings>("Settings"), Case<UIRateUs>("RateUs"),
                      Case<UIDebug>("Debug"), Case<UITransition>("Transition"), Case<UIShop>("Shop"),
                      Case<UIMoneys>("Moneys"), Case<UIKeys>("Keys"), Case<UIGiveSkin>("GiveSkin"),
                      Case<UIGift>("Gift"), Case<UIChestRoom>("ChestRoom"),
                      Case<UICounterManager>("Counters"), Case<UIStagesProgress>("StagesProgress")),
    [](const auto& param) { return std::string(param.param.objectName); });

// Builds a small registry by hand in a bare world, so that the order of the list and the object
// names are known exactly instead of coming from the shipped interface.
class RegistryLookups : public testing_support::EngineTest {
protected:
    // Plain pointers to objects the test world owns. After a test destroys the registry's object
    // this one dangles, and only the static lookups may be used from there on.
    UIManager* registry = nullptr;
    UIGame* first = nullptr;
    UIGame* second = nullptr;
    UIFailed* failed = nullptr;

    void SetUp() override {
        // Clears the static pointer so that no earlier registry can answer. Nothing below sets it
        // again: the new UIManager has to register itself when it is added, and the static lookups
        // depend on that.
        UIManager::instance = nullptr;
        auto screen = [&](const char* name) { return world().CreateGameObject(name); };
        first = screen("A")->AddComponent<UIGame>();
        second = screen("B")->AddComponent<UIGame>();
        failed = screen("F")->AddComponent<UIFailed>();
        registry = world().CreateGameObject("UI")->AddComponent<UIManager>();
        // The failed screen is listed first although it was created last, so an answer by list
        // order can be told from one by creation order.
        registry->modules = {eng::WeakRef<UIScreen>(failed), eng::WeakRef<UIScreen>(first),
                             eng::WeakRef<UIScreen>(second)};
    }
    // The static pointer would otherwise outlive this test's world and leave the next test with
    // the address of a destroyed object.
    void TearDown() override { UIManager::instance = nullptr; }
};

TEST_F(RegistryLookups, TheFirstListedModuleOfAClassAnswersAndTheNamedFormPicksByObjectName) {
    EXPECT_EQ(UIManager::GetModule<UIGame>(), first);
    EXPECT_EQ(UIManager::GetModule<UIGame>("B"), second);
    // An object called "F" is in the list, but its screen is a UIFailed. The named form has to
    // check the class too and answer null, not hand back a wrongly typed pointer.
    EXPECT_EQ(UIManager::GetModule<UIGame>("F"), nullptr) << "the named object is not a UIGame";
    EXPECT_EQ(UIManager::GetModule<UIScreen>(), failed) << "a base class matches every screen, in list order";
    EXPECT_EQ(UIManager::GetModule<UITutorial>(), nullptr);
    EXPECT_EQ(registry->GetModuleDirect<UIFailed>("F"), failed);
}

TEST_F(RegistryLookups, WithoutARegistryEveryLookUpIsNull) {
    // Only the registry's object goes. The three screens are not its children and stay in the
    // world, so the null answers below come from the missing registry and not from missing
    // screens.
    world().Destroy(&registry->gameObject());
    // The destruction is given a frame to take effect before the static pointer is read.
    Frames(1);
    EXPECT_EQ(UIManager::instance, nullptr);
    EXPECT_EQ(UIManager::GetModule<UIGame>(), nullptr);
    EXPECT_EQ(UIManager::GetModule<UIGame>("A"), nullptr);
}

class ScreenBase : public DirectorTest {};

// The checks at 0.15 s and 0.35 s bracket both fades: each is still running at the first and over
// at the second. A change to the fade's length has to keep it between the two.
TEST_F(ScreenBase, ShowAndHideFadeOnRealTimeAndOnlyAnActualHideCallsOnScreenClose) {
    StartGame(1);
    UIFailed* screen = Module<UIFailed>();
    ASSERT_NE(screen, nullptr);
    int closes = 0;
    // Counts the calls, so the test sees both a call that comes too early and one that comes
    // twice.
    screen->onScreenClose = [&] { ++closes; };
    screen->Hide();
    EXPECT_EQ(closes, 0) << "hiding an inactive screen does nothing";

    TimeManager::SetTimescale(0.0f);  // the screens still animate
    screen->Show();
    eng::CanvasGroup* group = screen->GetComponent<eng::CanvasGroup>();
    ASSERT_NE(group, nullptr);
    RealSeconds(0.15);
    const float halfway = group->alpha;
    EXPECT_GT(halfway, 0.2f);
    EXPECT_LT(halfway, 0.8f);
    // No time passes between this call and the next check, so a fade that began again from zero
    // would show at once as a drop in alpha.
    screen->Show();
    EXPECT_GE(group->alpha, halfway) << "a second Show does not restart the fade";
    RealSeconds(0.2);
    EXPECT_EQ(group->alpha, 1.0f);

    screen->Hide();
    EXPECT_FALSE(group->interactable) << "the input goes at once";
    RealSeconds(0.15);
    // Halfway through the fade the object must still be active, or nothing would be seen fading.
    // The close callback waits for the end as well, while input was already cut when Hide was
    // called.
    EXPECT_TRUE(screen->gameObject().activeSelf());
    EXPECT_EQ(closes, 0);
    RealSeconds(0.2);
    EXPECT_FALSE(screen->gameObject().activeSelf());
    EXPECT_EQ(closes, 1);
}

// A popup kind of its own, derived from the text popup: it has no template.
class LoudTextPopup : public TextPopup {};

// Fetches the popup manager of the shipped interface, which exists only once the game has started.
// A failed assertion in SetUp makes googletest skip the test body, so the tests use the pointer
// without checking it.
class Popups : public DirectorTest {
protected:
    Core::UIPopups* popups = nullptr;
    void SetUp() override {
        DirectorTest::SetUp();
        StartGame(1);
        popups = Module<Core::UIPopups>();
        ASSERT_NE(popups, nullptr);
    }
    // Fills only the four fields these tests vary; the rest keep the defaults of DefaultPopupData.
    static DefaultPopupData Data(float duration, int animation, const std::string& text = "",
                                 float value = 0) {
        DefaultPopupData d;
        d.duration = duration;
        d.animationType = animation;
        d.text = text;
        d.value = value;
        return d;
    }
};

// One popup kind. The function hides the template argument of ProceedPopup, and closeFactor is the
// share of the requested duration after which the popup starts to close.
struct LifeCase {
    const char* name;
    std::function<IPopup*(Core::UIPopups&, const DefaultPopupData&)> proceed;
    float closeFactor;
};

class PopupLife : public Popups, public ::testing::WithParamInterface<LifeCase> {};

TEST_P(PopupLife, StaysInPlaceWithAnimationTwoAndClosesAfterItsShareOfTheDuration) {
    const LifeCase c = GetParam();
    const float d = 2.0f;
    IPopup* popup = c.proceed(*popups, Data(d, 2, "hi"));
    ASSERT_NE(popup, nullptr);
    // Held weakly because the popup is destroyed before the last check: the reference then turns
    // false, where the plain popup pointer would dangle.
    eng::WeakRef<eng::GameObject> object(popup->GetPopup());
    auto* rect = object->GetComponent<eng::RectTransform>();
    const eng::Vec2 start = rect ? rect->anchoredPosition : eng::Vec2{0.0f};
    EXPECT_EQ(popups->activePopups.size(), 1u);
    // Stops 0.05 s short of the closing time, and the next wait passes it by as much. For the text
    // popup that is 2 × 0.65 = 1.3 s: still listed at 1.25 s, gone from the list at 1.35 s.
    RealSeconds(d * c.closeFactor - 0.05);
    EXPECT_EQ(popups->activePopups.size(), 1u) << "still running";
    if (rect) {
        EXPECT_EQ(rect->anchoredPosition, start) << "animation type 2 does not move";
    }
    RealSeconds(0.1);
    EXPECT_TRUE(popups->activePopups.empty()) << "closing popups leave the list at once";
    EXPECT_TRUE(object) << "it fades out, then waits 2 s before it is destroyed";
    // With a duration of 2 s this allows 0.7 s for the fade, then the destroy delay and 0.1 s of
    // margin. The share of 0.35 is what remains after the earliest closing factor, 0.65, and so
    // also covers the kinds that close at 0.75.
    RealSeconds(d * 0.35 + PopupBase::kDestroyDelay + 0.1);
    EXPECT_FALSE(object) << "destroyed after its fade and the 2 s";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PopupLife,
    ::testing::Values(LifeCase{"Text",
                               [](Core::UIPopups& p, const DefaultPopupData& d) -> IPopup* {
                                   return p.ProceedPopup<TextPopup>(d);
                               },
                               0.65f},
                      LifeCase{"TextIcon",
                               [](Core::UIPopups& p, const DefaultPopupData& d) -> IPopup* {
                                   return p.ProceedPopup<TextIconPopup>(d);
                               },
                               0.75f},
                      LifeCase{"Icon",
                               [](Core::UIPopups& p, const DefaultPopupData& d) -> IPopup* {
                                   return p.ProceedPopup<IconPopup>(d);
                               },
                               0.75f},
                      LifeCase{"CountIcon",
                               [](Core::UIPopups& p, const DefaultPopupData& d) -> IPopup* {
                                   return p.ProceedPopup<CountIconPopup>(d);
                               },
                               0.65f}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(Popups, RapidCountPopupsMergeIntoOneShowingTheTotalAndAPauseStartsAgain) {
    CountIconPopup* a = popups->ProceedPopup<CountIconPopup>(Data(1.0f, 0, "+", 1));
    Frames(5);
    CountIconPopup* b = popups->ProceedPopup<CountIconPopup>(Data(1.0f, 0, "+", 1));
    Frames(5);
    CountIconPopup* c = popups->ProceedPopup<CountIconPopup>(Data(1.0f, 0, "+", 2));
    ASSERT_TRUE(a && b && c);
    // The first two popups were closed by the merge, yet reading them is still valid: a closed
    // popup lives on through its fade and the destroy delay, and only ten frames have passed.
    EXPECT_TRUE(a->closing());
    EXPECT_TRUE(b->closing());
    ASSERT_EQ(popups->activePopups.size(), 1u);
    EXPECT_EQ(popups->activePopups[0].get(), static_cast<IPopup*>(c));
    ASSERT_TRUE(c->popupText);
    // The text given is a prefix and the values are summed behind it: 1 + 1 + 2 gives "+4".
    EXPECT_EQ(c->popupText->text, "+4");

    RealSeconds(1.5);  // longer than the duration, on the game clock too (time scale 1)
    CountIconPopup* d = popups->ProceedPopup<CountIconPopup>(Data(1.0f, 0, "+", 5));
    ASSERT_NE(d, nullptr);
    // Had the old total been kept, this would read "+9".
    EXPECT_EQ(d->popupText->text, "+5");
}

TEST_F(Popups, CloseFormsCloseOnlyLivePopupsOfExactlyTheClass) {
    // Five seconds is far longer than the test, which lets no time pass, so a popup can close here
    // only through the calls below.
    auto* t1 = popups->ProceedPopup<TextPopup>(Data(5.0f, 0, "a"));
    auto* t2 = popups->ProceedPopup<TextPopup>(Data(5.0f, 0, "b"));
    auto* icon = popups->ProceedPopup<TextIconPopup>(Data(5.0f, 0, "c"));
    ASSERT_TRUE(t1 && t2 && icon);
    EXPECT_TRUE(popups->isPopupRunning<TextPopup>());
    // Closes the later of the two text popups, so that closing merely the first one found of the
    // class would be noticed.
    popups->ClosePopup<TextPopup>(t2);
    EXPECT_TRUE(t2->closing());
    EXPECT_FALSE(t1->closing());
    // Three popups were started and one is closed. The repeated call must leave the other two
    // listed and not fall through to t1.
    popups->ClosePopup<TextPopup>(t2);  // no longer live: nothing happens
    EXPECT_EQ(popups->activePopups.size(), 2u);
    popups->CloseAllPopups<TextPopup>();
    EXPECT_TRUE(t1->closing());
    EXPECT_FALSE(icon->closing());
    EXPECT_FALSE(popups->isPopupRunning<TextPopup>());
    EXPECT_TRUE(popups->isPopupRunning<TextIconPopup>());
}

TEST_F(Popups, AClassWithoutATemplateShowsNothingAndSaysSo) {
    // The capture has to exist before the request, since the warning is logged during the call.
    eng::log::Capture capture;
    EXPECT_EQ(popups->ProceedPopup<LoudTextPopup>(Data(1.0f, 0)), nullptr);
    EXPECT_TRUE(capture.Contains(eng::log::Level::Warning, "no avaialable popup of this type"));
    EXPECT_TRUE(popups->activePopups.empty());
}

TEST_F(Popups, ADerivedTemplateDoesNotAnswerARequestForItsBase) {
    // A separate manager whose only template is the derived popup, so no shipped text template can
    // answer the request. Popup requests compare the exact class, unlike GetModule, where a base
    // class matches derived screens.
    eng::GameObject* holder = engine->world().CreateGameObject("Holder");
    auto* manager = holder->AddComponent<Core::UIPopups>();
    eng::GameObject* loud = engine->world().CreateGameObject("Loud", &holder->transform());
    auto* derived = loud->AddComponent<LoudTextPopup>();
    manager->availablePopups = {eng::WeakRef<IPopup>(derived)};
    eng::log::Capture capture;
    EXPECT_EQ(manager->ProceedPopup<TextPopup>(Data(1.0f, 0)), nullptr);
    EXPECT_TRUE(capture.Contains(eng::log::Level::Warning, "no avaialable popup of this type"));
}

// Works on the global UIPopups, the effects layer, and not on Core::UIPopups, which the popup
// tests above use.
class EffectsOverlay : public DirectorTest {
protected:
    UIPopups* overlay = nullptr;
    void SetUp() override {
        DirectorTest::SetUp();
        StartGame(1);
        overlay = Module<UIPopups>();
        ASSERT_NE(overlay, nullptr);
        ASSERT_TRUE(overlay->coinsPickup);
        ASSERT_TRUE(overlay->popupButton);
    }
    // Without a label this returns an empty text, so the comparison fails with a readable message
    // instead of a null pointer being followed.
    std::string CoinsText() const {
        auto* label = overlay->coinsPickup->GetComponentInChildren<eng::Text>(true);
        return label ? label->text : "";
    }
};

TEST_F(EffectsOverlay, CoinPickupsAddUpWhileTheCounterShowsAndStartAgainOnceItFaded) {
    overlay->CoinPickup(5);
    EXPECT_EQ(CoinsText(), "+5");
    RealSeconds(0.6);
    overlay->CoinPickup(5);
    EXPECT_EQ(CoinsText(), "+10");
    // Long enough for the counter to fade out fully. The sum is tied to its being visible: the
    // next pickup starts from 5 and does not go on to 15.
    RealSeconds(2.0);
    EXPECT_EQ(overlay->coinsPickup->alpha, 0.0f);
    overlay->CoinPickup(5);
    EXPECT_EQ(CoinsText(), "+5");
}

TEST_F(EffectsOverlay, TheSlideInButtonKeepsItsFirstBindingWhileOutAndHidesAfterAClick) {
    int first = 0, second = 0;
    overlay->PopupButton([&] { ++first; });
    overlay->PopupButton([&] { ++second; });  // already out: neither re-bound nor re-animated
    // Gives the button time to slide in before it is tapped.
    RealSeconds(0.6);
    EXPECT_TRUE(overlay->popupShowed);
    ASSERT_TRUE(Tap(overlay->popupButton.get()));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    // The flag drops with the click itself, while the object is switched off only after the slide
    // out, which the next wait covers.
    EXPECT_FALSE(overlay->popupShowed);
    RealSeconds(0.6);
    EXPECT_FALSE(overlay->popupButton->gameObject().activeSelf());
}

TEST_F(EffectsOverlay, TheZoomTransitionShrinksAndGrowsBackWithAWhiteFlashOnRealTime) {
    ASSERT_TRUE(overlay->scaleTransition && overlay->whiteFade);
    TimeManager::SetTimescale(0.0f);  // it must run while the game stands still
    eng::Transform& shape = overlay->scaleTransition->transform();
    overlay->ScaleTransition();
    EXPECT_TRUE(overlay->scaleTransition->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(shape.localScale().x, 3.0f);
    // The waits add up to a timeline from the call: 0.25 s for the flash, 0.3 s for the smallest
    // size, 0.45 s for the way back and 0.65 s for the end. Changing one wait moves all the later
    // checks.
    RealSeconds(0.25);
    EXPECT_NEAR(overlay->whiteFade->color.a, 1.0f, 0.02f) << "the flash is up after 0.25 s";
    RealSeconds(0.05);
    EXPECT_NEAR(shape.localScale().x, 0.4f, 0.02f) << "shrunk to its smallest at 0.3 s";
    RealSeconds(0.15);
    EXPECT_GT(shape.localScale().x, 0.5f) << "growing back";
    EXPECT_LT(overlay->whiteFade->color.a, 0.99f) << "the flash fades from 0.4 s";
    RealSeconds(0.2);
    EXPECT_FALSE(overlay->scaleTransition->gameObject().activeSelf()) << "gone after 0.6 s";
    EXPECT_NEAR(overlay->whiteFade->color.a, 0.0f, 0.01f);
}

TEST_F(EffectsOverlay, ConfettiBurstsAfterItsDelayOverAStillGameAndClearsAway) {
    ASSERT_TRUE(overlay->confetti && overlay->smiles) << "both bursts are set up in the overlay";
    UIParticleBurst* confetti = overlay->confetti.get();
    TimeManager::SetTimescale(0.0f);
    overlay->ExplodeConfetti(0.5f, "");
    // With a delay of 0.5 s, the checks fall at 0.45 s, before the burst, and at 0.55 s, after it.
    RealSeconds(0.45);
    EXPECT_EQ(confetti->pieceCount(), 0) << "waits its delay, on real time";
    RealSeconds(0.1);
    ASSERT_EQ(confetti->pieceCount(), confetti->count);
    RealSeconds(0.3);
    // Each comparison in the loop adds 0 or 1, so the total equals the configured count only if
    // that many pieces have climbed more than 100 units.
    int rising = 0;
    for (eng::Transform* piece : confetti->transform().children())
        rising += piece->gameObject().GetComponent<eng::RectTransform>()->anchoredPosition.y > 100.0f;
    EXPECT_EQ(rising, confetti->count) << "every piece flies up from the bottom edge";
    // About 0.35 s of the flight is already over, so a further full lifetime is sure to outlast
    // the pieces.
    RealSeconds(confetti->lifetime);
    EXPECT_EQ(confetti->pieceCount(), 0);
    // The piece count falls to zero first; the objects themselves leave the hierarchy only when
    // the destruction is carried out, for which this frame is left.
    Frames(1);
    EXPECT_TRUE(confetti->transform().children().empty()) << "the pieces are destroyed once they have fallen";

    overlay->ExplodeSmiles(0.0f, "");
    UIParticleBurst* smiles = overlay->smiles.get();
    // No frame runs between the call and this check, so a zero delay has to create the pieces
    // inside the call. It also guards the access to the first child below.
    ASSERT_GT(smiles->pieceCount(), 0) << "at once without a delay";
    auto* piece = smiles->transform().children().front()->gameObject().GetComponent<eng::UiImage>();
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->sprite, eng::IconFactory::Get(smiles->icon))
        << "smiles are pictures, not plain confetti";
}

}  // namespace
