/*
 * Turns graphics into vertices, indices and draw commands appended to one shared DrawList2D. Begin
 * stores the matrix and alpha that Vertex applies, and opens a command or reuses the last one.
 * Vertex returns the index that Triangle takes, and End works out how many indices the command
 * holds. The calls for one graphic therefore run Begin, geometry, End before the next Begin.
 */
#include "engine/ui/Graphic.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace eng {

void UiMeshBuilder::Begin(const glm::mat3& localToScreen, float alpha, const ImagePtr& texture,
                          const std::optional<ClipRect>& clip) {
    m_ = localToScreen;
    alpha_ = alpha;
    const auto sameClip = [&](const std::optional<ClipRect>& c) {
        if (c.has_value() != clip.has_value()) return false;
        if (!c) return true;
        return c->x == clip->x && c->y == clip->y && c->width == clip->width && c->height == clip->height;
    };
    // Consecutive graphics with the same texture and clip share one command: draw order is unchanged.
    if (!list_.commands.empty() && list_.commands.back().texture == texture &&
        sameClip(list_.commands.back().clip))
        return;
    DrawCommand2D cmd;
    cmd.texture = texture;
    // The command starts where the index list ends now; End derives its count from this offset.
    cmd.indexOffset = static_cast<uint32_t>(list_.indices.size());
    cmd.clip = clip;
    list_.commands.push_back(std::move(cmd));
}

uint32_t UiMeshBuilder::Vertex(Vec2 local, Vec2 uv, const Color& color) {
    const glm::vec3 p = m_ * glm::vec3(local, 1.0f);
    Color c = color;
    // The override replaces the RGB but only scales the alpha: 0.5 over a vertex alpha of 0.8
    // gives 0.4, before alpha_ is applied.
    if (override_) c = {override_->r, override_->g, override_->b, override_->a * color.a};
    c.a *= alpha_;
    list_.vertices.push_back({{p.x, p.y}, uv, c});
    return static_cast<uint32_t>(list_.vertices.size() - 1);
}

void UiMeshBuilder::Triangle(uint32_t a, uint32_t b, uint32_t c) {
    list_.indices.push_back(a);
    list_.indices.push_back(b);
    list_.indices.push_back(c);
}

void UiMeshBuilder::Quad(Vec2 lo, Vec2 hi, Vec2 uvMin, Vec2 uvMax, const Color& color) {
    // Local y is up and image rows run down: the quad's top edge takes uvMin.y.
    const uint32_t a = Vertex({lo.x, hi.y}, {uvMin.x, uvMin.y}, color);
    const uint32_t b = Vertex({hi.x, hi.y}, {uvMax.x, uvMin.y}, color);
    const uint32_t c = Vertex({hi.x, lo.y}, {uvMax.x, uvMax.y}, color);
    const uint32_t d = Vertex({lo.x, lo.y}, {uvMin.x, uvMax.y}, color);
    Triangle(a, b, c);
    Triangle(a, c, d);
}

void UiMeshBuilder::End() {
    if (list_.commands.empty()) return;
    DrawCommand2D& cmd = list_.commands.back();
    // Counting from the command's own offset also covers merged graphics: offset 6 with 18 indices
    // in the list gives 12, however many Begin/End pairs added them.
    cmd.indexCount = static_cast<uint32_t>(list_.indices.size()) - cmd.indexOffset;
    // A graphic that added no geometry to a new command leaves no empty command behind.
    if (cmd.indexCount == 0) list_.commands.pop_back();
}

RectTransform* Graphic::rectTransform() const {
    return GetComponent<RectTransform>();
}

Color Graphic::finalColor() const {
    return {color.r * stateTint.r, color.g * stateTint.g, color.b * stateTint.b, color.a * stateTint.a};
}

}  // namespace eng
