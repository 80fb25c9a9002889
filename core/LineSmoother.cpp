/*
 * Builds three coordinate curves over the point index, then walks the segments, copying each input
 * point and sampling the curves between neighbours.
 */
#include "core/LineSmoother.h"

#include "engine/core/Curve.h"
#include "engine/core/Log.h"

#include <cmath>

std::vector<eng::Vec3> LineSmoother::SmoothLine(std::span<const eng::Vec3> inputPoints, float segmentSize) {
    std::vector<eng::Vec3> out;
    // The negated comparison also catches NaN, for which every ordering test is false.
    if (!(segmentSize > 0.0f) || !std::isfinite(segmentSize)) {
        eng::log::Warning(
            "LineSmoother: segment size {} is not a positive number; the line is left unsmoothed",
            segmentSize);
        out.assign(inputPoints.begin(), inputPoints.end());
        return out;
    }
    const size_t n = inputPoints.size();
    eng::AnimationCurve curves[3];
    for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c) curves[c].AddKey({static_cast<float>(i), inputPoints[i][c], 0.0f, 0.0f});
    // Needs all keys in place, since a tangent depends on the neighbouring keys.
    for (auto& curve : curves) curve.SmoothTangents();

    bool capped = false;
    for (size_t i = 0; i < n; ++i) {
        out.push_back(inputPoints[i]);
        if (i + 1 >= n) break;
        const double steps = std::trunc(glm::distance(inputPoints[i], inputPoints[i + 1]) / segmentSize);
        int k = 0;
        // Compared as a double, before the cast, because a tiny segment size can give a count
        // beyond int. The cap of 4097 steps yields 4096 inserted points.
        if (steps > kMaxInsertedPerSegment + 1.0) {
            k = kMaxInsertedPerSegment + 1;
            capped = true;
        } else {
            k = static_cast<int>(steps);
        }
        // A distance of 1 with size 0.3 gives k = 3 and two points, at i + 1/3 and i + 2/3.
        if (k < 2) continue;
        for (int s = 1; s < k; ++s) {
            const float t = static_cast<float>(i) + static_cast<float>(s) / static_cast<float>(k);
            out.emplace_back(curves[0].Evaluate(t), curves[1].Evaluate(t), curves[2].Evaluate(t));
        }
    }
    if (capped)
        eng::log::Warning(
            "LineSmoother: segment size {} would cut a segment into more than {} points; capped", segmentSize,
            kMaxInsertedPerSegment);
    return out;
}
