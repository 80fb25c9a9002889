// The progress meters: the stage path's league arithmetic (and the guard against a league of no levels in
// the data), the skin meter's step towards the next level item, and the experience bar's ranks.
#include <gtest/gtest.h>

#include <optional>

#include "engine/assets/ParseContext.h"
#include "engine/ui/IconFactory.h"
#include "engine/ui/Slider.h"
#include "tests/ui/meta/MetaTestSupport.h"
#include "ui/UIShopItem.h"
#include "ui/UISkinProgress.h"
#include "ui/UIStagesProgress.h"
#include "ui/UIXP.h"

namespace {

using meta_test::MetaTest;

// ---- stage path ----

struct LeagueCase {
    const char* name;
    std::vector<int> stagesInLeague;
    int pictures;
    int stage;  // the current stage number
    // The expected league is a picture index counted from 0, already wrapped by the number of
    // pictures, and loops counts the completed passes through them. The level counts from 1, and
    // first and last are the stage numbers that bound the league.
    int league, level, first, last, loops;
};

// The fixture combines the scene set-up of MetaTest with a table of cases, so each case gets a
// freshly placed path.
class StagePath : public MetaTest, public ::testing::WithParamInterface<LeagueCase> {};

TEST_P(StagePath, PlacesTheStageInItsLeague) {
    const LeagueCase& c = GetParam();
    UIStagesProgress* path = Place<UIStagesProgress>("shop/screens/stages_progress");
    ASSERT_NE(path, nullptr);
    // The league sizes and pictures must be in place before InitializeUI, which works out the
    // league from them. It takes the stage counted from 0, hence the - 1 below, while
    // GetLevelInLeague takes the stage number itself.
    path->stagesInLeague = c.stagesInLeague;
    const std::vector<std::string> icons{"star", "crown", "gem", "heart", "key"};
    // The number of pictures sets where leagues wrap around, so each case takes only its first few
    // icons.
    path->stageSkins.assign(icons.begin(), icons.begin() + c.pictures);
    path->InitializeUI(c.stage - 1, "LEVEL " + std::to_string(c.stage));
    EXPECT_EQ(path->league(), c.league);
    EXPECT_EQ(path->level(), c.level);
    EXPECT_EQ(path->loops(), c.loops);
    const std::vector<int>& numbers = path->LevelNumbersInCurrentLeague();
    ASSERT_FALSE(numbers.empty());
    EXPECT_EQ(numbers.front(), c.first);
    EXPECT_EQ(numbers.back(), c.last);
    EXPECT_EQ(path->GetLevelInLeague(c.stage), c.level);
    // One point per level of the league is shown, the passed ones and the current one opaque.
    for (size_t i = 0; i < path->levelsPointsFill.size(); ++i) {
        eng::UiImage* point = path->levelsPointsFill[i].get();
        // The image is the fill inside a point, so a point beyond the league's length is hidden
        // through its parent. A league of stages 6 to 10 shows 10 - 6 + 1 = 5 points.
        EXPECT_EQ(point->transform().parent()->gameObject().activeSelf(),
                  static_cast<int>(i) < c.last - c.first + 1)
            << "point " << i;
        // Points count from 0 and levels from 1, so the current point is i == level - 1. At level
        // 2, point 0 must be opaque and points from 2 on transparent; point 1 meets neither
        // condition.
        if (static_cast<int>(i) < c.level - 1) {
            EXPECT_FLOAT_EQ(point->color.a, 1.0f) << "point " << i;
        }
        if (static_cast<int>(i) >= c.level) {
            EXPECT_FLOAT_EQ(point->color.a, 0.0f) << "point " << i;
        }
    }
    EXPECT_EQ(path->currentSkin->sprite, eng::IconFactory::Get(icons[static_cast<size_t>(c.league)]));
    // The next picture wraps to the first after the last: with 4 pictures and league 3, (3 + 1) %
    // 4 = 0.
    EXPECT_EQ(path->nextSkin->sprite,
              eng::IconFactory::Get(icons[static_cast<size_t>((c.league + 1) % c.pictures)]));
}

// In LastSizeRepeats the listed leagues cover 5 + 5 + 10 = 20 stages, so stage 21 opens a fourth
// league of the last size, 21 to 30. In PicturesWrapAround four leagues of 5 lie behind stage 21;
// with 3 pictures, 4 % 3 = 1 gives the picture and 4 / 3 = 1 the loops.
INSTANTIATE_TEST_SUITE_P(Leagues, StagePath,
                         ::testing::Values(LeagueCase{"FirstStage", {5, 5, 10}, 4, 1, 0, 1, 1, 5, 0},
                                           LeagueCase{"SecondLeague", {5, 5, 10}, 4, 7, 1, 2, 6, 10, 0},
                                           LeagueCase{"LastSizeRepeats", {5, 5, 10}, 4, 21, 3, 1, 21, 30, 0},
                                           LeagueCase{"OneSizeForAll", {5}, 4, 11, 2, 1, 11, 15, 0},
                                           LeagueCase{"LastLevelOfALeague", {5}, 4, 10, 1, 5, 6, 10, 0},
                                           LeagueCase{"PicturesWrapAround", {5}, 3, 21, 1, 1, 21, 25, 1}),
                         [](const ::testing::TestParamInfo<LeagueCase>& p) {
                             // GoogleTest builds the test's name from this, so each case name must
                             // be unique and made of letters, digits or underscores.
                             return std::string(p.param.name);
                         });

TEST_F(MetaTest, ALeagueOfNoLevelsInTheDataIsRejectedWhenItLoads) {
    const eng::Json json = eng::Json::parse(R"({"name": "Path", "components": [
        {"type": "RectTransform"}, {"type": "UIStagesProgress", "stagesInLeague": [5, 0, -2, 3]}]})");
    eng::ParseContext ctx("test/path", eng::TypeRegistry::Shared());
    auto tpl = eng::Template::Compile("test/path", json, ctx, nullptr);
    ASSERT_NE(tpl, nullptr);
    // The capture starts after the template is compiled, so the error it finds was logged while
    // the component was being instantiated.
    eng::log::Capture capture;
    eng::GameObject* g = tpl->Instantiate(world(), &canvasRoot->transform());
    auto* path = g->GetComponent<UIStagesProgress>();
    ASSERT_NE(path, nullptr);
    EXPECT_TRUE(capture.Contains(eng::log::Level::Error, "stagesInLeague"));
    // Sizes below 1 are raised to 1 rather than dropped, so the list keeps its length and later
    // leagues keep their index.
    EXPECT_EQ(path->stagesInLeague, (std::vector<int>{5, 1, 1, 3}));
    // The arithmetic ends (it would loop forever on a 0): stage 9 is past 5 + 1 + 1 and lands in the 3s.
    path->CalculateLeagues(8);
    // The argument 8 is stage 9 counted from 0. The first three leagues hold 7 stages, so stage 8
    // is level 1 of the league at index 3 and stage 9 is level 2.
    EXPECT_EQ(path->league(), 3);
    EXPECT_EQ(path->level(), 2);
}

// ---- skin meter ----

class SkinMeter : public MetaTest {
protected:
    UISkinProgress* meter = nullptr;
    eng::UiImage* fill = nullptr;
    std::vector<ISkin*> completed;
    // The fixture owns the skin and the meter is handed a raw pointer, so the skin has to live
    // through the whole test. The completion check compares that same pointer.
    std::shared_ptr<UIShopItem> skin = std::make_shared<UIShopItem>();

    void SetUp() override {
        MetaTest::SetUp();
        skin->name = "gunner_pilot";
        skin->unlockedIcon = "shop/icons/gunner_pilot";
        eng::World::CreationBatch batch(world());
        eng::RectTransform* r = eng::CreateUiObject(world(), "Meter", canvasRoot);
        meter = r->gameObject().AddComponent<UISkinProgress>();
        eng::RectTransform* f = eng::CreateUiObject(world(), "Fill", r);
        fill = f->gameObject().AddComponent<eng::UiImage>();
        fill->type = eng::UiImage::Type::Filled;
        eng::RectTransform* t = eng::CreateUiObject(world(), "Percent", r);
        meter->itemProgress = t->gameObject().AddComponent<eng::Text>();
        meter->itemFill = fill;
        meter->onProgressComplete.Subscribe([this](ISkin* s) { completed.push_back(s); });
    }
};

TEST_F(SkinMeter, TheStepThatReachesTheFullBarCompletesWhenTheBarArrives) {
    // The first number is where the bar stands and the second is the step still to be played. 0.8
    // + 0.2 reaches 1, so completion is known before the bar moves.
    meter->InitializeProgress(0.8f, 0.2f, skin.get());
    EXPECT_EQ(meter->itemProgress->text, "80%");
    EXPECT_FLOAT_EQ(fill->fillAmount, 0.8f);
    EXPECT_TRUE(meter->IsGonnaBeComplete());
    meter->ProgressNext(0.5f);
    EXPECT_FLOAT_EQ(eng::Prefs::GetFloat(UISkinProgress::kProgressKey, 0.0f), 1.0f) << "saved at once";
    // The bar takes 0.5 s, so this looks at it halfway. The second wait brings the total to 0.6 s,
    // just past the end, when the event must have fired exactly once.
    RealSeconds(0.25);
    EXPECT_TRUE(completed.empty()) << "not before the bar is full";
    EXPECT_GT(fill->fillAmount, 0.8f);
    EXPECT_LT(fill->fillAmount, 1.0f);
    RealSeconds(0.35);
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(completed[0], skin.get());
    EXPECT_EQ(meter->itemProgress->text, "100%");
}

TEST_F(SkinMeter, AStepShortOfTheEndDoesNotCompleteAndTheNextSceneStartsFromTheSavedValue) {
    meter->InitializeProgress(0.2f, 1.0f / 3.0f, skin.get());
    EXPECT_FALSE(meter->IsGonnaBeComplete());
    meter->ProgressNext(0.5f);
    RealSeconds(1.0);
    EXPECT_TRUE(completed.empty());
    // 0.2 + 1/3 is about 0.533, shown as a whole percentage.
    EXPECT_EQ(meter->itemProgress->text, "53%");
    // Without a value the meter reads the one ProgressNext saved, as it would after a scene
    // change. The step is not read back: the meter keeps the one it already has.
    meter->InitializeProgress(std::nullopt, std::nullopt, skin.get());
    EXPECT_NEAR(meter->itemProgressValue, 0.2f + 1.0f / 3.0f, 1e-5f);
    EXPECT_NEAR(meter->progressValue, 1.0f / 3.0f, 1e-5f) << "the step stays when none is given";
}

// ---- experience bar ----

class ExperienceBar : public MetaTest {
protected:
    UIXP* xp = nullptr;
    eng::Slider* slider = nullptr;
    std::vector<std::pair<int, float>> levelUps;

    void SetUp() override {
        MetaTest::SetUp();
        eng::World::CreationBatch batch(world());
        eng::RectTransform* r = eng::CreateUiObject(world(), "XP", canvasRoot);
        xp = r->gameObject().AddComponent<UIXP>();
        slider = eng::CreateUiObject(world(), "Bar", r)->gameObject().AddComponent<eng::Slider>();
        xp->slider = slider;
        xp->currentLevelText =
            eng::CreateUiObject(world(), "Rank", r)->gameObject().AddComponent<eng::Text>();
        xp->nextLevelText = eng::CreateUiObject(world(), "Next", r)->gameObject().AddComponent<eng::Text>();
        xp->rankXPText = eng::CreateUiObject(world(), "Amount", r)->gameObject().AddComponent<eng::Text>();
        // Each entry holds the rank reached and the experience carried into it, so both the number
        // of events and the remainder can be checked.
        xp->onLevelUP.Subscribe([this](int rank, float value) { levelUps.emplace_back(rank, value); });
    }
};

// The threshold is 500 + 300 * rank, capped at 5000. Rank 14 gives 4700 and rank 15 gives exactly
// 5000, the first rank at the cap; rank 40 would give 12500 without it.
TEST(ExperienceThresholds, RiseBy300PerRankUpTo5000) {
    EXPECT_FLOAT_EQ(UIXP::RankThreshold(0), 500.0f);
    EXPECT_FLOAT_EQ(UIXP::RankThreshold(1), 800.0f);
    EXPECT_FLOAT_EQ(UIXP::RankThreshold(14), 4700.0f);
    EXPECT_FLOAT_EQ(UIXP::RankThreshold(15), 5000.0f);
    EXPECT_FLOAT_EQ(UIXP::RankThreshold(40), 5000.0f);
}

TEST_F(ExperienceBar, AThousandAtRankZeroFillsPastTheFirstThresholdAndCarriesTheRest) {
    xp->Initialize(0.0f, 0);
    EXPECT_EQ(xp->rankXPText->text, "0/500");
    EXPECT_FLOAT_EQ(slider->maxValue, 500.0f);
    // The second argument is the delay before the bar starts to flow, so 0.45 s later nothing may
    // have moved.
    xp->SetXP(1000.0f, 0.5f);
    RealSeconds(0.45);
    EXPECT_FLOAT_EQ(xp->value(), 0.0f) << "the delay runs first";
    RealSeconds(0.65);  // 0.6 s of the 1.2 s flow
    // The rank changes as soon as the flowing amount passes 500, while the event is held until the
    // flow ends. Code that needs the final remainder should therefore listen to the event, not
    // watch the rank.
    EXPECT_EQ(xp->currentRank, 1);
    EXPECT_TRUE(levelUps.empty()) << "the event waits for the whole amount";
    // The waits now add up to 1.9 s, past the 0.5 s delay plus the 1.2 s flow. The 500 left over
    // is below rank 1's threshold of 800, so there is only one event.
    RealSeconds(0.8);
    ASSERT_EQ(levelUps.size(), 1u);
    EXPECT_EQ(levelUps[0].first, 1);
    EXPECT_NEAR(levelUps[0].second, 500.0f, 0.5f) << "1000 - 500 carried into rank 1";
    EXPECT_EQ(xp->currentLevelText->text, "1");
    EXPECT_EQ(xp->nextLevelText->text, "2");
    EXPECT_EQ(xp->rankXPText->text, "500/800");
    EXPECT_FLOAT_EQ(slider->maxValue, 800.0f);
}

}  // namespace
