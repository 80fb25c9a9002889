/*
 * Checks that the random generator repeats itself for a given seed and keeps to its ranges. Fixed
 * seeds make every run draw the same numbers, so the statistical checks can't fail by chance from
 * one run to the next.
 */
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace {

TEST(Random, SameSeedSameSequence) {
    eng::Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const uint32_t x = a.NextU32();
        EXPECT_EQ(x, b.NextU32());
        differs = differs || x != c.NextU32();
    }
    EXPECT_TRUE(differs);
}

TEST(Random, RangesStayInBounds) {
    eng::Random r(1);
    int seenMin = 0, seenMax = 0;
    for (int i = 0; i < 10000; ++i) {
        const int v = r.Range(3, 7);
        ASSERT_GE(v, 3);
        ASSERT_LT(v, 7);
        seenMin += v == 3;
        seenMax += v == 6;
        const float f = r.Range(-2.0f, 5.0f);
        ASSERT_GE(f, -2.0f);
        ASSERT_LE(f, 5.0f);
        const float u = r.Value();
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
        ASSERT_LE(glm::length(r.InsideUnitSphere()), 1.0001f);
        ASSERT_NEAR(glm::length(r.OnUnitSphere()), 1.0f, 1e-4f);
    }
    // Range(3, 7) has four possible results, so each should come up about 2500 times in 10000
    // draws; 2000 leaves a margin.
    EXPECT_GT(seenMin, 2000);
    EXPECT_GT(seenMax, 2000);
    // An empty or reversed range returns its first argument.
    EXPECT_EQ(r.Range(5, 5), 5);
    EXPECT_EQ(r.Range(5, 2), 5);
}

TEST(Random, ShuffleIsAPermutationAndRepeatable) {
    std::vector<int> v(20), w;
    std::iota(v.begin(), v.end(), 0);
    w = v;
    eng::Random a(9), b(9);
    a.Shuffle(v);
    b.Shuffle(w);
    EXPECT_EQ(v, w);
    std::vector<int> sorted = v;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> expected(20);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(sorted, expected);
    // Without this, a Shuffle that did nothing would pass.
    EXPECT_NE(v, expected);
}

}  // namespace
