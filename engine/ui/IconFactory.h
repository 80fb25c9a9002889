#pragma once
// Interface icons painted by code into sprites of one shared sheet, from drawings a game registers at start
// (in code, or as data read with the engine's value readers).
//
// A drawing is a list of layers painted in order, anti-aliased, into a 128×128 cell (pixels, y down). Each
// layer is a shape given by its signed distance (negative inside) and a colour:
//   body  the chunky style: a soft drop shadow, a dark outline (`outline` pixels wide), the coloured
//         shape and a light sheen on its upper part;
//   fill  the shape in its colour (details on a body).
// Every icon and the rounded panel live on one sheet image, painted on first use and again after the
// drawings change, so icons and panels batch into one draw command; each cell keeps a clear gutter. An
// unknown name logs once and gets a neutral placeholder (a grey tile with a question mark). Main thread only.
//
// The data form (LoadFile / Load):
//   {"colors": {"sky": "#4080FF", ...},                      named colours for the layers below
//    "shapes": {"blob": SHAPE, ...},                          named shapes, used as {"shape": "blob"}
//    "icons": [{"name": "badge", "layers": [LAYER, ...]}, ...]} in sheet order
//   LAYER  {"body": SHAPE, "color": COLOR, "outline": 5} or {"fill": SHAPE, "color": COLOR}
//   COLOR  a colour name, "#RRGGBB(AA)", [r, g, b(, a)], or {"color": COLOR, "darker": t} / "lighter": t
//          (mixed that far towards black or white)
//   SHAPE  {"shape": KIND, members..., "grow": g (optional: pushes the outline out by g pixels, in if < 0)}:
//     circle     center, radius
//     box        center, half (half extents), round (corner radius, default 0)
//     segment    from, to, radius (a stroke with round ends)
//     ring       center, radius, half (half the stroke width)
//     arc        center, radius, toward (the direction of the arc's middle), spread (degrees either side),
//                half — a ring stroke over that span with round ends
//     polygon    points [[x, y], ...]
//     star       center, radius, inner (the inner corners' radius as a share of radius), points (default 5)
//     plane      point, normal: the half plane on the side the normal points away from
//     unite      of [SHAPE, ...]        intersect  of [SHAPE, ...]
//     subtract   of [SHAPE, SHAPE...]   the first shape with the others cut out
//     repeat     count, around, of SHAPE: `count` copies turned about `around` in equal steps, united
//     transform  x [a, b, c], y [d, e, f], of SHAPE: the shape seen at (a·x + b·y + c, d·x + e·y + f), for
//                mirrored and turned copies
//     hard       of SHAPE: the same region with no anti-aliased edge (to cut a gap out of a shape cleanly)
// A bad value is reported naming the file and the JSON path; the layer (or the icon, when none is left) is
// left out.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/ui/Sprite.h"

namespace eng {

class ParseContext;
class TypeRegistry;

// A signed distance in pixels of the icon cell (y down), negative inside.
using IconShape = std::function<float(Vec2)>;

struct IconLayer {
    enum class Kind { Body, Fill };
    Kind kind = Kind::Fill;
    IconShape shape;
    Color color = Color::White();
    float outline = 5.0f;  // a body's outline width
};

using IconDrawing = std::vector<IconLayer>;

class IconFactory {
public:
    static constexpr int kSize = 128;

    // ---- registering ----
    // Adds the icon (the next cell of the sheet) or replaces the drawing of one of that name (same cell).
    static void Register(const std::string& name, IconDrawing drawing);
    // Registers the icons of a data file (the form above). Returns how many it registered; a missing or
    // broken file is one log line and registers nothing.
    static int LoadFile(const std::string& path, const TypeRegistry& types);
    static int Load(const nlohmann::json& data, ParseContext& ctx);
    // Forgets every icon (tests start from an empty registry).
    static void Clear();

    // ---- using ----
    static SpritePtr Get(const std::string& name);
    // The registered icons, in sheet order.
    static const std::vector<std::string>& Names();
    // A rounded panel sprite with a 9-slice border (buttons, popups), in white for tinting.
    static SpritePtr RoundedPanel();
};

}  // namespace eng
