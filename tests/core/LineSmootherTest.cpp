/*
 * Checks how LineSmoother inserts points into a polyline: which positions it computes, how many
 * points it adds for a segment size, and what it does with unusable sizes. A table of small lines
 * covers the exact positions, while separate tests cover counts, warnings and the cap. The last
 * test ties GetCurvedPath to the same smoothing.
 */
#include "core/LineSmoother.h"

#include <gtest/gtest.h>

#include "core/Extensions.h"
#include "engine/core/Log.h"

namespace {

using eng::Vec3;

void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

struct SmoothCase {
    const char* name;
    std::vector<Vec3> points;
    float segmentSize;
    std::vector<Vec3> expected;
};

class SmoothLineTest : public ::testing::TestWithParam<SmoothCase> {};

TEST_P(SmoothLineTest, GivesTheExpectedPoints) {
    const auto& c = GetParam();
    const auto out = LineSmoother::SmoothLine(c.points, c.segmentSize);
    // Must stop the test on a mismatch, since the loop indexes both vectors by the size of out.
    ASSERT_EQ(out.size(), c.expected.size());
    for (size_t i = 0; i < out.size(); ++i) {
        SCOPED_TRACE(i);
        ExpectNear(out[i], c.expected[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SmoothLineTest,
    ::testing::Values(
        SmoothCase{"empty", {}, 0.15f, {}}, SmoothCase{"one point", {{1, 2, 3}}, 0.15f, {{1, 2, 3}}},
        SmoothCase{"short segment, k = 1", {{0, 0, 0}, {0.25f, 0, 0}}, 0.15f, {{0, 0, 0}, {0.25f, 0, 0}}},
        // k = 3: inserted at t = 1/3 and 2/3; two keys make a straight line.
        SmoothCase{"k = 3",
                   {{0, 0, 0}, {0, 0.5f, 0}},
                   0.15f,
                   {{0, 0, 0}, {0, 0.5f / 3, 0}, {0, 1.0f / 3, 0}, {0, 0.5f, 0}}},
        // k = 2 on the first segment, one point at t = 0.5. y: keys 0, 1, 0 with slopes 1 (end), 0 (inner),
        // -1 (end); Hermite at s = 0.5 between (0, slope 1) and (1, slope 0) is 0.125 + 0.5 = 0.625.
        SmoothCase{"curved",
                   {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}},
                   0.6f,
                   {{0, 0, 0}, {0.5f, 0.625f, 0}, {1, 1, 0}, {1.5f, 0.625f, 0}, {2, 0, 0}}}),
    [](const auto& p) {
        // Googletest accepts only letters, digits and underscores in these names, so "k = 3"
        // becomes "k___3". The cast to unsigned char is needed because isalnum is undefined for
        // negative char values.
        std::string n = p.param.name;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(SmoothLine, KeepsEveryInputPointAndSpacesInsertedOnes) {
    const std::vector<Vec3> line{{0, 0, 0}, {3, 0, 0}, {3, 0, 2}, {1, 1, 2.2f}};
    const auto out = LineSmoother::SmoothLine(line, 0.25f);
    size_t next = 0;
    // `next` moves on only when its own input point turns up, so reaching line.size() proves both
    // presence and order. The comparison is exact: input points must be passed through, not
    // recomputed.
    for (const Vec3& p : out)
        if (next < line.size() && p == line[next]) ++next;
    EXPECT_EQ(next, line.size()) << "every input point appears unchanged and in order";
    // 3 / 0.25 = 12 steps, 2 / 0.25 = 8, sqrt(4 + 1 + 0.04) / 0.25 = 8.98 -> 8.
    EXPECT_EQ(out.size(), line.size() + 11 + 7 + 7);
}

TEST(SmoothLine, BadSegmentSizeLeavesTheLineWithOneWarning) {
    const std::vector<Vec3> line{{0, 0, 0}, {5, 0, 0}};
    // NaN is listed because it fails every ordered comparison, so a plain `<= 0` check would let
    // it through.
    for (float bad : {0.0f, -1.0f, std::nanf("")}) {
        eng::log::Capture capture;
        EXPECT_EQ(LineSmoother::SmoothLine(line, bad), line);
        EXPECT_EQ(capture.Count(eng::log::Level::Warning), 1u);
    }
}

TEST(SmoothLine, TinySegmentSizeIsCapped) {
    eng::log::Capture capture;
    // 1000 / 1e-6 would ask for about a billion steps. The cap counts inserted points only, so the
    // two input points come on top.
    const auto out = LineSmoother::SmoothLine(std::vector<Vec3>{{0, 0, 0}, {1000, 0, 0}}, 1e-6f);
    EXPECT_EQ(out.size(), 2u + LineSmoother::kMaxInsertedPerSegment);
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 1u);
}

TEST(GetCurvedPath, IsTheSmoothedLine) {
    const std::vector<Vec3> line{{0, 0, 0}, {1, 1, 0}, {2, 0, 1}};
    EXPECT_EQ(Core::Extensions::GetCurvedPath(line, 0.1f), LineSmoother::SmoothLine(line, 0.1f));
}

}  // namespace
