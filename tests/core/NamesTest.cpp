/*
 * Checks that the Names component loads its four lists from text assets and hands out entries from
 * them. ShippedNames runs against the real assets folder, and OwnNames against a temporary folder
 * with one small file used for all four lists. Names reads the files as it is created, so the
 * Assets module has to be registered first and the asset paths set before creation completes.
 * Drawing a name removes it from its list, while drawing a hobby does not.
 */
#include "core/Names.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "support/EngineTest.h"

namespace {

class ShippedNames : public testing_support::EngineTest {
protected:
    Names* names = nullptr;
    void SetUp() override {
        // Must come before the component is added, which reads its lists through this module.
        engine.AddModule<eng::Assets>();  // the shipped assets folder
        names = world().CreateGameObject("Names")->AddComponent<Names>();
    }
};

TEST_F(ShippedNames, ListsAreReadWhenCreatedAndLargeEnough) {
    EXPECT_GE(names->femaleNames.size(), 50u);
    EXPECT_GE(names->maleNames.size(), 50u);
    EXPECT_GE(names->lastNames.size(), 50u);
    EXPECT_GE(names->hobbiesList.size(), 20u);
    for (const auto* list : {&names->femaleNames, &names->maleNames, &names->lastNames, &names->hobbiesList})
        for (const std::string& entry : *list) {
            EXPECT_FALSE(entry.empty());
            EXPECT_EQ(entry.find('\r'), std::string::npos);
        }
    // Female names come first, then male ones; the size and the two end entries pin that order
    // down.
    const auto all = names->GetAllNames();
    ASSERT_EQ(all.size(), names->femaleNames.size() + names->maleNames.size());
    EXPECT_EQ(all.front(), names->femaleNames.front());
    EXPECT_EQ(all.back(), names->maleNames.back());
}

TEST_F(ShippedNames, DrawnNamesNeverRepeatUntilTheListRunsOut) {
    const size_t count = names->maleNames.size();
    // Copied before drawing, since every draw takes an entry out of maleNames.
    const std::set<std::string> pool(names->maleNames.begin(), names->maleNames.end());
    std::set<std::string> drawn;
    for (size_t i = 0; i < count; ++i) {
        const std::string n = names->GetMaleName();
        EXPECT_TRUE(pool.contains(n)) << n;
        // insert().second is false for a value already in the set. The test therefore also
        // requires the shipped list to hold no duplicates.
        EXPECT_TRUE(drawn.insert(n).second) << n << " was given twice";
    }
    EXPECT_TRUE(names->maleNames.empty());
    eng::log::Capture capture;
    EXPECT_EQ(names->GetMaleName(), "");
    EXPECT_EQ(names->GetMaleName(), "");
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 1u) << "one line for an exhausted list";
}

TEST_F(ShippedNames, HobbiesAreDrawnWithoutBeingUsedUp) {
    const size_t before = names->hobbiesList.size();
    // Three times as many draws as entries: if hobbies were used up, the list would run dry after
    // a third of them.
    for (size_t i = 0; i < before * 3; ++i) EXPECT_FALSE(names->GetHobby().empty());
    EXPECT_EQ(names->hobbiesList.size(), before);
}

TEST(NamesText, SplitsAtLineFeedsAndDropsCarriageReturnsAndBlankLines) {
    EXPECT_EQ(Names::SplitLines("Ann\r\nBea\n\nCid\n"), (std::vector<std::string>{"Ann", "Bea", "Cid"}));
    EXPECT_EQ(Names::SplitLines("Solo"), (std::vector<std::string>{"Solo"}));
    EXPECT_TRUE(Names::SplitLines("").empty());
}

class OwnNames : public testing_support::EngineTest {
protected:
    testing_support::TempDir dir;
    void SetUp() override {
        // The temporary stream is destroyed at the end of this statement, so the file is flushed
        // and closed before anything reads it.
        std::ofstream(dir / "female.txt")
            << "Eva\nAlexandrina\nJo\nChristabelle\nMaximiliana\nOlivia\nÉléonore\n";
        engine.AddModule<eng::Assets>(dir.path());
    }
    Names* Create() {
        // Holds back the component's creation until the batch is destroyed on return, so the asset
        // paths below are set before the lists are read.
        eng::World::CreationBatch batch(world());
        auto* n = world().CreateGameObject("Names")->AddComponent<Names>();
        n->femaleNamesAsset = "female.txt";
        n->maleNamesAsset = "female.txt";
        n->lastNamesAsset = "female.txt";
        n->hobbies = "female.txt";
        return n;
    }
};

TEST_F(OwnNames, RemoveOversizeKeepsFemaleNamesOfAtMostTenCharacters) {
    Names* names = Create();
    // Drops Alexandrina (11), Christabelle (12) and Maximiliana (11). Length has to be counted in
    // characters, not bytes.
    names->RemoveOversize();
    // "Éléonore" is 8 characters in 10 bytes: it stays.
    EXPECT_EQ(names->femaleNames, (std::vector<std::string>{"Eva", "Jo", "Olivia", "Éléonore"}));
    EXPECT_EQ(names->maleNames.size(), 7u) << "only the female list is trimmed";
}

TEST_F(OwnNames, AMissingFileGivesOneWarningAndAnEmptyList) {
    // Opened before the inner block because the files are read, and the warnings written, when the
    // batch ends at its closing brace.
    eng::log::Capture capture;
    Names* names = nullptr;
    {
        eng::World::CreationBatch batch(world());
        names = world().CreateGameObject("Names")->AddComponent<Names>();
        names->femaleNamesAsset = "female.txt";
        names->maleNamesAsset = "female.txt";
        names->lastNamesAsset = "nowhere/last.txt";
        names->hobbies = "../outside.txt";
    }
    // One warning for each of the two unusable paths. It is counted before GetLastName below is
    // called on the empty list.
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 2u);
    EXPECT_TRUE(capture.Contains(eng::log::Level::Warning, "nowhere/last.txt"));
    EXPECT_TRUE(names->lastNames.empty());
    EXPECT_TRUE(names->hobbiesList.empty()) << "a path that leaves the assets folder is refused";
    EXPECT_EQ(names->GetLastName(), "");
}

}  // namespace
