// The level number the player reads, played level after level through the shipped pack list, past its end
// into the shuffled loop and over the uncounted bonus level: each screen of a level shows the same number,
// and it goes up by one with every level.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/ui/Text.h"
#include "levels/Stage.h"
#include "ui/UIFailed.h"
#include "ui/UIFinish.h"
#include "ui/UIGame.h"
#include "ui/UIHome.h"
#include "ui/UIStart.h"
#include "ui/director/DirectorTestSupport.h"

namespace {

using director_test::DirectorTest;

// The number after "LEVEL " in a label, if it reads so.
std::optional<int> NumberIn(const eng::Text* label) {
    if (!label || label->text.rfind("LEVEL ", 0) != 0) return std::nullopt;
    try {
        return std::stoi(label->text.substr(6));
    } catch (...) {
        return std::nullopt;
    }
}

// The director's scene with the shipped pack list; each level is a stand-in of the template's stage type (a
// bonus level is a bonus level here too), so the screens read what they would in the game.
class ShippedLevelNumbers : public DirectorTest {
protected:
    void BuildGameScene(eng::World& w) override {
        DirectorTest::BuildGameScene(w);
        // No interstitial: the win screen follows each win at once.
        for (auto* a : w.FindObjectsOfType<director_test::ControlledAds>()) a->interstitialAvailable = false;
        StageManager* stages = w.FindObjectOfType<StageManager>();
        ASSERT_NE(stages, nullptr);
        eng::Assets& assets = eng::Assets::Current();
        ASSERT_TRUE(stages->LoadPackList(assets.root() / "levels/packs.json"));
        stages->stageFactory = [&w, &assets](const std::string& key) {
            eng::GameObject* level = w.CreateGameObject(key);
            auto* stage = level->AddComponent<Stage>();
            auto json = assets.Load<eng::JsonAsset>(key);
            if (!json) return level;
            for (const auto& c : json->value.value("components", nlohmann::json::array())) {
                if (c.value("type", "") != "Stage") continue;
                const std::string type = c.value("stageType", "");
                if (type == "Bonus") stage->stageType = Stage::StageType::Bonus;
                if (type == "Tutorial") stage->stageType = Stage::StageType::Tutorial;
            }
            return level;
        };
    }
    bool UntilReloaded() {
        eng::WeakRef<User> hub(User::instance);
        if (!RunUntil([&] { return !hub; }, 4.0)) return false;
        Frames(2);
        return User::instance != nullptr;
    }
};

struct Seen {
    int level;         // the level number being played
    std::string type;  // the stage type
    std::optional<int> start, hud, pause, result;
};

TEST_F(ShippedLevelNumbers, EveryScreenOfALevelShowsOneNumberAndItGoesUpByOneEachLevel) {
    StartGame(1);
    const int kLevels = 36;  // the first pass over the thirty shipped levels and six levels of the loop
    std::vector<Seen> seen;
    int bonusLevels = 0;
    for (int i = 0; i < kLevels; ++i) {
        StageManager* stages = StageManager::instance.get();
        ASSERT_NE(stages, nullptr);
        Stage* stage = Stage::actualStage.get();
        ASSERT_NE(stage, nullptr) << "level " << stages->currentStageID;
        Seen s{stages->currentStageID, std::string(StageTypeName(stage->stageType)), {}, {}, {}, {}};
        bonusLevels += stage->stageType == Stage::StageType::Bonus;
        RealSeconds(0.5);
        s.start = NumberIn(Module<UIStart>()->levelText.get());
        User::instance->RunGame();
        RealSeconds(0.5);
        s.hud = NumberIn(Module<UIGame>()->levelText.get());
        s.pause = NumberIn(Module<UIHome>()->textMeshPro.get());
        // Every fourth level is lost once and retried: the fail screen reads the same number, the retry too.
        if (i % 4 == 3) {
            User::instance->Fail();
            RealSeconds(2.0);
            ASSERT_TRUE(Shown<UIFailed>());
            EXPECT_EQ(NumberIn(Module<UIFailed>()->headerText.get()), s.hud)
                << "the fail screen of level " << s.level;
            GameManager::instance->RestartGame(0.0f, 0.4f, false);
            ASSERT_TRUE(UntilReloaded());
            ASSERT_EQ(StageManager::instance->currentStageID, s.level) << "a retry plays the same level";
            RealSeconds(0.5);
            EXPECT_EQ(NumberIn(Module<UIStart>()->levelText.get()), s.start)
                << "the retry of level " << s.level;
            User::instance->RunGame();
            RealSeconds(0.5);
        }
        User::instance->Win();
        RealSeconds(0.3);  // read before the skin gift may take over (when the level completes a skin)
        ASSERT_TRUE(Shown<UIFinish>()) << "the win of level " << s.level;
        s.result = NumberIn(Module<UIFinish>()->headerText.get());
        seen.push_back(s);
        GameManager::instance->RestartGame(0.0f, 0.4f, false);
        ASSERT_TRUE(UntilReloaded());
    }
    ASSERT_GE(bonusLevels, 2) << "the run plays the two bonus levels of the first pass";
    for (size_t i = 0; i < seen.size(); ++i) {
        const Seen& s = seen[i];
        SCOPED_TRACE("level " + std::to_string(s.level) + " (" + s.type + ")");
        ASSERT_TRUE(s.hud.has_value());
        EXPECT_EQ(*s.hud, s.level);
        if (i > 0) {
            EXPECT_EQ(*s.hud, *seen[i - 1].hud + 1) << "one more than the level before";
        }
        EXPECT_EQ(s.start, s.hud) << "the start screen";
        EXPECT_EQ(s.pause, s.hud) << "the pause menu";
        if (s.type == "Default")
            EXPECT_EQ(s.result, s.hud) << "the win screen";
        else
            EXPECT_FALSE(s.result.has_value()) << "a " << s.type << " level's win screen names its kind";
    }
}

}  // namespace
