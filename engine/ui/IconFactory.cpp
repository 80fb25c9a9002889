/*
 * Draws icons from signed-distance shapes described in JSON and serves them as sprites on one
 * shared image. Load passes the data to IconReader, which turns each layer's shape into a
 * ShapeNode tree wrapped in a function and registers the icon. Nothing is painted then: Register
 * marks the sheet stale, and the next Get or RoundedPanel paints all drawings into cells through
 * Painter. The drawings, the sheet and the list of unknown names already logged live in one static
 * Registry, which Clear resets.
 */
#include "engine/ui/IconFactory.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/assets/ParseContext.h"
#include "engine/assets/ValueReaders.h"
#include "engine/core/Log.h"

namespace eng {

namespace {

using Sdf = IconShape;
using Json = nlohmann::json;

// --- distance functions (pixels, y down) -------------------------------------------------------------------
float Circle(Vec2 p, Vec2 c, float r) {
    // Like the other shapes here, negative inside, zero on the edge and positive outside: 10
    // pixels from the centre of a circle of radius 8 gives 2.
    return glm::length(p - c) - r;
}
// The rounding is taken off the half extents and added back as a distance, so the outer size stays
// the same. With half 46 and round 14, a point 50 to the right of the centre has q = (18, -32) and
// a distance of 18 - 14 = 4, just as without rounding.
float Box(Vec2 p, Vec2 c, Vec2 half, float round) {
    const Vec2 q = glm::abs(p - c) - half + Vec2{round};
    return glm::length(glm::max(q, Vec2{0.0f})) + std::min(std::max(q.x, q.y), 0.0f) - round;
}
// A stroke with round ends: h is how far along a to b the nearest point lies, and the clamp holds
// it to the end points beyond them.
float Segment(Vec2 p, Vec2 a, Vec2 b, float r) {
    const Vec2 pa = p - a, ba = b - a;
    const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - r;
}
// Keeps the smallest squared distance to an edge and takes the root once at the end. The sign
// flips at each edge that a horizontal line from p crosses, so an odd count means inside and the
// points may run either way round. Needs at least one point; ReadPolygon supplies three or more.
float Polygon(Vec2 p, const std::vector<Vec2>& v) {
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1.0f;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const Vec2 e = v[j] - v[i], w = p - v[i];
        const Vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
        d = std::min(d, glm::dot(b, b));
        // One end of the edge is tested with >= and the other with <, so a line passing exactly
        // through a shared corner does not count both edges by mistake.
        const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}
float Ring(Vec2 p, Vec2 c, float r, float half) {
    // A radius of 18 and a half width of 7 cover the radii from 11 to 25.
    return std::abs(glm::length(p - c) - r) - half;
}
// A stroke of half-width `half` along the circle (c, r), over the angles mid ± spread (radians, y down), with
// round ends.
float Arc(Vec2 p, Vec2 c, float r, float mid, float spread, float half) {
    const Vec2 d = p - c;
    float a = std::atan2(d.y, d.x) - mid;
    // Brings the angle difference into -180 to 180 degrees, so an arc across the seam of atan2
    // stays whole: with mid 170, a point at -170 is -340 away, which becomes 20.
    a = std::remainder(a, 2.0f * glm::pi<float>());
    if (std::abs(a) <= spread) return std::abs(glm::length(d) - r) - half;
    // Past the spread, the nearest part of the stroke is one of its two end points, which gives
    // the round caps.
    const Vec2 e0 = c + r * Vec2{std::cos(mid - spread), std::sin(mid - spread)};
    const Vec2 e1 = c + r * Vec2{std::cos(mid + spread), std::sin(mid + spread)};
    return std::min(glm::length(p - e0), glm::length(p - e1)) - half;
}
// The smaller distance is negative when p is inside either shape.
float Unite(float a, float b) {
    return std::min(a, b);
}
// Negating b swaps its inside and outside, so what remains is the part of a that lies outside b.
float Cut(float a, float b) {
    return std::max(a, -b);
}
// The larger distance is negative only when p is inside both shapes.
float Inter(float a, float b) {
    return std::max(a, b);
}
std::vector<Vec2> StarPoints(Vec2 c, float r, float inner, int points = 5) {
    std::vector<Vec2> v;
    for (int i = 0; i < points * 2; ++i) {
        // Starts at -90 degrees, which is up because y runs down, and steps 36 degrees for five
        // points. Even corners lie on r and odd ones on r * inner, ten corners in all.
        const float a = glm::radians(-90.0f + 180.0f / static_cast<float>(points) * static_cast<float>(i));
        const float rr = i % 2 == 0 ? r : r * inner;
        v.push_back(c + Vec2{std::cos(a), std::sin(a)} * rr);
    }
    return v;
}
Color Rgb(int hex, float a = 1.0f) {
    return {static_cast<float>((hex >> 16) & 255) / 255.0f, static_cast<float>((hex >> 8) & 255) / 255.0f,
            static_cast<float>(hex & 255) / 255.0f, a};
}
Color Lighter(Color c, float t) {
    return Color::Lerp(c, Color::White(), t);
}
Color Darker(Color c, float t) {
    return Color::Lerp(c, Color::Black(), t);
}

// Paints onto a square image that starts fully transparent. Each fill is blended over the earlier
// ones, so the order of calls is the stacking order.
class Painter {
public:
    explicit Painter(int size) : img_(std::make_shared<Image>(size, size, Color::Clear())) {}

    // Fills where d(p) < grow, anti-aliased over one pixel, blending over what is there.
    void Fill(const Sdf& d, const Color& c, float grow = 0.0f, Vec2 offset = Vec2{0.0f}) {
        for (int y = 0; y < img_->height; ++y)
            for (int x = 0; x < img_->width; ++x) {
                // Sampling is at the pixel's centre. Subtracting the offset from the sample point
                // moves the drawn shape by plus the offset.
                const Vec2 p{static_cast<float>(x) + 0.5f - offset.x,
                             static_cast<float>(y) + 0.5f - offset.y};
                // Coverage runs from 1 at half a pixel inside the edge through 0.5 on it to 0 at
                // half a pixel outside. A grow of 5 moves that edge 5 pixels outwards.
                const float cov = std::clamp(0.5f - (d(p) - grow), 0.0f, 1.0f);
                if (cov <= 0.0f) continue;
                Blend(x, y, c, cov);
            }
    }
    // The house style: shadow, outline, body, sheen on the upper part.
    void Body(const Sdf& d, const Color& c, float outline = 5.0f) {
        // Painted back to front: the shadow is as large as the outlined shape and 5 pixels lower,
        // then the outline covers it, then the body covers all of the outline but its rim.
        Fill(d, Rgb(0x000000, 0.28f), outline, {0.0f, 5.0f});
        Fill(d, Darker(c, 0.62f), outline);
        Fill(d, c);
        const float top = Top(d);
        // Adding 5 to the distance keeps the sheen 5 pixels inside the body's edge, and p.y - top
        // is negative above the line, so the intersection leaves the upper part.
        Fill([&](Vec2 p) { return Inter(d(p) + 5.0f, p.y - top); }, Lighter(c, 0.38f));
    }
    ImagePtr image() { return img_; }

private:
    // The y a little above the shape's middle, for the sheen.
    float Top(const Sdf& d) const {
        // Finds the first and last rows that hold part of the shape, testing every second pixel to
        // save evaluations. Rows 20 to 100 give 20 + 80 * 0.42 = 53.6.
        float y0 = 1e9f, y1 = -1e9f;
        for (int y = 0; y < img_->height; y += 2)
            for (int x = 0; x < img_->width; x += 2)
                if (d({static_cast<float>(x), static_cast<float>(y)}) < 0) {
                    y0 = std::min(y0, static_cast<float>(y));
                    y1 = std::max(y1, static_cast<float>(y));
                }
        return y0 + (y1 - y0) * 0.42f;
    }
    // Source-over blending on colours that are not premultiplied, hence the division by the
    // resulting alpha. White at half coverage over opaque black gives sa 0.5, oa 1 and a channel
    // of 128.
    void Blend(int x, int y, const Color& c, float cov) {
        const size_t i =
            (static_cast<size_t>(y) * static_cast<size_t>(img_->width) + static_cast<size_t>(x)) * 4;
        uint8_t* px = &img_->rgba[i];
        const float sa = c.a * cov, da = px[3] / 255.0f;
        const float oa = sa + da * (1.0f - sa);
        // Both layers are clear here, and going on would divide by zero.
        if (oa <= 0.0f) return;
        const float src[3] = {c.r, c.g, c.b};
        for (int k = 0; k < 3; ++k) {
            const float dc = px[k] / 255.0f;
            const float oc = (src[k] * sa + dc * da * (1.0f - sa)) / oa;
            px[k] = static_cast<uint8_t>(std::lround(std::clamp(oc, 0.0f, 1.0f) * 255.0f));
        }
        px[3] = static_cast<uint8_t>(std::lround(std::clamp(oa, 0.0f, 1.0f) * 255.0f));
    }
    ImagePtr img_;
};

// --- shapes read from data ---------------------------------------------------------------------------------

struct ShapeNode {
    enum class Kind {
        Circle,
        Box,
        Segment,
        Ring,
        Arc,
        Polygon,
        Plane,
        Unite,
        Intersect,
        Subtract,
        Repeat,
        Transform,
        Hard
    };
    // One record serves all kinds and each fills just the fields it needs; the rest keep these
    // defaults, which optional members of the file rely on. A star has no kind of its own because
    // it is read as a polygon.
    Kind kind = Kind::Unite;
    Vec2 center{0.0f};  // circle, box, ring, arc, repeat (around); segment: from; plane: point
    Vec2 other{0.0f};   // box: half extents; segment: to; plane: normal
    // Lengths are in pixels; mid and spread are in radians, converted when the arc is read.
    float radius = 0.0f, half = 0.0f, round = 0.0f, mid = 0.0f, spread = 0.0f, grow = 0.0f;
    int count = 0;
    // Each row holds the factors for x and y and then a shift. The defaults leave the point where
    // it is.
    Vec3 rowX{1.0f, 0.0f, 0.0f}, rowY{0.0f, 1.0f, 0.0f};  // transform
    std::vector<Vec2> points;
    std::vector<ShapeNode> children;
};

// Declared ahead because the two helpers below evaluate their children through it while it calls
// them.
float Eval(const ShapeNode& n, Vec2 p);

// Folds the children from left to right, so for subtract the first child is the base and each
// later one is cut from it. There must be at least one child, which the reader's Children checks.
float EvalCombined(const ShapeNode& n, Vec2 p) {
    float d = Eval(n.children.front(), p);
    for (size_t i = 1; i < n.children.size(); ++i) {
        const float e = Eval(n.children[i], p);
        d = n.kind == ShapeNode::Kind::Unite       ? Unite(d, e)
            : n.kind == ShapeNode::Kind::Intersect ? Inter(d, e)
                                                   : Cut(d, e);
    }
    return d;
}

// The copies of the child turned about the centre in equal steps, united.
float EvalRepeat(const ShapeNode& n, Vec2 p) {
    const Vec2 d = p - n.center;
    const float step = 360.0f / static_cast<float>(n.count);
    float best = 1e9f;
    for (int i = 0; i < n.count; ++i) {
        const float a = glm::radians(step * static_cast<float>(i));
        // Turns the sample point back by the angle instead of turning the shape. With a count of
        // 4, a child above the centre also appears to the right, below and to the left. The child
        // is evaluated once per copy for each sample.
        const Vec2 r{std::cos(a) * d.x + std::sin(a) * d.y, -std::sin(a) * d.x + std::cos(a) * d.y};
        best = Unite(best, Eval(n.children.front(), r + n.center));
    }
    return best;
}

float Eval(const ShapeNode& n, Vec2 p) {
    using K = ShapeNode::Kind;
    float d = 0.0f;
    switch (n.kind) {
        case K::Circle: d = Circle(p, n.center, n.radius); break;
        case K::Box: d = Box(p, n.center, n.other, n.round); break;
        case K::Segment: d = Segment(p, n.center, n.other, n.radius); break;
        case K::Ring: d = Ring(p, n.center, n.radius, n.half); break;
        case K::Arc: d = Arc(p, n.center, n.radius, n.mid, n.spread, n.half); break;
        case K::Polygon: d = Polygon(p, n.points); break;
        // The inside is the side the normal points away from. The result is a distance in pixels
        // only for a normal of length 1; a longer one narrows the soft edge and shrinks the effect
        // of grow.
        case K::Plane: d = glm::dot(n.other, p - n.center); break;
        case K::Unite:
        case K::Intersect:
        case K::Subtract: d = EvalCombined(n, p); break;
        case K::Repeat: d = EvalRepeat(n, p); break;
        case K::Transform:
            // The rows map the sample point, not the shape, so the child appears moved the
            // opposite way: an x row of (1, 0, -10) samples 10 pixels to the left and shows the
            // child 10 pixels to the right.
            d = Eval(n.children.front(), {n.rowX.x * p.x + n.rowX.y * p.y + n.rowX.z,
                                          n.rowY.x * p.x + n.rowY.y * p.y + n.rowY.z});
            break;
        // Replaces the distance by a huge value of either sign, so an outline or grow of ordinary
        // size does not move this edge and it gets no soft border. Intersecting with a hard shape
        // therefore keeps a cut in place while the rest swells.
        case K::Hard: d = Eval(n.children.front(), p) < 0.0f ? -1e9f : 1e9f; break;
    }
    // A positive grow moves the edge outwards and a negative one inwards. It applies after the
    // kind's own result, so a grown union swells as a whole.
    return n.grow != 0.0f ? d - n.grow : d;
}

// Reads one icon file: its colours and named shapes, then the icons.
class IconReader {
public:
    // Problems are reported to the context with their path in the file, and reading goes on with
    // what is left: a bad layer costs that layer, and an icon is lost when it has no layer left.
    explicit IconReader(ParseContext& ctx) : ctx_(ctx) {}

    int Read(const Json& data) {
        if (!data.is_object()) {
            ctx_.Error("", "expected {\"colors\", \"shapes\", \"icons\"}, got " +
                               assets_detail::Describe(data) + "; no icon is registered");
            return 0;
        }
        for (auto it = data.begin(); it != data.end(); ++it)
            if (it.key() != "colors" && it.key() != "shapes" && it.key() != "icons")
                ctx_.Error("/" + assets_detail::PathKey(it.key()), "unknown member; it is ignored");
        // Colours and shapes come before the icons whatever their order in the file, because the
        // layers look both up by name while they are read.
        if (auto colors = data.find("colors"); colors != data.end() && Expect(*colors, "/colors", true))
            for (auto it = colors->begin(); it != colors->end(); ++it) {
                Color c;
                if (assets_detail::ReadColor(it.value(), c, ctx_,
                                             "/colors/" + assets_detail::PathKey(it.key())))
                    colors_[it.key()] = c;
            }
        if (auto shapes = data.find("shapes"); shapes != data.end() && Expect(*shapes, "/shapes", true))
            shapes_ = &*shapes;
        // Counts the icons registered. A name listed twice counts twice, although the later
        // drawing replaces the earlier one.
        int count = 0;
        if (auto icons = data.find("icons"); icons != data.end() && Expect(*icons, "/icons", false))
            for (size_t i = 0; i < icons->size(); ++i)
                count += ReadIcon((*icons)[i], "/icons/" + std::to_string(i));
        return count;
    }

private:
    bool Expect(const Json& j, const std::string& path, bool object) {
        if (object ? j.is_object() : j.is_array()) return true;
        ctx_.Error(path, std::string("expected ") + (object ? "an object" : "a list") + ", got " +
                             assets_detail::Describe(j) + "; it is ignored");
        return false;
    }

    int ReadIcon(const Json& j, const std::string& path) {
        // The name is checked up front because the lookups further down use operator[] on a const
        // value, which requires the member to exist.
        if (!j.is_object() || !j.contains("name") || !j["name"].is_string()) {
            ctx_.Error(path, "expected {\"name\": ..., \"layers\": [...]}, got " +
                                 assets_detail::Describe(j) + "; the icon is left out");
            return 0;
        }
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "name" && it.key() != "layers")
                ctx_.Error(path + "/" + assets_detail::PathKey(it.key()),
                           "unknown icon member; it is ignored");
        IconDrawing drawing;
        if (auto layers = j.find("layers"); layers != j.end() && Expect(*layers, path + "/layers", false))
            for (size_t i = 0; i < layers->size(); ++i) {
                IconLayer layer;
                if (ReadLayer((*layers)[i], path + "/layers/" + std::to_string(i), layer))
                    drawing.push_back(std::move(layer));
            }
        if (drawing.empty()) {
            ctx_.Error(path, "icon \"" + j["name"].get<std::string>() + "\" has no layer; it is left out");
            return 0;
        }
        // Takes effect at once, so icons read before a faulty one stay registered.
        IconFactory::Register(j["name"].get<std::string>(), std::move(drawing));
        return 1;
    }

    bool ReadLayer(const Json& j, const std::string& path, IconLayer& out) {
        const bool body = j.is_object() && j.contains("body");
        // Comparing the two flags for equality refuses a layer with both "body" and "fill" as well
        // as one with neither.
        if (!j.is_object() || body == j.contains("fill") || !j.contains("color")) {
            ctx_.Error(path, "expected {\"body\" or \"fill\": shape, \"color\": colour}, got " +
                                 assets_detail::Describe(j) + "; the layer is left out");
            return false;
        }
        out.kind = body ? IconLayer::Kind::Body : IconLayer::Kind::Fill;
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string sub = path + "/" + assets_detail::PathKey(it.key());
            // On a fill layer this test fails and "outline" ends in the unknown member report,
            // since Paint uses the outline for bodies alone.
            if (it.key() == "outline" && body) {
                double w = 0;
                if (!assets_detail::ReadNumber(it.value(), w, ctx_, sub)) return false;
                out.outline = static_cast<float>(w);
            } else if (it.key() == "color") {
                if (!ReadColorSpec(it.value(), sub, out.color)) return false;
            } else if (it.key() != "body" && it.key() != "fill") {
                ctx_.Error(sub, "unknown layer member; it is ignored");
            }
        }
        ShapeNode node;
        if (!ReadShape(j[body ? "body" : "fill"], path + (body ? "/body" : "/fill"), node, 0)) return false;
        // The tree is held through a shared pointer to const, so copying the shape function shares
        // the tree instead of cloning all its nodes.
        out.shape = [n = std::make_shared<const ShapeNode>(std::move(node))](Vec2 p) { return Eval(*n, p); };
        return true;
    }

    bool ReadColorSpec(const Json& j, const std::string& path, Color& out) {
        // A string without a leading # is a name from "colors"; other strings go to ReadColor
        // together with the remaining forms.
        if (j.is_string() && !j.get<std::string>().starts_with("#")) {
            const auto it = colors_.find(j.get<std::string>());
            if (it == colors_.end()) {
                ctx_.Error(path, "no colour named " + assets_detail::Describe(j) + "; the layer is left out");
                return false;
            }
            out = it->second;
            return true;
        }
        if (!j.is_object()) return assets_detail::ReadColor(j, out, ctx_, path);
        const bool darker = j.contains("darker");
        // With a size of exactly 2, these tests leave one accepted form: "color" plus either
        // "darker" or "lighter".
        if (!j.contains("color") || darker == j.contains("lighter") || j.size() != 2) {
            ctx_.Error(path, "expected {\"color\": colour, \"darker\" or \"lighter\": share}, got " +
                                 assets_detail::Describe(j) + "; the layer is left out");
            return false;
        }
        Color base;
        double t = 0;
        // The base is read by this same function, so it may be a name or another shaded colour.
        if (!ReadColorSpec(j["color"], path + "/color", base) ||
            !assets_detail::ReadNumber(j[darker ? "darker" : "lighter"], t, ctx_,
                                       path + (darker ? "/darker" : "/lighter")))
            return false;
        out = darker ? Darker(base, static_cast<float>(t)) : Lighter(base, static_cast<float>(t));
        return true;
    }

    // A member of a shape, reported when missing or bad.
    bool Number(const Json& j, const char* key, const std::string& path, float& out, bool required = true) {
        // When an optional member is absent, out keeps the value the caller gave it and the result
        // is true. A member that is present but bad fails even when optional.
        auto it = j.find(key);
        if (it == j.end()) {
            if (required)
                ctx_.Error(path, std::string("the shape needs \"") + key + "\"; the layer is left out");
            return !required;
        }
        double v = 0;
        if (!assets_detail::ReadNumber(*it, v, ctx_, path + "/" + key)) return false;
        out = static_cast<float>(v);
        return true;
    }
    bool Point(const Json& j, const char* key, const std::string& path, Vec2& out) {
        auto it = j.find(key);
        if (it == j.end()) {
            ctx_.Error(path, std::string("the shape needs \"") + key + "\"; the layer is left out");
            return false;
        }
        // Writes two floats starting at x, which relies on x and y lying next to each other in
        // Vec2. Row does the same with three.
        return assets_detail::ReadVector(*it, 2, &out.x, ctx_, path + "/" + key);
    }
    bool Children(const Json& j, const std::string& path, ShapeNode& out, int depth, bool list) {
        auto it = j.find("of");
        // An empty list is refused here because evaluation takes the first child without checking.
        if (it == j.end() || (list ? !it->is_array() || it->empty() : !it->is_object())) {
            ctx_.Error(path, std::string("the shape needs \"of\": ") +
                                 (list ? "a list of shapes" : "a shape") + "; the layer is left out");
            return false;
        }
        const std::string sub = path + "/of";
        if (!list) return ReadShape(*it, sub, out.children.emplace_back(), depth + 1);
        // Each child is filled completely before the next one is added. The reference from
        // emplace_back would not survive the vector growing.
        for (size_t i = 0; i < it->size(); ++i)
            if (!ReadShape((*it)[i], sub + "/" + std::to_string(i), out.children.emplace_back(), depth + 1))
                return false;
        return true;
    }
    bool Row(const Json& j, const char* key, const std::string& path, Vec3& out) {
        auto it = j.find(key);
        if (it == j.end()) return true;  // the identity's row
        return assets_detail::ReadVector(*it, 3, &out.x, ctx_, path + "/" + key);
    }

    bool ReadShape(const Json& j, const std::string& path, ShapeNode& out, int depth) {
        if (!j.is_object() || !j.contains("shape") || !j["shape"].is_string()) {
            ctx_.Error(path, "expected a shape {\"shape\": kind, ...}, got " + assets_detail::Describe(j) +
                                 "; the layer is left out");
            return false;
        }
        // Named shapes are expanded in place, so one that uses itself would recurse without end.
        // Each use goes at least one level deeper and is stopped here at depth 33.
        if (depth > 32) {
            ctx_.Error(path, "shapes nest too deep (a named shape using itself?); the layer is left out");
            return false;
        }
        // Read ahead of the kind, so every kind and every use of a named shape accepts it.
        if (!Number(j, "grow", path, out.grow, false)) return false;
        const std::string kind = j["shape"].get<std::string>();
        if (!ReadKind(kind, j, path, out, depth)) return false;
        return true;
    }

    bool ReadKind(const std::string& kind, const Json& j, const std::string& path, ShapeNode& out,
                  int depth) {
        using K = ShapeNode::Kind;
        // The members each built-in kind accepts. A new kind needs an entry here as well as a
        // branch below, or its name is looked up among the file's shapes.
        static const std::map<std::string, std::vector<std::string>> kMembers = {
            {"circle", {"center", "radius"}},
            {"box", {"center", "half", "round"}},
            {"segment", {"from", "to", "radius"}},
            {"ring", {"center", "radius", "half"}},
            {"arc", {"center", "radius", "toward", "spread", "half"}},
            {"polygon", {"points"}},
            {"star", {"center", "radius", "inner", "points"}},
            {"plane", {"point", "normal"}},
            {"unite", {"of"}},
            {"intersect", {"of"}},
            {"subtract", {"of"}},
            {"repeat", {"count", "around", "of"}},
            {"transform", {"x", "y", "of"}},
            {"hard", {"of"}}};
        const auto members = kMembers.find(kind);
        // Built-in kinds are found first, so a shape in the file called "circle" cannot be reached
        // by that name.
        if (members == kMembers.end()) return ReadNamed(kind, j, path, out, depth);
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "shape" && it.key() != "grow" &&
                std::find(members->second.begin(), members->second.end(), it.key()) == members->second.end())
                ctx_.Error(path + "/" + assets_detail::PathKey(it.key()),
                           "unknown member of a " + kind + "; it is ignored");
        if (kind == "circle") {
            out.kind = K::Circle;
            return Point(j, "center", path, out.center) && Number(j, "radius", path, out.radius);
        }
        if (kind == "box") {
            out.kind = K::Box;
            return Point(j, "center", path, out.center) && Point(j, "half", path, out.other) &&
                   Number(j, "round", path, out.round, false);
        }
        if (kind == "segment") {
            out.kind = K::Segment;
            return Point(j, "from", path, out.center) && Point(j, "to", path, out.other) &&
                   Number(j, "radius", path, out.radius);
        }
        if (kind == "ring") {
            out.kind = K::Ring;
            return Point(j, "center", path, out.center) && Number(j, "radius", path, out.radius) &&
                   Number(j, "half", path, out.half);
        }
        if (kind == "arc") return ReadArc(j, path, out);
        if (kind == "polygon" || kind == "star") return ReadPolygon(kind == "star", j, path, out);
        if (kind == "plane") {
            out.kind = K::Plane;
            return Point(j, "point", path, out.center) && Point(j, "normal", path, out.other);
        }
        if (kind == "unite" || kind == "intersect" || kind == "subtract") {
            out.kind = kind == "unite" ? K::Unite : kind == "intersect" ? K::Intersect : K::Subtract;
            return Children(j, path, out, depth, true);
        }
        if (kind == "repeat") {
            out.kind = K::Repeat;
            float count = 0;
            if (!Number(j, "count", path, count) || !Point(j, "around", path, out.center)) return false;
            out.count = static_cast<int>(count);
            // The round trip through int rejects fractions: 2.5 becomes 2, which differs from 2.5.
            // A count below 1 is refused because EvalRepeat divides by it.
            if (out.count < 1 || static_cast<float>(out.count) != count) {
                ctx_.Error(path + "/count",
                           "expected a whole number of copies, 1 or more; the layer is left out");
                return false;
            }
            return Children(j, path, out, depth, false);
        }
        // Only "transform" and "hard" get this far; the branches above have returned for the other
        // kinds in the table.
        out.kind = kind == "transform" ? K::Transform : K::Hard;
        if (kind == "transform" && (!Row(j, "x", path, out.rowX) || !Row(j, "y", path, out.rowY)))
            return false;
        return Children(j, path, out, depth, false);
    }

    bool ReadArc(const Json& j, const std::string& path, ShapeNode& out) {
        out.kind = ShapeNode::Kind::Arc;
        Vec2 toward{0.0f};
        float spread = 0.0f;
        if (!Point(j, "center", path, out.center) || !Number(j, "radius", path, out.radius) ||
            !Point(j, "toward", path, toward) || !Number(j, "spread", path, spread) ||
            !Number(j, "half", path, out.half))
            return false;
        // Only the direction of "toward" matters, and it is a vector, not a place on the image:
        // (0, -1) points the arc upwards.
        out.mid = std::atan2(toward.y, toward.x);
        // Given in degrees to each side of the middle, so 45 draws a quarter circle.
        out.spread = glm::radians(spread);
        return true;
    }

    bool ReadPolygon(bool star, const Json& j, const std::string& path, ShapeNode& out) {
        out.kind = ShapeNode::Kind::Polygon;
        if (star) {
            Vec2 c{0.0f};
            float r = 0.0f, inner = 0.0f, points = 5.0f;
            if (!Point(j, "center", path, c) || !Number(j, "radius", path, r) ||
                !Number(j, "inner", path, inner) || !Number(j, "points", path, points, false))
                return false;
            if (points < 2.0f || points > 64.0f) {
                ctx_.Error(path + "/points", "expected 2 to 64 points; the layer is left out");
                return false;
            }
            // The corners are worked out once at reading, two per point, so evaluation treats a
            // star as an ordinary polygon of at most 128 corners.
            out.points = StarPoints(c, r, inner, static_cast<int>(points));
            return true;
        }
        auto it = j.find("points");
        if (it == j.end() || !it->is_array() || it->size() < 3) {
            ctx_.Error(path, "a polygon needs \"points\": three or more [x, y]; the layer is left out");
            return false;
        }
        for (size_t i = 0; i < it->size(); ++i)
            if (!assets_detail::ReadVector((*it)[i], 2, &out.points.emplace_back().x, ctx_,
                                           path + "/points/" + std::to_string(i)))
                return false;
        return true;
    }

    // A shape of the file's "shapes", by name; "grow" on the use pushes it out further.
    bool ReadNamed(const std::string& name, const Json& j, const std::string& path, ShapeNode& out,
                   int depth) {
        if (!shapes_ || !shapes_->contains(name)) {
            ctx_.Error(path + "/shape",
                       "no shape kind or named shape \"" + name + "\"; the layer is left out");
            return false;
        }
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "shape" && it.key() != "grow")
                ctx_.Error(path + "/" + assets_detail::PathKey(it.key()),
                           "a named shape takes only \"grow\"; it is ignored");
        // A union with a single child leaves the distance unchanged but gives this use its own
        // grow. A definition that grows by 2, used with a grow of 3, ends up 5 pixels larger.
        out.kind = ShapeNode::Kind::Unite;
        // The path switches to the definition, so errors inside it point to where they have to be
        // corrected.
        return ReadShape((*shapes_)[name], "/shapes/" + assets_detail::PathKey(name),
                         out.children.emplace_back(), depth + 1);
    }

    ParseContext& ctx_;
    std::map<std::string, Color> colors_;
    // Points into the value given to Read, which must outlive the reading; the finished shapes do
    // not refer to it.
    const Json* shapes_ = nullptr;
};

// The neutral placeholder for an unknown name: a grey tile with a question mark.
void DrawPlaceholder(Painter& p) {
    const Vec2 c{64.0f, 64.0f};
    // The tile runs from 18 to 110 on both axes. With the outline of 5 and the shadow 5 lower, the
    // drawing reaches down to 120.
    p.Body([c](Vec2 q) { return Box(q, c, {46, 46}, 14); }, Rgb(0x9AA3AE));
    p.Fill(
        [](Vec2 q) {
            return Unite(Inter(Ring(q, {64, 50}, 18, 7), Unite(-(q.y - 50), q.x - 64)),
                         Unite(Segment(q, {64, 68}, {64, 76}, 7), Circle(q, {64, 96}, 8)));
        },
        Rgb(0xF4F6FA));
}

// Layers are painted in list order, so the first lies at the bottom. A layer without a shape
// function is skipped, as a drawing need not come from the reader.
void Paint(const IconDrawing& drawing, Painter& p) {
    for (const IconLayer& layer : drawing) {
        if (!layer.shape) continue;
        if (layer.kind == IconLayer::Kind::Body)
            p.Body(layer.shape, layer.color, layer.outline);
        else
            p.Fill(layer.shape, layer.color);
    }
}

// Every icon and the panel live on one sheet, so consecutive icons and panels share a texture (one upload,
// and the draw list merges them into one command). Each cell keeps a clear 2-pixel gutter so linear
// filtering never bleeds a neighbour in.
struct Sheet {
    ImagePtr image;
    std::map<std::string, SpritePtr> icons;
    SpritePtr placeholder, panel;
};

// names and drawings hold the same set of names: the vector keeps the order for the sheet, the map
// finds a drawing. Register updates both together.
struct Registry {
    std::vector<std::string> names;  // in sheet order
    std::map<std::string, IconDrawing> drawings;
    std::set<std::string> reported;  // unknown names already logged
    bool painted = false;
    Sheet sheet;
};

// Built on first use, so it is ready even when something registers an icon during static
// initialisation.
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

constexpr int kGutter = 2;
// The gutter is on both sides of a cell, so two neighbouring icons have 4 clear pixels between
// them.
constexpr int kCell = IconFactory::kSize + 2 * kGutter;
constexpr int kColumns = 8;

SpritePtr Place(Sheet& sheet, int slot, const Image& art, const std::string& name, Vec4 border = Vec4{0.0f}) {
    // Slots run along the rows: slot 9 is the second column of the second row, and its art starts
    // one cell plus the gutter from the left and the top.
    const int x0 = (slot % kColumns) * kCell + kGutter, y0 = (slot / kColumns) * kCell + kGutter;
    // Copies row by row because the art and the sheet differ in width. The art must not be larger
    // than kSize, or it would run into the next cell.
    for (int y = 0; y < art.height; ++y)
        std::copy_n(art.rgba.begin() + static_cast<long>(y) * art.width * 4, art.width * 4,
                    sheet.image->rgba.begin() + (static_cast<long>(y0 + y) * sheet.image->width + x0) * 4);
    // The sprite refers to the sheet's image and names its own rectangle there, so sprites keep
    // that image alive.
    auto sp = std::make_shared<Sprite>();
    sp->name = name;
    sp->image = sheet.image;
    sp->x = x0;
    sp->y = y0;
    sp->width = art.width;
    sp->height = art.height;
    sp->border = border;
    return sp;
}

Sheet PaintSheet(const Registry& r) {
    Sheet s;
    const int slots = static_cast<int>(r.names.size()) + 2;  // the icons, the placeholder, the panel
    // Rounds up to full rows: 14 icons make 16 slots and 2 rows, 15 icons make 17 slots and 3
    // rows.
    const int rows = (slots + kColumns - 1) / kColumns;
    s.image = std::make_shared<Image>(kColumns * kCell, rows * kCell, Color::Clear());
    s.image->name = "ui:icons";
    int slot = 0;
    for (const std::string& n : r.names) {
        Painter p(IconFactory::kSize);
        Paint(r.drawings.at(n), p);
        s.icons.emplace(n, Place(s, slot++, *p.image(), n));
    }
    Painter unknown(IconFactory::kSize);
    DrawPlaceholder(unknown);
    s.placeholder = Place(s, slot++, *unknown.image(), "placeholder");
    Painter panel(64);
    // The box spans 2 to 62 and its rounding ends 18 pixels in, inside the 24-pixel border set
    // below, so the edges between the borders are straight.
    panel.Fill([](Vec2 q) { return Box(q, {32, 32}, {30, 30}, 16); }, Color::White());
    s.panel = Place(s, slot++, *panel.image(), "rounded_panel", Vec4{24, 24, 24, 24});
    // Comes after the last Place, once all the pixels are written.
    s.image->MarkChanged();
    return s;
}

// The sheet of the registered drawings, painted again when they changed.
Sheet& TheSheet() {
    Registry& r = TheRegistry();
    // Painting waits until a sprite is asked for, so registering many icons in a row costs one
    // repaint. A repaint makes a new image and new sprites; those handed out before keep the old
    // image and do not change.
    if (!r.painted) {
        r.sheet = PaintSheet(r);
        r.painted = true;
    }
    return r.sheet;
}

}  // namespace

void IconFactory::Register(const std::string& name, IconDrawing drawing) {
    Registry& r = TheRegistry();
    // Checked before the assignment below creates the entry. A name registered again keeps its
    // place in the order and is not listed twice.
    if (!r.drawings.count(name)) r.names.push_back(name);
    r.drawings[name] = std::move(drawing);
    r.reported.erase(name);
    // Marks the sheet as stale; the next request for a sprite paints it anew.
    r.painted = false;
}

// Adds to the icons already registered and returns how many were registered from this data.
int IconFactory::Load(const Json& data, ParseContext& ctx) {
    return IconReader(ctx).Read(data);
}

int IconFactory::LoadFile(const std::string& path, const TypeRegistry& types) {
    Json data;
    if (!assets_detail::ReadJsonFile(path, data, "Icons", "no icon is registered from it")) return 0;
    ParseContext ctx(path, types);
    return Load(data, ctx);
}

void IconFactory::Clear() {
    // Resets the drawings, the painted sheet and the record of logged names together. Sprites held
    // elsewhere keep their image through their shared pointer.
    TheRegistry() = Registry{};
}

const std::vector<std::string>& IconFactory::Names() {
    // A reference to the live list, which Register and Clear change.
    return TheRegistry().names;
}

SpritePtr IconFactory::Get(const std::string& name) {
    Sheet& sheet = TheSheet();
    if (auto it = sheet.icons.find(name); it != sheet.icons.end()) return it->second;
    // insert succeeds just the first time a name is missed, so drawing the same unknown icon every
    // frame logs one warning.
    if (TheRegistry().reported.insert(name).second)
        log::Warning("No UI icon named '{}'; showing a placeholder instead.", name);
    return sheet.placeholder;
}

SpritePtr IconFactory::RoundedPanel() {
    return TheSheet().panel;
}

}  // namespace eng
