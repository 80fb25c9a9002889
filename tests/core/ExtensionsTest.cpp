/*
 * Checks the shuffles, membership test, iteration and NaN test of Core::Extensions. The shuffle
 * tests share one global generator, which the fixture reseeds with 1234 before each of them; a
 * second generator with the same seed then replays the draws. Comparing the next value of both
 * generators afterwards shows how many draws the shuffle consumed. The remaining tests need no
 * fixture because they use no shared state.
 */
#include "core/Extensions.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <numeric>

namespace {

class ShuffleTest : public ::testing::Test {
protected:
    void SetUp() override { eng::Random::Shared().Seed(1234); }
};

TEST_F(ShuffleTest, IsFisherYatesFromTheEndOnTheSharedGenerator) {
    std::vector<int> items{0, 1, 2, 3, 4, 5, 6, 7};
    eng::Random replay(1234);
    std::vector<int> expected = items;
    // The reference algorithm: for 8 items it draws from Range(0, 8) down to Range(0, 2), 7 draws
    // in all. Since n drops before the swap, each pass settles the last open slot and never
    // touches it again.
    for (int n = static_cast<int>(expected.size()); n > 1;) {
        const int k = replay.Range(0, n);
        --n;
        std::swap(expected[k], expected[n]);
    }
    Core::Extensions::Shuffle(items, true);
    EXPECT_EQ(items, expected);
    EXPECT_EQ(eng::Random::Shared().NextU32(), replay.NextU32()) << "exactly n - 1 draws";
}

TEST_F(ShuffleTest, OwnGeneratorIsSeededByOneSharedDraw) {
    std::vector<int> items{0, 1, 2, 3, 4, 5};
    eng::Random shared(1234);
    // Takes the one value that Shuffle(items, false) is expected to take from the shared
    // generator, so both private generators start from the same seed.
    eng::Random own(shared.NextU32());
    std::vector<int> expected = items;
    Core::Extensions::ShuffleWith(std::span<int>(expected), own);
    Core::Extensions::Shuffle(items, false);
    EXPECT_EQ(items, expected);
    EXPECT_EQ(eng::Random::Shared().NextU32(), shared.NextU32()) << "one draw from the shared generator";
}

TEST_F(ShuffleTest, OneElementDrawsNothing) {
    std::vector<int> one{9};
    std::array<int, 1> array{3};
    Core::Extensions::Shuffle(one, true);
    Core::Extensions::Shuffle(std::span<int>(array), false);
    EXPECT_EQ(one, std::vector<int>{9});
    EXPECT_EQ(array[0], 3);
    // A fresh generator with the fixture's seed gives the same next value only if neither call
    // above drew anything.
    EXPECT_EQ(eng::Random::Shared().NextU32(), eng::Random(1234).NextU32());
}

TEST_F(ShuffleTest, EveryOrderIsAboutEquallyLikely) {
    std::map<std::vector<int>, int> seen;
    // Three items have 3! = 6 orders, so 6000 runs should give about 1000 of each. Alternating the
    // flag puts 3000 runs through each generator mode, and the fixed seed makes the counts
    // repeatable.
    for (int i = 0; i < 6000; ++i) {
        std::vector<int> v{0, 1, 2};
        Core::Extensions::Shuffle(v, i % 2 == 0);
        ++seen[v];
    }
    ASSERT_EQ(seen.size(), 6u);
    for (const auto& [order, count] : seen) EXPECT_NEAR(count, 1000, 150);
}

TEST_F(ShuffleTest, IsRepeatableUnderASeed) {
    std::vector<int> a(20), b(20);
    std::iota(a.begin(), a.end(), 0);
    std::iota(b.begin(), b.end(), 0);
    Core::Extensions::Shuffle(a, false);
    // The first shuffle advanced the shared generator, so it must be reseeded for the second to
    // start from the same state.
    eng::Random::Shared().Seed(1234);
    Core::Extensions::Shuffle(b, false);
    EXPECT_EQ(a, b);
    std::vector<int> sorted = a;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> identity(20);
    std::iota(identity.begin(), identity.end(), 0);
    EXPECT_EQ(sorted, identity) << "a permutation";
    EXPECT_NE(a, identity);
}

TEST(In, FindsMembersAndRejectsAMissingList) {
    const std::vector<std::string> names{"crane", "barrel"};
    EXPECT_TRUE(Core::Extensions::In(std::string("barrel"), names));
    EXPECT_FALSE(Core::Extensions::In(std::string("glass"), names));
    const std::vector<std::string>* none = nullptr;
    try {
        // The exception is caught by hand so that its text can be checked too: it must be just the
        // parameter name.
        Core::Extensions::In(std::string("crane"), none);
        FAIL() << "a missing list is an argument error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "items");
    }
}

TEST(ForEach, VisitsInOrder) {
    std::vector<int> seen;
    Core::Extensions::ForEach(std::vector<int>{3, 1, 2}, [&](int v) { seen.push_back(v); });
    EXPECT_EQ(seen, (std::vector<int>{3, 1, 2}));
}

TEST(IsVectorHasNaN, AnyComponent) {
    const float nan = std::nanf("");
    EXPECT_FALSE(Core::Extensions::isVectorHasNaN(eng::Vec3(1, 2, 3)));
    EXPECT_TRUE(Core::Extensions::isVectorHasNaN(eng::Vec3(1, 2, nan)));
    EXPECT_TRUE(Core::Extensions::isVectorHasNaN(eng::Vec3(nan, 2, 3)));
    // Guards against a shortcut such as testing v - v, which gives NaN for infinity as well.
    EXPECT_FALSE(Core::Extensions::isVectorHasNaN(eng::Vec3(INFINITY, 0, 0))) << "infinite is not NaN";
    EXPECT_FALSE(Core::Extensions::isVectorHasNaN(eng::Vec2(0, 1)));
    EXPECT_TRUE(Core::Extensions::isVectorHasNaN(eng::Vec2(0, nan)));
}

}  // namespace
