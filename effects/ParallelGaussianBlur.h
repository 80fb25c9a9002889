#pragma once
// A fast approximation of a Gaussian blur of an RGBA8 picture, in place: three box blurs in a row whose
// widths are chosen so that their sum of variances matches the Gaussian's (boxesForGauss). Each box pass is a
// horizontal then a vertical running sum, so its cost per pixel is the same whatever the radius and the whole
// blur is linear in the pixel count. Pixels beyond the picture's edges count as copies of the edge pixels,
// for any radius (a box wider than the picture simply averages the whole clamped row or column).
//
// The working planes keep the picture's own RGBA byte layout: a box average of bytes is a byte, so the four
// channels run side by side in one pass over interleaved pixels, with nothing to split, reorder or merge.
// Every output of a box is its window's sum divided by the window's width, rounded to the nearest integer.
//
// The rows (then the column strips) of each pass are shared among at most kMaxWorkers worker threads
// (oneTBB); the caller waits until the blur is done. Every call owns its working planes, so blurs may run on
// several threads at once on different pictures.
#include <vector>

namespace eng {
struct Image;
}

class ParallelGaussianBlur {
public:
    static constexpr int kMaxWorkers = 8;

    // The widths of n boxes whose combined blur approximates a Gaussian of standard deviation sigma (pixels);
    // each width is odd. A sigma of 0 or below gives boxes of width 1 (no blur).
    static std::vector<int> boxesForGauss(float sigma, int n);

    // Blurs the picture in place with standard deviation Radial (pixels) on up to `workers` threads (clamped
    // to 1..kMaxWorkers) and marks it changed. A picture whose pixel buffer does not hold width × height RGBA
    // texels is left alone with one log line; returns whether it was blurred.
    static bool GaussianBlur(eng::Image& tex2D, float Radial, int workers = kMaxWorkers);

    // Real time the calling thread's last blur took, in milliseconds.
    static double TimeUsedMilliseconds();
};
