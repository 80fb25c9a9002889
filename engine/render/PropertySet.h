#pragma once
// Named shader values: what a material, a property block and a shader's own defaults hold. Names are the
// shader's uniform names; a texture is set under its sampler's name. Plain data.
#include <map>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/Image.h"

namespace eng {

struct PropertySet {
    std::map<std::string, Color> colors;
    std::map<std::string, float> floats;
    std::map<std::string, Vec4> vectors;
    std::map<std::string, ImagePtr> textures;

    bool empty() const { return colors.empty() && floats.empty() && vectors.empty() && textures.empty(); }
};

}  // namespace eng
