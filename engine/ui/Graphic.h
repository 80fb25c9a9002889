#pragma once
// Graphics: the drawable elements of a canvas, and the builder that turns them into draw-list geometry.
//
// A Graphic writes its geometry in its own rectangle's space (canvas units, y up); the builder maps each
// vertex to screen pixels with the element's matrix, multiplies the colour's alpha by the canvas groups'
// alpha and appends it to the frame's DrawList2D, merging consecutive pieces that share a texture and clip.
// A graphic with raycastTarget takes part in hit tests over its whole rectangle, even when fully transparent.
// Main thread only.
#include <optional>

#include <glm/mat3x3.hpp>

#include "engine/render/DrawList2D.h"
#include "engine/scene/Component.h"
#include "engine/ui/Sprite.h"

namespace eng {

class RectTransform;

class UiMeshBuilder {
public:
    explicit UiMeshBuilder(DrawList2D& list) : list_(list) {}

    // Starts the geometry of one graphic.
    void Begin(const glm::mat3& localToScreen, float alpha, const ImagePtr& texture,
               const std::optional<ClipRect>& clip);
    uint32_t Vertex(Vec2 local, Vec2 uv, const Color& color);
    // While set, every vertex takes this colour (its alpha times the vertex's own): shadows and outlines.
    void SetColorOverride(std::optional<Color> c) { override_ = c; }
    void Triangle(uint32_t a, uint32_t b, uint32_t c);
    // An axis-aligned quad in local space; uvMin is the texture's top-left (v runs down the image).
    void Quad(Vec2 localMin, Vec2 localMax, Vec2 uvMin, Vec2 uvMax, const Color& color);
    void End();

private:
    DrawList2D& list_;
    glm::mat3 m_{1.0f};
    float alpha_ = 1.0f;
    std::optional<Color> override_;
};

// Drop shadow and outline for the graphics of the same object (chunky labels and icons): the graphic's
// geometry drawn again first, shifted by effectDistance canvas units (x right, y up) in effectColor; the
// outline draws it four times, diagonally. Fields are plain data.
class Shadow : public Component {
public:
    Color effectColor{0.0f, 0.0f, 0.0f, 0.5f};
    Vec2 effectDistance{3.0f, -3.0f};
    bool useGraphicAlpha = true;  // multiply by the graphic's own alpha
};

class Outline : public Shadow {
public:
    Outline() { effectDistance = {3.0f, 3.0f}; }
};

// Layout sizes of an element along one axis (-1: no opinion).
struct LayoutSizes {
    float min = 0, preferred = 0, flexible = 0;
};

class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;
    // Set by a Selectable's colour transition and multiplied into color (runtime state, not data).
    Color stateTint = Color::White();

    RectTransform* rectTransform() const;
    Color finalColor() const;
    virtual ImagePtr mainTexture() const { return nullptr; }
    // Appends this graphic's geometry; `rect` is its laid-out rectangle.
    virtual void Populate(UiMeshBuilder& builder, const RectTransform& rect) = 0;
    // The element's natural size for layout groups and size fitters (axis 0 = width); false: none.
    virtual bool GetLayoutSizes(int /*axis*/, const RectTransform& /*rect*/, LayoutSizes& /*out*/) {
        return false;
    }
};

}  // namespace eng
