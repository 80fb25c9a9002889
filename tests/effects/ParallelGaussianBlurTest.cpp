// The three-box blur against a plain, slow reference built from the definition: each box output is the
// rounded mean of its window, read with the picture's edge pixels repeated; four independent channels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "effects/ParallelGaussianBlur.h"
#include "engine/core/Log.h"
#include "engine/render/Image.h"

namespace {

// The standard fixes the output of mt19937, so one size and seed give the same bytes each time.
// The threaded test relies on this to rebuild its inputs. Alpha is filled with noise like the
// other channels.
eng::Image Noise(int w, int h, unsigned seed) {
    eng::Image img(w, h);
    std::mt19937 rng(seed);
    for (auto& b : img.rgba) b = static_cast<uint8_t>(rng() & 0xff);
    return img;
}

// One channel plane of ints, blurred by the boxes of boxesForGauss one after another, rows then columns.
std::vector<int> ReferenceBox(const std::vector<int>& s, int w, int h, int r) {
    // The row pass is stored in mid as rounded ints before the columns read it. That intermediate
    // rounding is part of the expected result: keeping fractions here could shift a final byte by
    // one.
    std::vector<int> mid(s.size()), out(s.size());
    const double k = 1.0 / (2 * r + 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            long sum = 0;
            // Clamping the index repeats the edge pixel. At x = 0 with r = 2 the window reads
            // columns 0, 0, 0, 1, 2, so the divisor stays 2r + 1 everywhere.
            for (int i = x - r; i <= x + r; ++i) sum += s[y * w + std::clamp(i, 0, w - 1)];
            // An integer sum over an odd count never lands exactly halfway between two integers,
            // so the rule for ties does not matter here.
            mid[y * w + x] = static_cast<int>(std::nearbyint(sum * k));
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            long sum = 0;
            for (int i = y - r; i <= y + r; ++i) sum += mid[std::clamp(i, 0, h - 1) * w + x];
            out[y * w + x] = static_cast<int>(std::nearbyint(sum * k));
        }
    return out;
}

// The widths come from the code under test, so this reference checks only the passes; the
// BoxesForGauss cases pin the widths themselves. Means of bytes stay within 0..255, so the cast
// back to uint8_t loses nothing.
eng::Image Reference(const eng::Image& in, float sigma) {
    eng::Image out = in;
    const int n = in.width * in.height;
    const std::vector<int> widths = ParallelGaussianBlur::boxesForGauss(sigma, 3);
    for (int c = 0; c < 4; ++c) {
        std::vector<int> plane(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) plane[i] = in.rgba[static_cast<size_t>(i) * 4 + c];
        // Turns an odd width into a radius: 7 gives 3, and 1 gives 0, which leaves the plane
        // unchanged.
        for (int wBox : widths) plane = ReferenceBox(plane, in.width, in.height, (wBox - 1) / 2);
        for (int i = 0; i < n; ++i) out.rgba[static_cast<size_t>(i) * 4 + c] = static_cast<uint8_t>(plane[i]);
    }
    return out;
}

struct BoxCase {
    float sigma;
    std::vector<int> widths;
};

class BoxesForGauss : public ::testing::TestWithParam<BoxCase> {};

TEST_P(BoxesForGauss, GivesTheWidthsOfTheThreeBoxes) {
    EXPECT_EQ(ParallelGaussianBlur::boxesForGauss(GetParam().sigma, 3), GetParam().widths);
}

// A box of odd width w has variance (w * w - 1) / 12, and variances add up over the passes: 5, 5,
// 7 give 2 + 2 + 4 = 8, close to the 9 of sigma 3. Zero and negative sigmas must give three boxes
// of width 1, which change nothing.
INSTANTIATE_TEST_SUITE_P(Sigmas, BoxesForGauss,
                         ::testing::Values(BoxCase{1.0f, {1, 1, 3}}, BoxCase{3.0f, {5, 5, 7}},
                                           BoxCase{0.0f, {1, 1, 1}}, BoxCase{-2.0f, {1, 1, 1}},
                                           BoxCase{8.0f, {15, 15, 17}}));

struct BlurCase {
    int w, h;
    float sigma;
    int workers;
};

class BlurMatchesDefinition : public ::testing::TestWithParam<BlurCase> {};

// Sizes around the column strips the vertical pass walks together, odd sizes, and boxes as wide as the
// picture or wider (their windows reach past both edges at once).
TEST_P(BlurMatchesDefinition, PixelForPixel) {
    const BlurCase c = GetParam();
    eng::Image img = Noise(c.w, c.h, static_cast<unsigned>(c.w * 131 + c.h));
    // The blur works in place, so both the reference and the old version number have to be taken
    // before the call.
    const eng::Image expected = Reference(img, c.sigma);
    const uint64_t version = img.version;
    ASSERT_TRUE(ParallelGaussianBlur::GaussianBlur(img, c.sigma, c.workers));
    EXPECT_GT(img.version, version);
    // Mismatches are counted rather than asserted byte by byte, so a broken pass gives one failure
    // per picture instead of thousands.
    int wrong = 0;
    for (size_t i = 0; i < img.rgba.size(); ++i) wrong += img.rgba[i] != expected.rgba[i];
    EXPECT_EQ(wrong, 0);
}

// Several cases have more workers than rows (9x7 with 8, 33x2 with 4, 1x1 with 8), so the split of
// the work must cope with idle workers.
INSTANTIATE_TEST_SUITE_P(Pictures, BlurMatchesDefinition,
                         ::testing::Values(BlurCase{64, 48, 3.0f, 8}, BlurCase{37, 23, 2.0f, 1},
                                           BlurCase{16, 16, 1.0f, 3}, BlurCase{50, 17, 5.0f, 8},
                                           BlurCase{9, 7, 6.0f, 8}, BlurCase{5, 40, 12.0f, 2},
                                           BlurCase{1, 1, 4.0f, 8}, BlurCase{33, 2, 0.5f, 4}));

TEST(ParallelGaussianBlur, UniformColourAndZeroSigmaLeaveThePictureAsItIs) {
    eng::Image flat(40, 30, eng::Color{0.2f, 0.6f, 1.0f, 0.5f});
    const eng::Image before = flat;
    ASSERT_TRUE(ParallelGaussianBlur::GaussianBlur(flat, 7.0f));
    EXPECT_EQ(flat.rgba, before.rgba);

    // Noise is needed for the zero sigma: a flat picture would come back unchanged from a real
    // blur too.
    eng::Image noise = Noise(31, 29, 5);
    const eng::Image original = noise;
    ASSERT_TRUE(ParallelGaussianBlur::GaussianBlur(noise, 0.0f));
    EXPECT_EQ(noise.rgba, original.rgba);
}

TEST(ParallelGaussianBlur, ChannelsKeepTheirPlaces) {
    // Red on the left half, blue and half alpha on the right: after the blur red still lives only where the
    // picture had red (never moved into green or alpha), and alpha falls from 255 to 128 across.
    eng::Image img(32, 8, eng::Color{1, 0, 0, 1});
    for (int y = 0; y < 8; ++y)
        for (int x = 16; x < 32; ++x) img.SetPixel(x, y, eng::Color{0, 0, 1, 128.0f / 255.0f});
    ASSERT_TRUE(ParallelGaussianBlur::GaussianBlur(img, 2.0f));
    for (int x = 0; x < 32; ++x) {
        const uint8_t* p = &img.rgba[static_cast<size_t>(4 * (3 * 32 + x))];
        EXPECT_EQ(p[1], 0) << x;
        // Before rounding, red and blue add up to 255 in each column. The rows are alike, so only
        // the three horizontal passes round, each by at most 0.5: 1.5 per channel, 3 for the two
        // together.
        EXPECT_NEAR(static_cast<int>(p[0]) + static_cast<int>(p[2]), 255, 3) << x;
        EXPECT_GE(p[3], 128) << x;
    }
    // The outermost columns lie further from the seam at x = 16 than the boxes reach, so they must
    // keep their exact values.
    EXPECT_EQ(img.rgba[0], 255);
    EXPECT_EQ(img.rgba[3], 255);
    EXPECT_EQ(img.rgba[4 * 31 + 2], 255);
    EXPECT_EQ(img.rgba[4 * 31 + 3], 128);
}

// Each thread has its own size and sigma, from 48x40 at 2 to 72x28 at 5, so working memory shared
// between calls would show up as wrong pixels. The expected pictures are made before any thread
// starts.
TEST(ParallelGaussianBlur, BlursOnSeveralThreadsAtOnceStayApart) {
    std::vector<eng::Image> pictures, expected;
    for (int i = 0; i < 4; ++i) {
        pictures.push_back(Noise(48 + 8 * i, 40 - 4 * i, static_cast<unsigned>(i + 1)));
        expected.push_back(Reference(pictures.back(), 2.0f + static_cast<float>(i)));
    }
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&, i] {
            for (int round = 0; round < 3; ++round) {
                eng::Image copy = Noise(48 + 8 * i, 40 - 4 * i, static_cast<unsigned>(i + 1));
                ParallelGaussianBlur::GaussianBlur(copy, 2.0f + static_cast<float>(i), 4);
                // Each thread writes only its own element and the vector is not resized while they
                // run, so no lock is needed. The earlier rounds only add more overlapping calls.
                if (round == 2) pictures[static_cast<size_t>(i)] = copy;
            }
        });
    for (auto& t : threads) t.join();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pictures[static_cast<size_t>(i)].rgba, expected[static_cast<size_t>(i)].rgba) << i;
}

TEST(ParallelGaussianBlur, RefusesABufferThatIsNotTheSizeOfThePicture) {
    eng::Image img(8, 8);
    // An 8x8 picture needs 8 * 8 * 4 = 256 bytes; 100 bytes no longer match its width and height.
    // The call must return false, leave the bytes alone and log exactly one line.
    img.rgba.resize(100, 7);
    const std::vector<uint8_t> before = img.rgba;
    eng::log::Capture capture(true);
    EXPECT_FALSE(ParallelGaussianBlur::GaussianBlur(img, 3.0f));
    EXPECT_EQ(img.rgba, before);
    ASSERT_EQ(capture.lines().size(), 1u);
}

}  // namespace
