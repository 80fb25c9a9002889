#pragma once
// Screen-space 2D geometry: what the UI canvas produces each frame and the renderer draws over the scene.
//
// Positions are in drawable pixels with the origin at the top-left corner and y growing downwards. Commands
// draw their index ranges in order, each with one texture (none: plain vertex colour) and an optional clip
// rectangle (for masks and scroll views). Colours are straight (not premultiplied) alpha.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Image.h"

namespace eng {

struct Vertex2D {
    Vec2 position{0.0f};
    Vec2 uv{0.0f};
    Color color;
};

struct ClipRect {
    float x = 0, y = 0, width = 0, height = 0;  // pixels, top-left origin
};

struct DrawCommand2D {
    ImagePtr texture;  // null: untextured
    uint32_t indexOffset = 0;
    uint32_t indexCount = 0;
    std::optional<ClipRect> clip;
};

struct DrawList2D {
    std::vector<Vertex2D> vertices;
    std::vector<uint32_t> indices;
    std::vector<DrawCommand2D> commands;

    void Clear() {
        vertices.clear();
        indices.clear();
        commands.clear();
    }
};

}  // namespace eng
