// The asset service: keys stay inside the root, caching and unloading, listing.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/engine/assets/AssetsTestSupport.h"

namespace assets_test {
namespace {

using eng::log::Level;

class RefusedKeyTest : public AssetsTest, public ::testing::WithParamInterface<const char*> {};

// Has and Load both turn the key down, but the two calls together log exactly one error. The
// capture has to open before them to see it.
TEST_P(RefusedKeyTest, KeyLeavingTheRootIsRefused) {
    eng::log::Capture capture;
    EXPECT_FALSE(assets.Has(GetParam()));
    EXPECT_EQ(assets.Load<eng::JsonAsset>(GetParam()), nullptr);
    EXPECT_TRUE(capture.Contains(Level::Error, "refused"));
    EXPECT_EQ(capture.Count(Level::Error), 1u);
}

// Some of these, such as ./misc/one and misc//one, would still lead to an existing file inside the
// root. They are refused for their spelling, not for where they end up.
INSTANTIATE_TEST_SUITE_P(Keys, RefusedKeyTest,
                         ::testing::Values("../x", "/etc/passwd", "a/../../b", "misc/../misc/one",
                                           "misc\\one", "./misc/one", "misc//one", "C:/x"));

// The keys here are plain, so only following the links on disk shows that they leave the root. The
// test needs its own service because the root is a temporary folder, and the folders are declared
// first so that they outlive it.
TEST_F(AssetsTest, SymlinkOutOfTheRootIsRefused) {
    testing_support::TempDir root, outside;
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before anything loads it.
    std::ofstream(outside / "secret.json") << R"({"secret": true})";
    std::ofstream(root / "inside.json") << R"({"inside": true})";
    std::filesystem::create_symlink(outside / "secret.json", root / "escape.json");
    std::filesystem::create_directory_symlink(outside.path(), root / "folder");
    eng::Assets local(root.path());
    eng::log::Capture capture;
    EXPECT_NE(local.Load<eng::JsonAsset>("inside"), nullptr);
    EXPECT_EQ(local.Load<eng::JsonAsset>("escape"), nullptr);
    EXPECT_EQ(local.Load<eng::JsonAsset>("folder/secret"), nullptr);
    // One error for the linked file and one for the file in the linked folder; loading inside.json
    // adds none.
    EXPECT_EQ(capture.Count(Level::Error), 2u);
    EXPECT_TRUE(capture.Contains(Level::Error, "leads outside the assets folder"));
}

TEST_F(AssetsTest, LoadsAreCachedPerKey) {
    auto a = assets.Load<eng::JsonAsset>("misc/one");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->value.at("one"), 1);
    EXPECT_EQ(assets.Load<eng::JsonAsset>("misc/one"), a);
    // The extension is optional and does not make a second cache entry.
    EXPECT_EQ(assets.Load<eng::JsonAsset>("misc/one.json"), a);
    EXPECT_TRUE(assets.Has("misc/one"));
    EXPECT_FALSE(assets.Has("misc/three"));
}

TEST_F(AssetsTest, UnloadUnusedFreesOnlyUnreferencedAssets) {
    auto one = assets.Load<eng::JsonAsset>("misc/one");
    // The returned pointer is dropped at once, which leaves misc/two held by the cache alone.
    assets.Load<eng::JsonAsset>("misc/two");
    EXPECT_EQ(assets.UnloadUnused(), 1u);
    EXPECT_TRUE(assets.IsLoaded("misc/one"));
    EXPECT_FALSE(assets.IsLoaded("misc/two"));

    // A held template keeps the templates it places; the parsed files nobody holds go.
    auto arena = assets.Load<eng::Template>("levels/arena");
    EXPECT_EQ(assets.UnloadUnused(), 2u);  // the JSON of arena and soldier
    EXPECT_TRUE(assets.IsLoaded("levels/arena"));
    EXPECT_TRUE(assets.IsLoaded("characters/soldier"));
    arena.reset();
    // Soldier becomes unused only once arena is gone, so a single call has to carry on until
    // nothing more can be freed.
    EXPECT_EQ(assets.UnloadUnused(), 2u);  // arena, then the soldier it held
    EXPECT_FALSE(assets.IsLoaded("characters/soldier"));
    EXPECT_EQ(assets.loadedCount(), 1u);  // misc/one is still held
    // One reference is the local variable, the other is the cache.
    EXPECT_EQ(one.use_count(), 2);
}

TEST_F(AssetsTest, UnloadedAssetsLoadAgainAsNewObjects) {
    auto s = assets.Load<ProbeSettings>("settings/probe_settings");
    // Without this reset the local pointer would keep the asset loaded and the count below would
    // be lower.
    s.reset();
    EXPECT_EQ(assets.UnloadUnused(), 2u);  // the asset and its parsed file
    EXPECT_FALSE(assets.IsLoaded("settings/probe_settings"));
    auto again = assets.Load<ProbeSettings>("settings/probe_settings");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->bulletSpeed, 42.5f);
}

TEST_F(AssetsTest, ListsKeysUnderAFolder) {
    // The keys are full paths from the root, without extension and in alphabetical order, since
    // the comparison is exact.
    EXPECT_EQ(assets.List("misc"),
              (std::vector<std::string>{"misc/broken", "misc/flags", "misc/mismatch", "misc/one",
                                        "misc/ref_a", "misc/ref_b", "misc/spawner", "misc/two"}));
    // With true the listing also goes into subfolders, which is how levels/arena turns up beside
    // project from the root itself.
    const auto all = assets.List("", true);
    EXPECT_NE(std::find(all.begin(), all.end(), "levels/arena"), all.end());
    EXPECT_NE(std::find(all.begin(), all.end(), "project"), all.end());
    EXPECT_TRUE(assets.List("nothing").empty());
}

TEST_F(AssetsTest, CurrentIsTheLatestLiveService) {
    EXPECT_EQ(eng::Assets::TryCurrent(), &assets);
    {
        // A second service takes over as current while it lives, and its destruction hands the
        // role back to the fixture's one.
        eng::Assets other(DataDir());
        EXPECT_EQ(eng::Assets::TryCurrent(), &other);
    }
    EXPECT_EQ(eng::Assets::TryCurrent(), &assets);
}

}  // namespace
}  // namespace assets_test
