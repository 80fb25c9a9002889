/*
 * Plays the level sequence of StageManager against a temporary store and checks which stage comes
 * at which level, what is saved and what is logged. The fixture builds a new manager for each
 * level, so state passes from level to level through the saved keys and the static counters, as it
 * does across scene reloads. A level goes through InstantiateStageAuto, OnGameRunned,
 * CompleteStage when won, and OnSave, in that order. The first pass walks the pack list once;
 * later levels read a queue of shuffled blocks, one block per loop, or in Repeat mode play the
 * first stage of the pack. Further tests cover trimming of the queue, stage creation, validation
 * of pack lists, damaged saves and resource keys.
 */
#include "levels/StageManager.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <set>

#include "core/User.h"
#include "core/Utilities.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/store/Prefs.h"
#include "engine/store/Store.h"
#include "levels/StagePackList.h"
#include "support/EngineTest.h"

namespace {

using Stage = StageManager::StageData;
using PackList = StageManager::PackList;
using Level = eng::log::Level;

// The flags are positional: loop, count and shuffle each exclude the stage from that thing when
// true. The struct takes the event number first and the path last, so the parameter order here
// differs from the field order.
Stage S(const std::string& name, bool loop = false, bool count = false, bool shuffle = false,
        int events = 0) {
    return {events, loop, count, shuffle, "Assets/Resources/levels/" + name + ".prefab"};
}
constexpr bool kExcludeLoop = true;

std::string NameOf(const Stage& s) {
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole key is returned.
    const std::string key = StageManager::ResourceKeyFromPath(s.path);
    return key.substr(key.rfind('/') + 1);
}

// Puts a pack's free stages in a forced order.
void Reverse(std::vector<int>& v) {
    std::reverse(v.begin(), v.end());
}
// Leaves the free stages in list order, which makes the loop predictable in tests that spell out
// names.
void Keep(std::vector<int>&) {}

// A game on a fresh store: every "scene" is a new manager that loads its keys, as after a scene reload.
class StageManagerTest : public testing_support::EngineTest {
protected:
    // The counters are static and outlive both the manager and the test, so they are reset here
    // and again in the destructor. The store lies in the test's own temporary folder and starts
    // empty.
    StageManagerTest() {
        engine.AddModule<eng::PrefsModule>(dir / "store.db");
        StageManager::ResetProcessCounters();
    }
    ~StageManagerTest() override { StageManager::ResetProcessCounters(); }

    // What a level showed while it was being played. The -1 defaults stand for no pack and no
    // place in a pack.
    struct Played {
        int level = 0;
        std::string stage;
        int counted = 0;
        int pack = -1;
        int inPack = -1;
    };

    // The old manager is destroyed first, so the pointer from the previous call is dead once this
    // returns. Adding the component loads the saved keys, hence saved values must be in place
    // before the call. The list and the shuffle are handed over here too, so changing those
    // members affects only the next scene.
    StageManager* NewScene() {
        if (holder_) world().DestroyImmediate(holder_);
        holder_ = world().CreateGameObject("StageManager");
        manager_ = holder_->AddComponent<StageManager>();
        manager_->SetPackList(list);
        manager_->loopShuffle = shuffle;
        return manager_;
    }

    // One level as the game plays it: created, run, won (or failed), saved by the hub.
    Played PlayLevel(bool win = true) {
        StageManager* m = NewScene();
        m->InstantiateStageAuto();
        // Taken before CompleteStage, which moves the level number on and resets the in-pack index
        // to -1.
        Played p{m->currentStageID, NameOf(m->currentStageData), m->currentStageNumber(), m->currentPackID,
                 StageManager::currentStageNumberInPack};
        m->OnGameRunned();
        // A level that is not won skips this step, so the save keeps its number and the next call
        // plays it again.
        if (win) m->CompleteStage();
        m->OnSave();
        eng::Prefs::Save();
        return p;
    }
    std::vector<Played> PlayLevels(int n) {
        std::vector<Played> out;
        for (int i = 0; i < n; ++i) out.push_back(PlayLevel());
        return out;
    }

    eng::log::Capture quiet_;  // the manager's per-level info lines stay out of the test output
    testing_support::TempDir dir;
    PackList list;
    // Left empty, the manager uses its own seeded shuffle; Keep and Reverse force a known order
    // instead.
    std::function<void(std::vector<int>&)> shuffle;
    eng::GameObject* holder_ = nullptr;
    StageManager* manager_ = nullptr;
};

TEST_F(StageManagerTest, FreshInstallPlaysTheFirstStageOfTheFirstPack) {
    list.stagesPacks = {{"P", {S("A"), S("B")}}, {"Q", {S("C")}}};
    eng::log::Capture capture;
    const Played p = PlayLevel(false);
    EXPECT_EQ(p.level, 1);
    EXPECT_EQ(p.stage, "A");
    EXPECT_EQ(p.pack, 0);
    EXPECT_EQ(p.inPack, 0);
    // Places in the list count from 0, while level numbers count from 1.
    EXPECT_EQ(manager_->stageNumberInList(), 0);
    EXPECT_TRUE(capture.Contains(Level::Info, "levels/A")) << "the resource key is logged";
    EXPECT_EQ(capture.Count(Level::Warning) + capture.Count(Level::Error), 0u);
    EXPECT_FALSE(eng::Prefs::HasKey("MixedStagesQueue")) << "no queue in the first pass";
    EXPECT_EQ(eng::Prefs::GetInt("Stage"), 1) << "a level not won is played again";
}

// Worked example 1: Mix, one pack [A (exludeFromLoop), B, C].
struct Example1Case {
    const char* name;
    void (*order)(std::vector<int>&);
    // The exact saved text: the first pass 0 to n - 1, then a block of n entries per loop, where
    // -1 marks the place of a loop-excluded stage.
    const char* queueAfterLevel4;
    const char* level4;
    const char* level5;
    std::vector<int> block6;  // the queue block appended for level 6
};

class WorkedExample1Test : public StageManagerTest, public ::testing::WithParamInterface<Example1Case> {};

// Level 4 is spelled out step by step instead of going through PlayLevel, so that the excluded
// count, the log and the saved queue can be checked between the steps. Levels 5 and 6 then use the
// helper again.
TEST_P(WorkedExample1Test, PlaysAndStoresTheQueue) {
    list.stagesPacks = {{"P", {S("A", kExcludeLoop), S("B"), S("C")}}};
    shuffle = GetParam().order;
    const auto first = PlayLevels(3);
    EXPECT_EQ(first[0].stage, "A");
    EXPECT_EQ(first[1].stage, "B");
    EXPECT_EQ(first[2].stage, "C");
    EXPECT_FALSE(eng::Prefs::HasKey("MixedStagesQueue"));

    // Level 4: t = 1, the walk skips A, v = 4.
    StageManager* m = NewScene();
    // The queue index v is the level minus 1 plus this count: 4 - 1 + 1 = 4. Index 3 belongs to
    // A's place, which is skipped.
    EXPECT_EQ(m->GetExludedStagesCount(4), 1);
    {
        eng::log::Capture capture;
        m->InstantiateStageAuto();
        EXPECT_TRUE(capture.Contains(Level::Info, "3 + 4")) << "the queue extension is logged";
    }
    EXPECT_EQ(NameOf(m->currentStageData), GetParam().level4);
    // Saved while the level is still current, so the text shows the queue exactly as level 4 used
    // it. The save after CompleteStage is the one that moves the game on to level 5.
    m->OnSave();
    EXPECT_EQ(eng::Prefs::GetString("MixedStagesQueue"), GetParam().queueAfterLevel4);
    m->CompleteStage();
    m->OnSave();
    eng::Prefs::Save();

    const Played five = PlayLevel();
    EXPECT_EQ(five.stage, GetParam().level5);
    EXPECT_EQ(manager_->GetExludedStagesCount(6), 2) << "level 6: v = 7";
    const Played six = PlayLevel();
    const auto queue = Utilities::ImportNumbersFromString(eng::Prefs::GetString("MixedStagesQueue"));
    ASSERT_TRUE(queue.has_value());
    // Three entries of the first pass and two loop blocks of three.
    ASSERT_EQ(queue->size(), 9u);
    EXPECT_EQ(std::vector<int>(queue->begin() + 6, queue->end()), GetParam().block6);
    // Level 6 reads index 6 - 1 + 2 = 7. In the reversed order the entry there is 8, and 8 mod 3 =
    // 2 is C.
    EXPECT_EQ(six.stage, NameOf(list.stagesPacks[0].stageData[(*queue)[7] % 3]));
    EXPECT_NE(six.stage, "A");
}

// In the reversed case level 4 reads index 4 of 0,1,2,-1,5,4, which is 5, and 5 mod 3 = 2 is C;
// level 5 reads the 4 after it, and 4 mod 3 = 1 is B. The kept order swaps the two.
INSTANTIATE_TEST_SUITE_P(
    BothOrders, WorkedExample1Test,
    ::testing::Values(Example1Case{"Reversed", &Reverse, "0,1,2,-1,5,4", "C", "B", {-1, 8, 7}},
                      Example1Case{"Kept", &Keep, "0,1,2,-1,4,5", "B", "C", {-1, 7, 8}}),
    [](const auto& p) { return std::string(p.param.name); });

// Worked example 2: Mix, [A1, A2 (exludeFromShuffle), A3] and [B1 (exludeFromLoop), B2, B3
// (exludeFromCount)].
class WorkedExample2Test : public StageManagerTest, public ::testing::WithParamInterface<int> {};

TEST_P(WorkedExample2Test, PlaysAndCounts) {
    list.stagesPacks = {{"A", {S("A1"), S("A2", false, false, true), S("A3")}},
                        {"B", {S("B1", kExcludeLoop), S("B2"), S("B3", false, true)}}};
    // 0 and 1 force the two orders; other values use the game's own shuffle under that seed.
    if (GetParam() == 0) shuffle = &Keep;
    if (GetParam() == 1) shuffle = &Reverse;
    // Matters only for parameters 2 to 5, because Keep and Reverse draw no random numbers.
    eng::Random::Shared().Seed(static_cast<uint64_t>(GetParam()));
    const auto played = PlayLevels(11);
    std::vector<std::string> firstPass;
    std::vector<int> counted;
    for (const auto& p : played) counted.push_back(p.counted);
    for (int i = 0; i < 6; ++i) firstPass.push_back(played[i].stage);
    EXPECT_EQ(firstPass, (std::vector<std::string>{"A1", "A2", "A3", "B1", "B2", "B3"}));
    // B3 does not count, so levels 5 and 6 both show 5. In the loop the count goes by place rather
    // than by the stage shuffled into it: levels 10 and 11 show 9 and 9 even when Reverse plays B3
    // before B2.
    EXPECT_EQ(counted, (std::vector<int>{1, 2, 3, 4, 5, 5, 6, 7, 8, 9, 9}));
    for (int i = 0; i < 11; ++i) EXPECT_EQ(played[i].level, i + 1) << "the level number always advances";
    EXPECT_EQ(played[7].stage, "A2") << "fixed in second place";
    EXPECT_EQ((std::set<std::string>{played[6].stage, played[8].stage}), (std::set<std::string>{"A1", "A3"}));
    EXPECT_EQ((std::set<std::string>{played[9].stage, played[10].stage}),
              (std::set<std::string>{"B2", "B3"}));
    // Index 6 is level 7, the first of the loop, and index 9 is level 10, the first one from pack
    // B, where B1's place has been skipped.
    if (GetParam() == 0) {
        EXPECT_EQ(played[6].stage, "A1");
        EXPECT_EQ(played[9].stage, "B2");
    } else if (GetParam() == 1) {
        EXPECT_EQ(played[6].stage, "A3");
        EXPECT_EQ(played[9].stage, "B3");
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, WorkedExample2Test, ::testing::Values(0, 1, 2, 3, 4, 5));

// In the loop a place only selects its pack, and the pack's first stage is played: three places of
// P give A three times, two places of Q give D twice. Fifteen levels are the first pass and two
// loops of five.
TEST_F(StageManagerTest, RepeatModePlaysThePacksFirstStage) {
    list.outType = StageManager::OutType::Repeat;
    list.stagesPacks = {{"P", {S("A"), S("B"), S("C")}}, {"Q", {S("D"), S("E")}}};
    const auto played = PlayLevels(15);
    std::string names;
    for (const auto& p : played) names += p.stage;
    // Level 6 is v = 5 (position 0: pack P), level 9 is v = 8 (position 3: pack Q)... In the first pass
    // pack Q starts at 3, an odd index, so the in-pack modulo plays it as E, D.
    EXPECT_EQ(names,
              "ABCED"
              "AAADD"
              "AAADD");
    EXPECT_FALSE(eng::Prefs::HasKey("MixedStagesQueue")) << "Repeat mode keeps no queue";
}

// Exclusion removes a place from the loop but does not stop the pack's first stage from being
// played. D's place therefore plays C, although C itself is excluded, and the validation must warn
// about exactly that stage.
TEST_F(StageManagerTest, RepeatModeSkipsLoopExcludedPositions) {
    list.outType = StageManager::OutType::Repeat;
    list.stagesPacks = {{"P", {S("A"), S("B")}}, {"Q", {S("C", kExcludeLoop), S("D")}}};
    const auto played = PlayLevels(10);
    std::string names;
    for (const auto& p : played) names += p.stage;
    // Loop positions per loop: A (P), B (P), D (Q) -> first stages A, A, C: C is played in the loop.
    EXPECT_EQ(names,
              "ABCD"
              "AAC"
              "AAC");
    StagePackList::Report report;
    StagePackList::CheckSequencing(list, report);
    ASSERT_EQ(report.warnings.size(), 1u);
    EXPECT_NE(report.warnings[0].find("levels/C.prefab"), std::string::npos) << report.warnings[0];
}

// Equal pack lengths: no rotation, so the loop rules hold exactly.
TEST_F(StageManagerTest, LoopNeverPlaysExcludedStagesAndFixedStagesKeepTheirPlace) {
    list.stagesPacks = {{"A", {S("A1"), S("A2", kExcludeLoop), S("A3", false, false, true), S("A4")}},
                        {"B", {S("B1"), S("B2", false, false, true), S("B3", kExcludeLoop), S("B4")}}};
    StagePackList::Report report;
    StagePackList::CheckSequencing(list, report);
    ASSERT_TRUE(report.ok());
    ASSERT_TRUE(report.warnings.empty()) << report.warnings.front();
    // The fixed seed makes the 32 drawn orders the same on each run, so the count of distinct
    // loops below cannot vary by chance.
    eng::Random::Shared().Seed(99);
    const auto played = PlayLevels(200);
    const int n = 8;
    std::vector<std::string> sequenceOrder;
    for (const auto& pack : list.stagesPacks)
        for (const auto& s : pack.stageData) sequenceOrder.push_back(NameOf(s));
    for (int i = 0; i < n; ++i) EXPECT_EQ(played[i].stage, sequenceOrder[i]);

    // 6 loop stages per loop: levels 9..14 are loop 1, and so on; 192 loop levels are 32 whole loops.
    std::set<std::vector<std::string>> distinctLoops;
    for (int loop = 0; loop < 32; ++loop) {
        std::vector<std::string> stages;
        // The first n levels are the first pass, so loop 0 starts at index 8 (level 9) and loop 31
        // ends at index 199.
        for (int j = 0; j < 6; ++j) stages.push_back(played[n + loop * 6 + j].stage);
        SCOPED_TRACE(loop);
        // Pack A's places 0, 2, 3 then pack B's places 0, 1, 3.
        EXPECT_EQ(stages[1], "A3");
        EXPECT_EQ(stages[4], "B2");
        EXPECT_EQ((std::set<std::string>{stages[0], stages[2]}), (std::set<std::string>{"A1", "A4"}));
        EXPECT_EQ((std::set<std::string>{stages[3], stages[5]}), (std::set<std::string>{"B1", "B4"}));
        for (const auto& s : stages) EXPECT_TRUE(s != "A2" && s != "B3") << s << " is excluded from the loop";
        distinctLoops.insert(stages);
    }
    EXPECT_EQ(distinctLoops.size(), 4u) << "the free stages are really shuffled: all 2 x 2 orders occur";
    EXPECT_EQ(played.back().level, 200);
}

TEST_F(StageManagerTest, FailedLoopLevelReplaysTheSameStage) {
    list.stagesPacks = {{"P", {S("A"), S("B"), S("C"), S("D")}}};
    eng::Random::Shared().Seed(5);
    PlayLevels(5);  // level 6 is next: loop position 1
    const Played first = PlayLevel(false);
    const std::string queue = eng::Prefs::GetString("MixedStagesQueue");
    for (int retry = 0; retry < 3; ++retry) {
        const Played again = PlayLevel(false);
        EXPECT_EQ(again.level, 6);
        EXPECT_EQ(again.stage, first.stage);
        EXPECT_EQ(eng::Prefs::GetString("MixedStagesQueue"), queue) << "a retry does not touch the queue";
    }
    const Played won = PlayLevel(true);
    EXPECT_EQ(won.stage, first.stage);
    const Played next = PlayLevel(true);
    EXPECT_EQ(next.level, 7);
    // The queue saved at level 6 already holds the whole first loop block, indexes 4 to 7. With
    // nothing excluded, level 7 reads index 7 - 1 = 6.
    const auto q = Utilities::ImportNumbersFromString(queue);
    ASSERT_TRUE(q.has_value());
    EXPECT_EQ(next.stage, NameOf(list.stagesPacks[0].stageData[(*q)[6] % 4])) << "the next queue entry";
}

TEST_F(StageManagerTest, UpcomingStageDataMatchesWhatIsPlayed) {
    // The event numbers differ between the four stages and so serve as their identity when the
    // look-ahead is compared with what is played. Both packs have two stages, so there is no
    // rotation that could bring A2 into the loop.
    list.stagesPacks = {{"A", {S("A1", false, false, false, 11), S("A2", kExcludeLoop, false, false, 12)}},
                        {"B", {S("B1", false, false, false, 21), S("B2", false, false, false, 22)}}};
    eng::Random::Shared().Seed(3);
    StageManager* m = NewScene();
    std::vector<int> upcoming;
    for (int id = 1; id <= 20; ++id) upcoming.push_back(m->GetStageDataByStageNumber(id).eventsNumber);
    // Without this save the next manager would start without the queue and draw new orders, which
    // need not match the ones already reported.
    m->OnSave();  // the look-ahead extended the queue; the hub's save keeps it
    eng::Prefs::Save();
    for (int id = 1; id <= 20; ++id) {
        const Played p = PlayLevel();
        EXPECT_EQ(manager_->currentStageData.eventsNumber, upcoming[static_cast<size_t>(id - 1)]) << id;
        // The first pass is four levels long, and A2 is rightly played there.
        if (id > 4) {
            EXPECT_NE(p.stage, "A2") << "level " << id << " is in the loop";
        }
    }
}

// ---- the saved queue stays bounded ----

// Packs of different lengths with every flag, and a shuffle that depends only on the block (so a queue
// built in one go and one rebuilt from saves get the same orders).
class BoundedQueueTest : public StageManagerTest {
protected:
    BoundedQueueTest() {
        list.stagesPacks = {{"A", {S("A1"), S("A2", false, false, true), S("A3"), S("A4")}},
                            {"B", {S("B1", kExcludeLoop), S("B2"), S("B3", false, true)}},
                            {"C", {S("C1"), S("C2"), S("C3", kExcludeLoop), S("C4"), S("C5")}}};
        shuffle = [](std::vector<int>& v) {
            // Rotates by the first entry modulo the size: for 17 and 18, 17 mod 2 = 1 gives 18,
            // 17. The empty check guards both v[0] and the modulo by zero.
            if (!v.empty()) std::rotate(v.begin(), v.begin() + v[0] % static_cast<int>(v.size()), v.end());
        };
    }
    // The pack lengths 4 + 3 + 5. Two stages are loop-excluded, so a loop plays ten levels but
    // takes twelve queue entries.
    static constexpr int kStages = 12;

    // The stages levels 1..count play with the whole queue in memory, never saved or trimmed.
    std::vector<std::string> PlayedWithTheWholeQueue(int count, std::vector<int>* queue = nullptr) {
        StageManager* m = NewScene();
        std::vector<std::string> stages;
        for (int id = 1; id <= count; ++id) stages.push_back(NameOf(m->GetStageDataByStageNumber(id)));
        // Reads an optional, so pass a queue pointer only with a count that reaches past the first
        // pass.
        if (queue) *queue = *m->mixStagesQueue;
        world().DestroyImmediate(holder_);
        // Cleared because the object is already destroyed, and NewScene would otherwise destroy it
        // a second time.
        holder_ = nullptr;
        return stages;
    }
    // Gives 0 when the saved text does not parse as a queue.
    static size_t SavedEntries() {
        const auto q = Utilities::TryImportNumbersFromString(eng::Prefs::GetString("MixedStagesQueue"));
        return q ? q->size() : 0;
    }
};

TEST_F(BoundedQueueTest, TheSavedQueueStaysBoundedAndEveryLevelPlaysWhatTheWholeQueueWould) {
    const int levels = 600;
    // Computed before the first level is played and without saving, so the played run below still
    // starts at level 1.
    const auto expected = PlayedWithTheWholeQueue(levels);
    size_t longest = 0;
    for (int id = 1; id <= levels; ++id) {
        const Played p = PlayLevel();
        ASSERT_EQ(p.level, id);
        ASSERT_EQ(p.stage, expected[static_cast<size_t>(id - 1)]) << "level " << id;
        longest = std::max(longest, SavedEntries());
    }
    // The first pass, the loop before the next level's, that loop, and the block being extended.
    EXPECT_LE(longest, static_cast<size_t>(4 * kStages)) << "bounded, however many levels are played";
    const auto saved = Utilities::TryImportNumbersFromString(eng::Prefs::GetString("MixedStagesQueue"));
    ASSERT_TRUE(saved.has_value());
    // Trimming must keep the first pass 0 to 11 at the front, because a queue shorter than the
    // first pass is thrown away and rebuilt on loading.
    for (int i = 0; i < kStages; ++i) EXPECT_EQ((*saved)[static_cast<size_t>(i)], i) << "still a queue text";
}

TEST_F(BoundedQueueTest, AWholeQueueSavedBeforeTrimmingLoadsTheSameAndIsShortenedAtTheNextSave) {
    const auto expected = PlayedWithTheWholeQueue(400);
    // What a save at level 350 held before: every loop so far, and the start screen's look ten levels on.
    std::vector<int> whole;
    // Level 360 lies in the 35th loop, so the queue holds at least 12 + 35 * 12 = 432 entries, far
    // above the limit of 48.
    PlayedWithTheWholeQueue(360, &whole);
    ASSERT_GT(whole.size(), 360u);
    eng::Prefs::SetString("MixedStagesQueue", Utilities::ExportNumbersToString(whole));
    eng::Prefs::SetInt("Stage", 350);
    eng::Prefs::Save();
    for (int id = 350; id <= 400; ++id) {
        // Level 350 is itself a multiple of 7, so the very first save after loading the long queue
        // follows a failed level. It has to shorten the queue and still keep the block which the
        // retry needs.
        const Played p = PlayLevel(id % 7 != 0);  // some failed and retried
        if (id % 7 == 0) {
            EXPECT_EQ(p.stage, expected[static_cast<size_t>(id - 1)]) << "level " << id << ", failed";
            const Played retry = PlayLevel();
            ASSERT_EQ(retry.level, id);
            EXPECT_EQ(retry.stage, p.stage) << "a retry plays the same stage";
        } else {
            EXPECT_EQ(p.stage, expected[static_cast<size_t>(id - 1)]) << "level " << id;
        }
        EXPECT_LE(SavedEntries(), static_cast<size_t>(4 * kStages));
    }
}

TEST_F(BoundedQueueTest, ALookAheadIsKeptUntilItIsPlayed) {
    const auto expected = PlayedWithTheWholeQueue(300);
    PlayLevels(200);
    StageManager* m = NewScene();
    std::vector<std::string> ahead;  // the start screen's look at the coming levels
    // Levels 201 to 230 are the loop levels 188 to 217 counted from 0. At ten per loop they touch
    // four loops, 18 to 21, so the queue must reach well past the current level.
    for (int id = 201; id <= 230; ++id) ahead.push_back(NameOf(m->GetStageDataByStageNumber(id)));
    m->OnSave();
    eng::Prefs::Save();
    // Each level saves, and so may trim, while later levels of the look-ahead are still waiting.
    // Both comparisons must hold: with what was shown and with the untrimmed queue.
    for (int id = 201; id <= 230; ++id) {
        const Played p = PlayLevel();
        EXPECT_EQ(p.stage, ahead[static_cast<size_t>(id - 201)]) << "level " << id << " plays what was shown";
        EXPECT_EQ(p.stage, expected[static_cast<size_t>(id - 1)]);
    }
}

TEST_F(StageManagerTest, SavesTheFourKeysAndCountsStarts) {
    list.stagesPacks = {{"P", {S("A"), S("B")}}};
    PlayLevels(3);  // the third is the first loop level
    EXPECT_EQ(eng::Prefs::GetInt("Stage"), 4);
    EXPECT_EQ(eng::Prefs::GetInt("LastLevelStarted"), 3);
    // The default of 99 tells a stored -1 from a missing key.
    EXPECT_EQ(eng::Prefs::GetInt("LastLevelPassed", 99), -1) << "completion resets the in-pack index";
    EXPECT_TRUE(eng::Prefs::HasKey("MixedStagesQueue"));
    EXPECT_EQ(StageManager::sessionLevelsStarted, 3);
    EXPECT_EQ(StageManager::sessionLevelsPassedCount, 3);
    EXPECT_EQ(StageManager::sessionLastLevel, -1);

    // Clears the statics but leaves the store, so the totals must come back from the saved keys
    // while the session counters start again at 0.
    StageManager::ResetProcessCounters();  // a new process on the same store
    StageManager* m = NewScene();
    EXPECT_EQ(m->currentStageID, 4);
    EXPECT_EQ(m->temporalCurrentStageID, 4);
    EXPECT_EQ(StageManager::totalLevelsStarted, 3);
    EXPECT_EQ(StageManager::sessionLevelsStarted, 0);
    ASSERT_TRUE(m->mixStagesQueue.has_value());
    m->InstantiateStageAuto();
    m->OnSave();
    // This level was created but not completed, so the save writes its real in-pack index instead
    // of -1, and the level number stays 4.
    EXPECT_EQ(eng::Prefs::GetInt("LastLevelPassed"), StageManager::currentStageNumberInPack);
    EXPECT_EQ(eng::Prefs::GetInt("Stage"), 4);
}

TEST_F(StageManagerTest, CompleteTwiceAdvancesOnceAndPreviousStageGoesBack) {
    list.stagesPacks = {{"P", {S("A"), S("B")}}};
    StageManager* m = NewScene();
    m->InstantiateStageAuto();
    m->CompleteStage();
    // The second call must change nothing: the level stays at 2 and the win is counted once.
    m->CompleteStage();
    EXPECT_EQ(m->temporalCurrentStageID, 2);
    EXPECT_EQ(StageManager::sessionLevelsPassedCount, 1);
    m->SetPreviousStage();
    // The result is one below the level being played, 1, and not one below the 2 that completing
    // it had set.
    EXPECT_EQ(m->temporalCurrentStageID, 0);
    EXPECT_EQ(StageManager::currentStageNumberInPack, -1);
}

TEST_F(StageManagerTest, FactoryCreatesTheLevelAndItIsAnnounced) {
    list.stagesPacks = {{"P", {S("A"), S("B")}}};
    StageManager* m = NewScene();
    std::string askedKey;
    eng::GameObject* announced = nullptr;
    // Set on the new manager before the level is created. The factory stands in for template
    // loading and shows the exact key asked for.
    m->stageFactory = [&](const std::string& key) {
        askedKey = key;
        return world().CreateGameObject("template");
    };
    m->onStageLoaded.Subscribe([&](eng::GameObject* go) { announced = go; });
    m->InstantiateStageAuto();
    EXPECT_EQ(askedKey, "levels/A");
    ASSERT_NE(announced, nullptr);
    EXPECT_EQ(announced, m->currentStage.get());
    EXPECT_EQ(announced->name(), "A") << "the created object takes its template's name";
    EXPECT_EQ(StageManager::instance.get(), m);
    // The manager does not own the level. Destroying it elsewhere empties the reference, so code
    // that uses currentStage has to check it first.
    world().DestroyImmediate(announced);
    EXPECT_FALSE(m->currentStage) << "the level reference is weak";
}

// A null result must skip the announcement, so listeners are not handed a missing level, and must
// log one error that names the key.
TEST_F(StageManagerTest, FactoryThatFailsLeavesNoLevel) {
    list.stagesPacks = {{"P", {S("A")}}};
    StageManager* m = NewScene();
    bool announced = false;
    m->stageFactory = [](const std::string&) { return nullptr; };
    m->onStageLoaded.Subscribe([&](eng::GameObject*) { announced = true; });
    eng::log::Capture capture;
    m->InstantiateStageAuto();
    EXPECT_FALSE(announced);
    EXPECT_FALSE(m->currentStage);
    EXPECT_EQ(capture.Count(Level::Error), 1u);
    EXPECT_TRUE(capture.Contains(Level::Error, "levels/A"));
}

TEST_F(StageManagerTest, TemplatesLoadByResourceKeyAndAPathThatNamesNoneLeavesNoLevel) {
    // The engine's own asset service, on a folder holding the first level's template only.
    std::filesystem::create_directories(dir / "assets" / "levels");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the asset service looks at the folder.
    std::ofstream(dir / "assets" / "levels" / "A.json") << R"({"name": "Level A template"})";
    engine.AddModule<eng::Assets>(dir / "assets");
    list.stagesPacks = {{"P", {S("A"), S("Missing")}}};

    const Played first = PlayLevel();
    ASSERT_TRUE(manager_->currentStage) << "the template of \"levels/A\" is created";
    EXPECT_EQ(manager_->currentStage->name(), "A") << "the created level takes its template's name";
    EXPECT_EQ(first.stage, "A");

    // Level 1 was won, so this scene is at level 2, whose template does not exist.
    StageManager* m = NewScene();
    bool announced = false;
    m->onStageLoaded.Subscribe([&](eng::GameObject*) { announced = true; });
    eng::log::Capture capture;
    m->InstantiateStageAuto();
    EXPECT_FALSE(m->currentStage);
    EXPECT_FALSE(announced);
    EXPECT_TRUE(capture.Contains(Level::Info, "levels/Missing")) << "the key is logged before loading";
    EXPECT_TRUE(capture.Contains(Level::Error, "levels/Missing"));
    EXPECT_EQ(NameOf(m->currentStageData), "Missing") << "the level's entry is still known (analytics)";
    Frames(3);  // the game keeps running without a level
    m->CompleteStage();
    m->OnSave();
    // A level without its object can still be completed: the number goes from 2 to 3, so a missing
    // template does not hold the player at one level.
    EXPECT_EQ(eng::Prefs::GetInt("Stage"), 3);
}

// The win's own save writes the next level number, because it comes after the win's finished handler (the
// director's, which completes the stage); a background pause before the finish screen is left keeps it.
TEST_F(StageManagerTest, TheWinsSaveWritesTheNextLevelNumberToTheDisk) {
    list.stagesPacks = {{"P", {S("A"), S("B")}}};
    User* hub = world().CreateGameObject("Hub")->AddComponent<User>();
    StageManager* m = NewScene();
    // Captures the raw manager pointer, so no further scene may be made while the hub can still
    // finish a game.
    hub->onGameFinished.Subscribe([m] { m->CompleteStage(); });  // as the director does
    Frames(1);
    m->InstantiateStageAuto();
    hub->RunGame();
    hub->Win();
    // Opens the file afresh instead of asking Prefs, so the check sees what was written to disk
    // and not values held in memory.
    EXPECT_EQ(eng::Store(dir / "store.db").GetInt("Stage"), 2) << "the win's commit holds the advance";
    EXPECT_EQ(eng::Store(dir / "store.db").GetInt("LastLevelStarted"), 1);
    EXPECT_EQ(eng::Store(dir / "store.db").GetInt("LastLevelPassed"), -1);
    engine.SetApplicationPaused(true);
    EXPECT_EQ(eng::Store(dir / "store.db").GetInt("Stage"), 2);
    EXPECT_EQ(eng::Store(dir / "store.db").GetInt("LastLevelPassed"), -1);
    EXPECT_FALSE(eng::Store(dir / "store.db").HasKey("MixedStagesQueue")) << "no queue before the loop";
    // The hub registers in a static, which is cleared by hand so that it does not reach into the
    // next test.
    User::instance = nullptr;
}

// The list stays empty, so the stage count is 0 and a modulo by it must be avoided. Counts and
// level numbers answer 0, place and pack indexes answer -1, and the factory is not called.
TEST_F(StageManagerTest, EmptyPackListCreatesNothingQuietly) {
    StageManager* m = NewScene();
    bool asked = false;
    m->stageFactory = [&](const std::string&) {
        asked = true;
        return nullptr;
    };
    eng::log::Capture capture;
    m->InstantiateStageAuto();
    EXPECT_FALSE(asked);
    EXPECT_EQ(m->GetStageDataByStageNumber(5), Stage{});
    EXPECT_EQ(m->CalculateStageNumber(5), 0);
    EXPECT_EQ(m->loopsCount(), 0);
    EXPECT_EQ(m->stageNumberInList(), -1);
    EXPECT_EQ(m->CalculateStagePack(3), -1);
    EXPECT_EQ(capture.Count(Level::Warning) + capture.Count(Level::Error), 0u);
}

TEST_F(StageManagerTest, AllLoopExcludedListNeverHangs) {
    list.stagesPacks = {{"P", {S("A", kExcludeLoop), S("B", kExcludeLoop)}}};
    StageManager* m = NewScene();
    eng::log::Capture capture;
    // The search for a loop stage has nothing to find in this list, so it must give up with 0 and
    // one error instead of walking on for ever.
    EXPECT_EQ(m->GetExludedStagesCount(5), 0);
    EXPECT_EQ(capture.Count(Level::Error), 1u);
    EXPECT_TRUE(capture.Contains(Level::Error, "exludeFromLoop"));
    EXPECT_FALSE(m->LoadPackList(nlohmann::json::parse(R"({"stagesPacks":[{"name":"P","stageData":[
        {"path":"Assets/Resources/levels/A.prefab","exludeFromLoop":true}]}]})")));
    EXPECT_TRUE(m->stagesPacks.empty()) << "a rejected list leaves the manager without levels";
}

TEST_F(StageManagerTest, DerivedValues) {
    list.stagesPacks = {{"P", {S("A", kExcludeLoop), S("B")}}, {"Q", {S("C"), S("D")}}};
    shuffle = &Keep;
    // Level 5 reads index 5 - 1 + 1 = 5, because A's place at index 4 is skipped; level 6 then
    // reads index 6.
    PlayLevels(5);                 // levels 1..4 first pass, 5 is v = 5 (B of loop 1)
    StageManager* m = NewScene();  // level 6: v = 6 (C of loop 1)
    m->InstantiateStageAuto();
    EXPECT_EQ(NameOf(m->currentStageData), "C");
    EXPECT_EQ(m->allStagesCount(), 4);
    // Index 6 in a list of four stages gives 6 / 4 = 1 finished pass and place 6 mod 4 = 2, which
    // is C in the second pack.
    EXPECT_EQ(m->loopsCount(), 1);
    EXPECT_EQ(m->currentPackID, 1);
    EXPECT_EQ(m->stageNumberInList(), 2);
    EXPECT_EQ(m->GetAllStagesData().size(), 4u);
    // With true, only the stages allowed in the loop come back: B, C and D.
    const auto looped = m->GetAllStagesData(true);
    ASSERT_EQ(looped.size(), 3u);
    EXPECT_EQ(NameOf(looped[0]), "B");
    EXPECT_EQ(m->GetAllStagesData(false).size(), 4u);
    EXPECT_EQ(m->CalculateStagePack(0), 0);
    EXPECT_EQ(m->CalculateStagePack(2), 1);
    // -1 wraps to place 3, which is D in pack Q. The plain C++ remainder would be -1 and match no
    // pack.
    EXPECT_EQ(m->CalculateStagePack(-1), 1) << "the modulo is floored";
    EXPECT_EQ(m->CalculateStageNumber(0), 0);
}

// The rotation the in-pack modulo causes with packs of different lengths: kept, and warned about.
TEST_F(StageManagerTest, RotatedPackCanPlayAnExcludedStageAndValidationNamesIt) {
    list.stagesPacks = {{"P", {S("A"), S("B")}}, {"Q", {S("C", kExcludeLoop), S("D"), S("E")}}};
    shuffle = &Keep;
    // Pack P rotates too: index 5 mod 2 = 1 plays B and 6 mod 2 = 0 plays A. Index 7 is C's own
    // place and is skipped, then 8 mod 3 = 2 plays E.
    const auto played = PlayLevels(9);
    // First pass: pack Q starts at 2, so its stages play as 2 mod 3, 3 mod 3, 4 mod 3: E, C, D.
    std::string names;
    for (const auto& p : played) names += p.stage;
    EXPECT_EQ(names,
              "ABECD"
              "BA"
              "E"
              "C")
        << "level 9 maps to 9, and 9 mod 3 = 0 plays C";
    StagePackList::Report report;
    StagePackList::CheckSequencing(list, report);
    EXPECT_TRUE(report.ok());
    // Both texts must be in the same warning, so a different remark about C would not pass.
    const bool named = std::any_of(report.warnings.begin(), report.warnings.end(), [](const std::string& w) {
        return w.find("levels/C.prefab") != std::string::npos &&
               w.find("played in the loop") != std::string::npos;
    });
    EXPECT_TRUE(named);
}

// Over random pack lists, the loop-excluded stages the real manager plays in the loop are exactly the ones
// the validation warns about (lists without a stage carrying both loop flags, whose shifted queue it only
// flags).
TEST_F(StageManagerTest, ValidationPredictsWhichExcludedStagesTheLoopPlays) {
    // A generator with a fixed seed, so the same thirty lists are built on each run.
    eng::Random gen(2024);
    int warnedLists = 0;
    for (int trial = 0; trial < 30; ++trial) {
        SCOPED_TRACE(trial);
        list = {};
        list.outType = gen.Range(0, 2) == 0 ? StageManager::OutType::Mix : StageManager::OutType::Repeat;
        const int packs = gen.Range(1, 4);
        for (int p = 0; p < packs; ++p) {
            StageManager::StagesPackData pack{fmt::format("pack{}", p), {}};
            const int length = gen.Range(1, 5);
            for (int k = 0; k < length; ++k) {
                const bool loop = gen.Value() < 0.4f;
                // Drawn only for stages that stay in the loop, so no stage carries both flags.
                const bool fixed = !loop && gen.Value() < 0.3f;
                pack.stageData.push_back(S(fmt::format("P{}S{}", p, k), loop, false, fixed));
            }
            list.stagesPacks.push_back(pack);
        }
        list.stagesPacks[0].stageData[0].exludeFromLoop = false;  // the list must have a loop stage

        StagePackList::Report report;
        StagePackList::CheckSequencing(list, report);
        ASSERT_TRUE(report.ok());
        // Matches on the path and on the wording, because a warning of another kind may name the
        // same stage. The path ends in ".prefab", so one stage's path cannot be found inside
        // another's.
        std::set<std::string> warned;
        for (const auto& pack : list.stagesPacks)
            for (const auto& s : pack.stageData)
                for (const auto& w : report.warnings)
                    if (w.find(s.path) != std::string::npos &&
                        w.find("exludeFromLoop but") != std::string::npos)
                        warned.insert(NameOf(s));
        warnedLists += !warned.empty();

        // The trials share one store and the static counters. Without this a new list would carry
        // on at the level and with the queue of the previous one.
        eng::Prefs::DeleteAll();
        StageManager::ResetProcessCounters();
        const int n = [&] {
            int total = 0;
            for (const auto& pack : list.stagesPacks) total += static_cast<int>(pack.stageData.size());
            return total;
        }();
        int loopStages = 0;
        for (const auto& pack : list.stagesPacks)
            for (const auto& s : pack.stageData) loopStages += !s.exludeFromLoop;
        std::set<std::string> playedExcluded;
        std::map<std::string, bool> excluded;
        for (const auto& pack : list.stagesPacks)
            for (const auto& s : pack.stageData) excluded[NameOf(s)] = s.exludeFromLoop;
        // The first pass and eight whole loops. The shift of a pack changes from loop to loop and
        // repeats after at most as many loops as the pack has stages, at most five here, so eight
        // loops show each shift.
        for (const auto& p : PlayLevels(n + 8 * loopStages))
            if (p.level > n && excluded[p.stage]) playedExcluded.insert(p.stage);
        EXPECT_EQ(playedExcluded, warned);
    }
    // Keeps the comparison above from passing on empty sets alone.
    EXPECT_GE(warnedLists, 5) << "the random lists include enough rotated ones to mean something: "
                              << warnedLists;
}

// ---- damaged saved values ----

struct CorruptCase {
    const char* name;
    const char* key;
    int intValue;
    const char* textValue;  // used when not null
    const char* warning;    // what the one warning names
};

class CorruptSaveTest : public StageManagerTest, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(CorruptSaveTest, IsLoggedOnceAndPlaysOn) {
    list.stagesPacks = {{"P", {S("A"), S("B"), S("C")}}};
    const auto& c = GetParam();
    if (c.textValue)
        eng::Prefs::SetString(c.key, c.textValue);
    else
        eng::Prefs::SetInt(c.key, c.intValue);
    // Starts after the bad value is stored and before the scene is made, because the manager reads
    // and judges the saved keys while it is being added.
    eng::log::Capture capture;
    StageManager* m = NewScene();
    EXPECT_EQ(capture.Count(Level::Warning), 1u);
    EXPECT_TRUE(capture.Contains(Level::Warning, c.warning));
    m->InstantiateStageAuto();
    // Whatever the saved number was, the in-pack index must fall within the three stages.
    EXPECT_GE(StageManager::currentStageNumberInPack, 0);
    EXPECT_LT(StageManager::currentStageNumberInPack, 3);
    EXPECT_FALSE(m->currentStageData.path.empty());
    m->CompleteStage();
    m->OnSave();
    // At least level 1 has been completed by now. For the huge value this also shows that the
    // advance did not wrap to a negative number.
    EXPECT_GE(eng::Prefs::GetInt("Stage"), 2);
    EXPECT_GE(eng::Prefs::GetInt("LastLevelPassed"), -1);
    EXPECT_GE(eng::Prefs::GetInt("LastLevelStarted"), 0);
    if (eng::Prefs::HasKey("MixedStagesQueue")) {
        EXPECT_TRUE(
            Utilities::ImportNumbersFromString(eng::Prefs::GetString("MixedStagesQueue")).has_value());
    }
}

// The values lie just outside what a save may hold: levels start at 1, the in-pack index may be -1
// but no less, and a queue uses -1 for an excluded place, so -5 is refused although the text is
// readable.
INSTANTIATE_TEST_SUITE_P(
    Values, CorruptSaveTest,
    ::testing::Values(CorruptCase{"StageNegative", "Stage", -3, nullptr, "below 1"},
                      CorruptCase{"StageZero", "Stage", 0, nullptr, "below 1"},
                      CorruptCase{"StageHuge", "Stage", 2147483647, nullptr, "beyond"},
                      CorruptCase{"PassedBelowMinusOne", "LastLevelPassed", -7, nullptr, "LastLevelPassed"},
                      CorruptCase{"StartedNegative", "LastLevelStarted", -2, nullptr, "LastLevelStarted"},
                      CorruptCase{"QueueUnreadable", "MixedStagesQueue", 0, "1,,x", "1,,x"},
                      CorruptCase{"QueueBadEntry", "MixedStagesQueue", 0, "0,1,2,-5", "0,1,2,-5"},
                      // A value of the wrong type reads as the default, and says so.
                      CorruptCase{"StageAsText", "Stage", 0, "four", "'Stage' holds a string (\"four\")"}),
    [](const auto& p) { return std::string(p.param.name); });

// A saved count at the top of the int range stays there when one more level starts (it used to wrap to a
// negative count, which the next scene threw away as damaged).
TEST_F(StageManagerTest, LevelsStartedAtTheLargestIntStayThere) {
    list.stagesPacks = {{"P", {S("A"), S("B")}}};
    eng::Prefs::SetInt("LastLevelStarted", std::numeric_limits<int>::max());
    // Starting one more level would add 1 to the largest int, so the count has to stay where it
    // is.
    PlayLevel();
    EXPECT_EQ(eng::Prefs::GetInt("LastLevelStarted"), std::numeric_limits<int>::max());
    eng::log::Capture capture;
    NewScene();
    EXPECT_EQ(StageManager::totalLevelsStarted, std::numeric_limits<int>::max());
    EXPECT_EQ(capture.Count(Level::Warning), 0u);
}

TEST_F(StageManagerTest, StageBelowOneIsPlayedAsLevelOne) {
    list.stagesPacks = {{"P", {S("A"), S("B")}}};
    eng::Prefs::SetInt("Stage", -3);
    eng::log::Capture capture;
    const Played p = PlayLevel();
    EXPECT_EQ(p.level, 1);
    EXPECT_EQ(p.stage, "A");
    // Level 1 was played and won, so 2 is saved; counting on from the damaged value would have
    // given -2.
    EXPECT_EQ(eng::Prefs::GetInt("Stage"), 2);
}

TEST_F(StageManagerTest, UnreadableQueueIsRebuiltFromTheFirstPass) {
    list.stagesPacks = {{"P", {S("A"), S("B"), S("C")}}};
    PlayLevels(3);
    eng::Prefs::SetString("MixedStagesQueue", "1,,x");
    // Set after the first pass, so it orders just the block rebuilt for level 4. That level reads
    // index 3, whose entry is 5, and 5 mod 3 = 2 is C.
    shuffle = &Reverse;
    eng::log::Capture capture;
    const Played p = PlayLevel();
    EXPECT_EQ(p.level, 4);
    EXPECT_EQ(p.stage, "C") << "the rebuilt loop block is [5, 4, 3]";
    EXPECT_EQ(eng::Prefs::GetString("MixedStagesQueue"), "0,1,2,5,4,3");
    EXPECT_EQ(capture.Count(Level::Warning), 1u);
}

TEST_F(StageManagerTest, QueueShorterThanTheFirstPassIsRebuilt) {
    list.stagesPacks = {{"P", {S("A"), S("B"), S("C")}}};
    PlayLevels(3);
    // Readable numbers, but only two of the three first-pass entries. The queue is built again
    // from 0, and level 4 reads the 3 at index 3: 3 mod 3 = 0 is A.
    eng::Prefs::SetString("MixedStagesQueue", "0,1");
    shuffle = &Keep;
    eng::log::Capture capture;
    const Played p = PlayLevel();
    EXPECT_EQ(p.stage, "A");
    EXPECT_EQ(eng::Prefs::GetString("MixedStagesQueue"), "0,1,2,3,4,5");
    EXPECT_TRUE(capture.Contains(Level::Warning, "rebuilt"));
}

// ---- resource keys ----

struct KeyCase {
    // Input path, expected key, and whether the conversion must log a warning.
    const char* path;
    const char* key;
    bool warns;
};
class ResourceKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ResourceKeyTest, CutsAtTheResourcesFolderAndDropsTheExtension) {
    eng::log::Capture capture;
    EXPECT_EQ(StageManager::ResourceKeyFromPath(GetParam().path), GetParam().key);
    EXPECT_EQ(capture.Count(Level::Warning), GetParam().warns ? 1u : 0u);
}

// The folder name must match as a whole, so "MyResources" is passed over, and the cut is at the
// first match, so a second "Resources" stays in the key. Only the file's extension is dropped,
// which keeps the dot in "v1.2". A path without the folder is kept whole apart from its extension,
// and that is the one case that warns.
INSTANTIATE_TEST_SUITE_P(
    Paths, ResourceKeyTest,
    ::testing::Values(KeyCase{"Assets/Resources/levels/level_01.prefab", "levels/level_01", false},
                      KeyCase{"Resources/a.prefab", "a", false},
                      KeyCase{"Assets/Resources/levels/v1.2/x.prefab", "levels/v1.2/x", false},
                      KeyCase{"Assets/MyResources/Resources/x.prefab", "x", false},
                      KeyCase{"Assets/Resources/Resources/x.prefab", "Resources/x", false},
                      KeyCase{"Assets/Resources/noext", "noext", false},
                      KeyCase{"Assets/levels/x.prefab", "Assets/levels/x", true}));

}  // namespace
