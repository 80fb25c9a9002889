#include "core/Extensions.h"

#include "core/LineSmoother.h"

#include <cmath>

namespace Core {

bool Extensions::isVectorHasNaN(const eng::Vec3& v) {
    return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z);
}

bool Extensions::isVectorHasNaN(const eng::Vec2& v) {
    return std::isnan(v.x) || std::isnan(v.y);
}

std::vector<eng::Vec3> Extensions::GetCurvedPath(std::span<const eng::Vec3> points, float segmentsSize) {
    return LineSmoother::SmoothLine(points, segmentsSize);
}

}  // namespace Core
