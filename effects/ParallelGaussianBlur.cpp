#include "effects/ParallelGaussianBlur.h"

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/Image.h"

namespace {

thread_local double lastTimeUsed = 0.0;

// Columns a vertical pass walks together, row by row (so it reads whole cache lines instead of single bytes).
constexpr int kStripColumns = 16;

// One box of radius r along a line of `len` elements, each element `Lanes` bytes wide and `step` bytes after
// the previous one, from s into t. The running sum starts as if the line's first element extended r + 1
// places before it; each output adds the element entering the window and drops the one leaving it, both read
// clamped to the line's ends.
template <int Lanes>
void BoxLine(const uint8_t* s, uint8_t* t, int len, std::ptrdiff_t step, int r) {
    int32_t acc[Lanes];
    const uint8_t* first = s;
    const uint8_t* last = s + (len - 1) * step;
    for (int l = 0; l < Lanes; ++l) acc[l] = (r + 1) * first[l];
    for (int i = 0; i < r; ++i) {
        const uint8_t* p = s + std::min(i, len - 1) * step;
        for (int l = 0; l < Lanes; ++l) acc[l] += p[l];
    }
    // A window's width is odd, so its mean never ends on a half: the rounded mean is (sum + r) / width in
    // whole numbers, here (sum + r + 0.5) × (1 / width) truncated, half a step away from either neighbour.
    const double inv = 1.0 / (2.0 * r + 1.0);
    const double bias = r + 0.5;
    auto run = [&](int j0, int j1, bool addInside, bool subInside) {
        for (int j = j0; j < j1; ++j) {
            const uint8_t* add = addInside ? s + (j + r) * step : last;
            const uint8_t* sub = subInside ? s + (j - r - 1) * step : first;
            uint8_t* out = t + j * step;
            for (int l = 0; l < Lanes; ++l) {
                acc[l] += add[l] - sub[l];
                out[l] = static_cast<uint8_t>((acc[l] + bias) * inv);
            }
        }
    };
    // The element entering at j is inside the line while j + r < len; the one leaving while j - r - 1 >= 0.
    const int addEnd = std::clamp(len - r, 0, len);
    const int subStart = std::min(len, r + 1);
    const int lo = std::min(addEnd, subStart), hi = std::max(addEnd, subStart);
    run(0, lo, true, false);
    if (addEnd <= subStart)
        run(lo, hi, false, false);
    else
        run(lo, hi, true, true);
    run(hi, len, false, true);
}

struct Planes {
    int w = 0, h = 0;
    std::vector<uint8_t> scratch;  // the horizontal result of the running box
    std::vector<uint8_t> spare;    // the output of the first box
};

// One box pass: horizontal from src into the scratch plane, then vertical from it into dst (dst may be src).
void BoxPass(const uint8_t* src, uint8_t* dst, int r, Planes& p) {
    const int w = p.w, h = p.h;
    const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(w) * 4;
    uint8_t* tmp = p.scratch.data();
    oneapi::tbb::parallel_for(oneapi::tbb::blocked_range<int>(0, h, 8), [&](const auto& rows) {
        for (int y = rows.begin(); y < rows.end(); ++y) BoxLine<4>(src + y * row, tmp + y * row, w, 4, r);
    });
    const int strips = w / kStripColumns;
    oneapi::tbb::parallel_for(oneapi::tbb::blocked_range<int>(0, strips + 1, 2), [&](const auto& range) {
        for (int i = range.begin(); i < range.end(); ++i) {
            const std::ptrdiff_t x = static_cast<std::ptrdiff_t>(i) * kStripColumns * 4;
            if (i < strips) {
                BoxLine<kStripColumns * 4>(tmp + x, dst + x, h, row, r);
            } else {
                for (int c = strips * kStripColumns; c < w; ++c)
                    BoxLine<4>(tmp + static_cast<std::ptrdiff_t>(c) * 4,
                               dst + static_cast<std::ptrdiff_t>(c) * 4, h, row, r);
            }
        }
    });
}

}  // namespace

std::vector<int> ParallelGaussianBlur::boxesForGauss(float sigma, int n) {
    if (n <= 0) return {};
    const double s = sigma > 0.0f ? static_cast<double>(sigma) : 0.0;
    const double twelveVar = 12.0 * s * s;
    const long long q = static_cast<long long>(twelveVar) / n;
    const double wIdeal = std::sqrt(static_cast<double>(q) + 1.0);
    long long wl = static_cast<long long>(std::floor(wIdeal));
    if (wl % 2 == 0) --wl;
    const long long wu = wl + 2;
    const double mIdeal =
        (twelveVar - static_cast<double>(n * wl * wl) - 4.0 * n * wl - 3.0 * n) / (-4.0 * wl - 4.0);
    const long long m = static_cast<long long>(std::nearbyint(mIdeal));
    std::vector<int> sizes;
    sizes.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) sizes.push_back(static_cast<int>(i < m ? wl : wu));
    return sizes;
}

bool ParallelGaussianBlur::GaussianBlur(eng::Image& tex2D, float Radial, int workers) {
    const auto start = std::chrono::steady_clock::now();
    if (tex2D.width <= 0 || tex2D.height <= 0 ||
        tex2D.rgba.size() != static_cast<size_t>(tex2D.width) * static_cast<size_t>(tex2D.height) * 4) {
        eng::log::Warning("Blur: picture '{}' does not hold {}x{} RGBA pixels ({} bytes); left as it is",
                          tex2D.name, tex2D.width, tex2D.height, tex2D.rgba.size());
        lastTimeUsed = 0.0;
        return false;
    }
    Planes planes;
    planes.w = tex2D.width;
    planes.h = tex2D.height;
    planes.scratch.resize(tex2D.rgba.size());
    planes.spare.resize(tex2D.rgba.size());

    const std::vector<int> widths = boxesForGauss(Radial, 3);
    uint8_t* pixels = tex2D.rgba.data();
    uint8_t* spare = planes.spare.data();
    oneapi::tbb::task_arena arena(std::clamp(workers, 1, kMaxWorkers));
    arena.execute([&] {
        BoxPass(pixels, spare, (widths[0] - 1) / 2, planes);
        BoxPass(spare, pixels, (widths[1] - 1) / 2, planes);
        BoxPass(pixels, pixels, (widths[2] - 1) / 2, planes);
    });
    tex2D.MarkChanged();
    lastTimeUsed =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return true;
}

double ParallelGaussianBlur::TimeUsedMilliseconds() {
    return lastTimeUsed;
}
