/*
 * Turns a list of waypoints into a curve that can be walked by distance. Build must run first: it
 * copies the waypoints, decides whether the curve is closed and fills a table of cumulative
 * lengths. PointAtDistance searches that table, converts the hit back into a segment and a
 * parameter, and evaluates the curve there through SegmentPoint. WaypointDistance reads the same
 * table directly, so both depend on points_, lengths_ and resolution_ staying in step.
 */
#include "engine/tween/CatmullRomPath.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace eng {

Vec3 CatmullRomPath::Interpolate(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float t) {
    const float t2 = t * t, t3 = t2 * t;
    // At t = 0 this reduces to p1 and at t = 1 to p2; p0 and p3 affect just the shape in between.
    return 0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3);
}

void CatmullRomPath::Build(std::span<const Vec3> waypoints, int resolution) {
    if (resolution < 1) {
        log::Warning("CatmullRomPath: resolution {} is below 1, using 1", resolution);
        resolution = 1;
    }
    resolution_ = resolution;
    points_.assign(waypoints.begin(), waypoints.end());
    lengths_.clear();
    const int n = static_cast<int>(points_.size());
    // The comparison is exact: a loop whose ends differ by rounding is treated as open.
    closed_ = n > 2 && glm::all(glm::equal(points_.front(), points_.back()));
    if (n < 2) {
        lengths_.push_back(0.0f);
        return;
    }
    const int segments = n - 1;
    lengths_.reserve(static_cast<size_t>(segments * resolution_ + 1));
    lengths_.push_back(0.0f);
    Vec3 prev = points_[0];
    float total = 0.0f;
    for (int s = 0; s < segments; ++s) {
        for (int j = 1; j <= resolution_; ++j) {
            // The last sample of a segment is its end waypoint exactly.
            const Vec3 p =
                j == resolution_ ? points_[s + 1] : SegmentPoint(s, static_cast<float>(j) / resolution_);
            total += glm::length(p - prev);
            lengths_.push_back(total);
            prev = p;
        }
    }
}

Vec3 CatmullRomPath::SegmentPoint(int s, float t) const {
    const int n = static_cast<int>(points_.size());
    auto at = [&](int i) -> const Vec3& {
        if (closed_) {
            // The first and last waypoints are the same point: walk the n - 1 distinct ones cyclically.
            const int m = n - 1;
            // SegmentPoint asks for index -1 at s = 0, and % keeps the sign, so m is added: with n
            // = 5, -1 becomes 3.
            return points_[((i % m) + m) % m];
        }
        return points_[std::clamp(i, 0, n - 1)];
    };
    return Interpolate(at(s - 1), at(s), at(s + 1), at(s + 2), t);
}

float CatmullRomPath::WaypointDistance(int i) const {
    if (points_.size() < 2) return 0.0f;
    i = std::clamp(i, 0, waypointCount() - 1);
    return lengths_[static_cast<size_t>(i * resolution_)];
}

Vec3 CatmullRomPath::PointAtDistance(float distance) const {
    if (points_.empty()) return Vec3{0.0f};
    if (points_.size() < 2 || length() <= 0.0f) return points_.front();
    distance = std::clamp(distance, 0.0f, length());
    // First sample whose cumulative length reaches the distance.
    auto it = std::lower_bound(lengths_.begin(), lengths_.end(), distance);
    size_t hi = static_cast<size_t>(it - lengths_.begin());
    if (hi == 0) return points_.front();
    if (hi >= lengths_.size()) return points_.back();
    const size_t lo = hi - 1;
    const float span = lengths_[hi] - lengths_[lo];
    const float frac = span > 0.0f ? (distance - lengths_[lo]) / span : 0.0f;
    const float sample = static_cast<float>(lo) + frac;
    // With resolution 10, lo = 19 and frac = 0.5, sample 19.5 lies in segment 1 at t = 0.95.
    const int segment = std::min(static_cast<int>(lo) / resolution_, waypointCount() - 2);
    const float t = sample / resolution_ - static_cast<float>(segment);
    // t reaches 1 when the distance falls on the segment's last sample; returning the stored
    // waypoint avoids rounding.
    if (t >= 1.0f) return points_[static_cast<size_t>(segment + 1)];
    return SegmentPoint(segment, t);
}

}  // namespace eng
