#pragma once
// Smooths a polyline into a curve: the drawn bullet path and the bullet's curved return flight use it.
//
// One keyframe curve per coordinate, key i at time i holding point i, with smoothed tangents (an inner key
// the mean of its two segments' slopes, an end key its one segment's slope) and cubic Hermite segments. Every
// input point stays in the output unchanged; between points i and i+1, k = floor(distance / segmentSize)
// parameter steps are taken and, when k >= 2, the k - 1 inner curve points are inserted at t = i + s / k.
// Stateless.
#include <span>
#include <vector>

#include "engine/core/Math.h"

class LineSmoother {
public:
    // At most this many points are inserted into one segment; a segment size so small that more would be
    // needed is bad data (logged once per call, the segment gets this many).
    static constexpr int kMaxInsertedPerSegment = 4096;

    // The input itself when segmentSize is not a positive finite number (logged).
    static std::vector<eng::Vec3> SmoothLine(std::span<const eng::Vec3> inputPoints, float segmentSize);
};
