#pragma once
// A smooth path through waypoints, walked at constant speed.
//
// The curve is a chain of uniform Catmull-Rom segments, one between each pair of neighbouring waypoints, so
// it passes exactly through every waypoint. An open path repeats its end points as the outer control points;
// a closed one (last waypoint equal to the first) wraps around, so the loop has no corner where it closes.
// Walking by the curve parameter would speed up on long segments and slow down on short ones, so Build
// samples every segment `resolution` times and keeps the cumulative chord length at each sample: a distance
// along the path maps to a sample by binary search and to the curve parameter by linear interpolation between
// samples. The sample points are exact at waypoints, which keeps the waypoints on the walked path.
//
// Build reuses the object's buffers, so rebuilding a path of the same size does not allocate. Not
// thread-safe.
#include <span>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

class CatmullRomPath {
public:
    // Fewer than 2 waypoints give a path of length 0 that stays on the one waypoint (or the origin).
    void Build(std::span<const Vec3> waypoints, int resolution = 10);

    float length() const { return lengths_.empty() ? 0.0f : lengths_.back(); }
    int waypointCount() const { return static_cast<int>(points_.size()); }
    const std::vector<Vec3>& waypoints() const { return points_; }
    // Distance along the path at which waypoint i lies.
    float WaypointDistance(int i) const;
    // Point at a distance along the path (clamped to [0, length]).
    Vec3 PointAtDistance(float distance) const;
    // Point at a fraction of the path's length (clamped to [0, 1]).
    Vec3 PointAtFraction(float fraction) const { return PointAtDistance(fraction * length()); }
    // The uniform Catmull-Rom point between p1 and p2.
    static Vec3 Interpolate(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float t);

private:
    Vec3 SegmentPoint(int segment, float t) const;

    std::vector<Vec3> points_;
    std::vector<float> lengths_;  // cumulative length at each sample; segments * resolution + 1 entries
    int resolution_ = 10;
    bool closed_ = false;
};

}  // namespace eng
