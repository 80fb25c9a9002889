#include "engine/ui/IconFactory.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "engine/core/Log.h"

namespace eng {

namespace {

using Sdf = std::function<float(Vec2)>;

// --- distance functions (pixels, y down) -------------------------------------------------------------------
float Circle(Vec2 p, Vec2 c, float r) {
    return glm::length(p - c) - r;
}
float Box(Vec2 p, Vec2 c, Vec2 half, float round) {
    const Vec2 q = glm::abs(p - c) - half + Vec2{round};
    return glm::length(glm::max(q, Vec2{0.0f})) + std::min(std::max(q.x, q.y), 0.0f) - round;
}
float Segment(Vec2 p, Vec2 a, Vec2 b, float r) {
    const Vec2 pa = p - a, ba = b - a;
    const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - r;
}
float Polygon(Vec2 p, const std::vector<Vec2>& v) {
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1.0f;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const Vec2 e = v[j] - v[i], w = p - v[i];
        const Vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
        d = std::min(d, glm::dot(b, b));
        const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}
float Ring(Vec2 p, Vec2 c, float r, float half) {
    return std::abs(glm::length(p - c) - r) - half;
}
// A stroke of half-width `half` along the circle (c, r), over the angles mid ± spread (radians, y down), with
// round ends.
float Arc(Vec2 p, Vec2 c, float r, float mid, float spread, float half) {
    const Vec2 d = p - c;
    float a = std::atan2(d.y, d.x) - mid;
    a = std::remainder(a, 2.0f * glm::pi<float>());
    if (std::abs(a) <= spread) return std::abs(glm::length(d) - r) - half;
    const Vec2 e0 = c + r * Vec2{std::cos(mid - spread), std::sin(mid - spread)};
    const Vec2 e1 = c + r * Vec2{std::cos(mid + spread), std::sin(mid + spread)};
    return std::min(glm::length(p - e0), glm::length(p - e1)) - half;
}
float Unite(float a, float b) {
    return std::min(a, b);
}
float Cut(float a, float b) {
    return std::max(a, -b);
}
float Inter(float a, float b) {
    return std::max(a, b);
}
std::vector<Vec2> StarPoints(Vec2 c, float r, float inner, int points = 5) {
    std::vector<Vec2> v;
    for (int i = 0; i < points * 2; ++i) {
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

class Painter {
  public:
    explicit Painter(int size) : img_(std::make_shared<Image>(size, size, Color::Clear())) {}

    // Fills where d(p) < grow, anti-aliased over one pixel, blending over what is there.
    void Fill(const Sdf& d, const Color& c, float grow = 0.0f, Vec2 offset = Vec2{0.0f}) {
        for (int y = 0; y < img_->height; ++y)
            for (int x = 0; x < img_->width; ++x) {
                const Vec2 p{static_cast<float>(x) + 0.5f - offset.x,
                             static_cast<float>(y) + 0.5f - offset.y};
                const float cov = std::clamp(0.5f - (d(p) - grow), 0.0f, 1.0f);
                if (cov <= 0.0f) continue;
                Blend(x, y, c, cov);
            }
    }
    // The house style: shadow, outline, body, sheen on the upper part.
    void Body(const Sdf& d, const Color& c, float outline = 5.0f) {
        Fill(d, Rgb(0x000000, 0.28f), outline, {0.0f, 5.0f});
        Fill(d, Darker(c, 0.62f), outline);
        Fill(d, c);
        const float top = Top(d);
        Fill([&](Vec2 p) { return Inter(d(p) + 5.0f, p.y - top); }, Lighter(c, 0.38f));
    }
    ImagePtr image() { return img_; }

  private:
    // The y a little above the shape's middle, for the sheen.
    float Top(const Sdf& d) const {
        float y0 = 1e9f, y1 = -1e9f;
        for (int y = 0; y < img_->height; y += 2)
            for (int x = 0; x < img_->width; x += 2)
                if (d({static_cast<float>(x), static_cast<float>(y)}) < 0) {
                    y0 = std::min(y0, static_cast<float>(y));
                    y1 = std::max(y1, static_cast<float>(y));
                }
        return y0 + (y1 - y0) * 0.42f;
    }
    void Blend(int x, int y, const Color& c, float cov) {
        const size_t i =
            (static_cast<size_t>(y) * static_cast<size_t>(img_->width) + static_cast<size_t>(x)) * 4;
        uint8_t* px = &img_->rgba[i];
        const float sa = c.a * cov, da = px[3] / 255.0f;
        const float oa = sa + da * (1.0f - sa);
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

const Vec2 C{64.0f, 64.0f};
const Color kGold = Rgb(0xFFC21A), kWhite = Rgb(0xF4F6FA), kGreen = Rgb(0x4CD35A), kRed = Rgb(0xF0443A);

void Speaker(Painter& p) {
    const std::vector<Vec2> cone{{18, 50}, {38, 50}, {62, 28}, {62, 100}, {38, 78}, {18, 78}};
    p.Body([=](Vec2 q) { return Polygon(q, cone) - 3.0f; }, kWhite);
}

// A rounded speech bubble with its tail pointing down at the speaker, the text area about y 26..74.
float Bubble(Vec2 q) {
    const std::vector<Vec2> tail{{46, 76}, {74, 76}, {50, 114}};
    return Unite(Box(q, {64, 50}, {58, 34}, 20), Polygon(q, tail) - 2.0f);
}

void Draw(const std::string& n, Painter& p) {
    if (n == "coin") {
        p.Body([](Vec2 q) { return Circle(q, C, 50); }, kGold);
        p.Fill([](Vec2 q) { return Ring(q, C, 37, 3); }, Darker(kGold, 0.3f));
        const auto star = StarPoints(C + Vec2{0, 2}, 22, 0.48f);
        p.Fill([&](Vec2 q) { return Polygon(q, star) - 1.5f; }, Darker(kGold, 0.25f));
        p.Fill([](Vec2 q) { return Segment(q, {38, 40}, {46, 32}, 4); }, Rgb(0xFFFFFF, 0.8f));
    } else if (n == "gem") {
        const std::vector<Vec2> g{{34, 22}, {94, 22}, {116, 50}, {64, 110}, {12, 50}};
        const Color c = Rgb(0x33D6FF);
        p.Body([&](Vec2 q) { return Polygon(q, g); }, c);
        const std::vector<Vec2> mid{{40, 50}, {88, 50}, {64, 104}};
        p.Fill([&](Vec2 q) { return Polygon(q, mid); }, Darker(c, 0.15f));
        const std::vector<Vec2> top{{34, 22}, {94, 22}, {88, 50}, {40, 50}};
        p.Fill([&](Vec2 q) { return Polygon(q, top) + 1.0f; }, Lighter(c, 0.5f));
    } else if (n == "key") {
        const auto shape = [](Vec2 q) {
            float d = Ring(q, {40, 42}, 18, 9);
            d = Unite(d, Segment(q, {54, 56}, {104, 106}, 8));
            d = Unite(d, Segment(q, {86, 88}, {100, 74}, 7));
            d = Unite(d, Segment(q, {98, 100}, {110, 88}, 7));
            return d;
        };
        p.Body(shape, kGold);
    } else if (n == "gear") {
        const auto shape = [](Vec2 q) {
            const Vec2 d = q - C;
            float best = Circle(q, C, 36);
            for (int i = 0; i < 8; ++i) {
                const float a = glm::radians(45.0f * static_cast<float>(i));
                const Vec2 r{std::cos(a) * d.x + std::sin(a) * d.y, -std::sin(a) * d.x + std::cos(a) * d.y};
                best = Unite(best, Box(r + C, C + Vec2{0, -40}, {10, 12}, 3));
            }
            return Cut(best, Circle(q, C, 15));
        };
        p.Body(shape, Rgb(0xB8C2CE));
    } else if (n == "lock") {
        p.Body([](Vec2 q) { return Inter(Ring(q, {64, 50}, 24, 8), q.y - 62); }, Rgb(0xB8C2CE));
        p.Body([](Vec2 q) { return Box(q, {64, 84}, {40, 30}, 10); }, kGold);
        p.Fill(
            [](Vec2 q) {
                return Unite(Circle(q, {64, 78}, 8), Segment(q, {64, 80}, {64, 96}, 4));
            },
            Darker(kGold, 0.65f));
    } else if (n == "video") {
        const Color c = Rgb(0x8B5CF6);
        p.Body(
            [](Vec2 q) {
                const std::vector<Vec2> lens{{84, 56}, {118, 38}, {118, 90}, {84, 72}};
                return Unite(Box(q, {52, 64}, {40, 30}, 10), Polygon(q, lens) - 2.0f);
            },
            c);
        const std::vector<Vec2> tri{{42, 48}, {68, 64}, {42, 80}};
        p.Fill([&](Vec2 q) { return Polygon(q, tri) - 2.0f; }, kWhite);
    } else if (n == "play") {
        const std::vector<Vec2> tri{{38, 24}, {104, 64}, {38, 104}};
        p.Body([&](Vec2 q) { return Polygon(q, tri) - 6.0f; }, kGreen);
    } else if (n == "pause") {
        p.Body(
            [](Vec2 q) {
                return Unite(Box(q, {44, 64}, {13, 40}, 6), Box(q, {84, 64}, {13, 40}, 6));
            },
            kWhite);
    } else if (n == "home") {
        const std::vector<Vec2> roof{{64, 14}, {116, 60}, {12, 60}};
        p.Body([&](Vec2 q) { return Unite(Polygon(q, roof) - 3.0f, Box(q, {64, 82}, {36, 30}, 4)); }, kWhite);
        p.Fill([](Vec2 q) { return Box(q, {64, 94}, {11, 18}, 4); }, Rgb(0x4A90E2));
    } else if (n == "arrow_right" || n == "arrow_left" || n == "arrow_up") {
        const std::vector<Vec2> a{{20, 50}, {64, 50}, {64, 22}, {110, 64}, {64, 106}, {64, 78}, {20, 78}};
        const std::string dir = n;
        p.Body(
            [&](Vec2 q) {
                Vec2 r = q;
                if (dir == "arrow_left") r = {128.0f - q.x, q.y};
                if (dir == "arrow_up") r = {128.0f - q.y, q.x};
                return Polygon(r, a) - 3.0f;
            },
            kWhite);
    } else if (n == "star") {
        const auto s = StarPoints(C + Vec2{0, 6}, 58, 0.5f);
        p.Body([&](Vec2 q) { return Polygon(q, s) - 4.0f; }, Rgb(0xFFD23A));
    } else if (n == "check") {
        p.Body(
            [](Vec2 q) {
                return Unite(Segment(q, {22, 66}, {50, 94}, 11), Segment(q, {50, 94}, {106, 34}, 11));
            },
            kGreen);
    } else if (n == "cross") {
        p.Body(
            [](Vec2 q) {
                return Unite(Segment(q, {30, 30}, {98, 98}, 12), Segment(q, {98, 30}, {30, 98}, 12));
            },
            kRed);
    } else if (n == "chest") {
        const Color wood = Rgb(0xB86B2E);
        p.Body(
            [](Vec2 q) {
                return Unite(Box(q, {64, 84}, {50, 28}, 6), Box(q, {64, 44}, {50, 18}, 14));
            },
            wood);
        p.Fill([](Vec2 q) { return Box(q, {64, 60}, {50, 4}, 1); }, Darker(wood, 0.5f));
        p.Fill(
            [](Vec2 q) {
                return Unite(Box(q, {24, 70}, {5, 40}, 2), Box(q, {104, 70}, {5, 40}, 2));
            },
            kGold);
        p.Fill([](Vec2 q) { return Box(q, {64, 64}, {11, 13}, 3); }, kGold, 3.0f);
        p.Fill([](Vec2 q) { return Circle(q, {64, 64}, 4); }, Darker(kGold, 0.7f));
    } else if (n == "hand") {
        const Color skin = Rgb(0xFFD0A6);
        p.Body(
            [](Vec2 q) {
                float d = Segment(q, {50, 18}, {50, 62}, 10);     // pointing finger
                d = Unite(d, Box(q, {66, 86}, {30, 28}, 14));     // palm and folded fingers
                d = Unite(d, Segment(q, {30, 76}, {40, 96}, 9));  // thumb
                return d;
            },
            skin);
        p.Fill(
            [](Vec2 q) {
                return Unite(Segment(q, {70, 62}, {70, 72}, 2), Segment(q, {86, 64}, {86, 74}, 2));
            },
            Darker(skin, 0.35f));
    } else if (n == "heart") {
        p.Body(
            [](Vec2 q) {
                const std::vector<Vec2> tip{{22, 58}, {106, 58}, {64, 108}};
                return Unite(Unite(Circle(q, {44, 46}, 26), Circle(q, {84, 46}, 26)), Polygon(q, tip) - 6.0f);
            },
            kRed);
    } else if (n == "sound_on") {
        Speaker(p);
        p.Body(
            [](Vec2 q) {
                const float side = 72 - q.x;
                return Unite(Inter(Ring(q, {56, 64}, 26, 5), side), Inter(Ring(q, {56, 64}, 46, 5), side));
            },
            kWhite, 4.0f);
    } else if (n == "sound_off") {
        Speaker(p);
        p.Body(
            [](Vec2 q) {
                return Unite(Segment(q, {78, 48}, {110, 80}, 6), Segment(q, {110, 48}, {78, 80}, 6));
            },
            kRed, 4.0f);
    } else if (n == "music") {
        const Color c = Rgb(0x4A90E2);
        p.Body(
            [](Vec2 q) {
                float d = Circle(q, {40, 96}, 16);
                d = Unite(d, Circle(q, {92, 84}, 16));
                d = Unite(d, Box(q, {53, 58}, {4, 38}, 2));
                d = Unite(d, Box(q, {105, 46}, {4, 38}, 2));
                const std::vector<Vec2> beam{{49, 20}, {109, 8}, {109, 28}, {49, 40}};
                return Unite(d, Polygon(q, beam));
            },
            c);
    } else if (n == "vibration") {
        const Color c = Rgb(0x4A90E2);
        p.Body([](Vec2 q) { return Box(q, C, {24, 44}, 8); }, c);
        p.Fill([](Vec2 q) { return Box(q, C, {16, 32}, 3); }, Lighter(c, 0.7f));
        p.Body(
            [](Vec2 q) {
                float d = 1e9f;
                for (float s : {-1.0f, 1.0f}) {
                    d = Unite(d, Segment(q, {64 + s * 34, 44}, {64 + s * 40, 54}, 3.5f));
                    d = Unite(d, Segment(q, {64 + s * 40, 54}, {64 + s * 34, 64}, 3.5f));
                    d = Unite(d, Segment(q, {64 + s * 34, 64}, {64 + s * 40, 74}, 3.5f));
                    d = Unite(d, Segment(q, {64 + s * 40, 74}, {64 + s * 34, 84}, 3.5f));
                }
                return d;
            },
            kWhite, 3.0f);
    } else if (n == "crown") {
        const std::vector<Vec2> cr{{16, 40}, {42, 66}, {64, 28}, {86, 66}, {112, 40}, {102, 100}, {26, 100}};
        p.Body(
            [&](Vec2 q) {
                float d = Polygon(q, cr) - 3.0f;
                d = Unite(d, Circle(q, {16, 36}, 9));
                d = Unite(d, Circle(q, {64, 24}, 9));
                return Unite(d, Circle(q, {112, 36}, 9));
            },
            kGold);
        p.Fill([](Vec2 q) { return Circle(q, {64, 84}, 8); }, kRed);
        p.Fill([](Vec2 q) { return Unite(Circle(q, {38, 86}, 6), Circle(q, {90, 86}, 6)); }, Rgb(0x33D6FF));
    } else if (n == "surprise") {
        // A speech bubble crying out "!?".
        p.Body(Bubble, Rgb(0xFFD23A));
        p.Fill(
            [](Vec2 q) {
                float d = Unite(Segment(q, {46, 30}, {46, 56}, 8), Circle(q, {46, 72}, 7));
                d = Unite(d, Inter(Ring(q, {78, 40}, 12, 6), Unite(q.y - 40, 78 - q.x)));  // the hook
                d = Unite(d, Segment(q, {78, 52}, {78, 58}, 6));
                return Unite(d, Circle(q, {78, 72}, 7));
            },
            Rgb(0x2B2F3A));
    } else if (n == "help") {
        // A speech bubble calling "HELP".
        p.Body(Bubble, kWhite);
        p.Fill(
            [](Vec2 q) {
                constexpr float r = 4.0f, top = 34.0f, mid = 50.0f, bottom = 66.0f;
                float d = Segment(q, {16, top}, {16, bottom}, r);  // H
                d = Unite(d, Segment(q, {31, top}, {31, bottom}, r));
                d = Unite(d, Segment(q, {16, mid}, {31, mid}, r));
                d = Unite(d, Segment(q, {42, top}, {42, bottom}, r));  // E
                d = Unite(d, Segment(q, {42, top}, {54, top}, r));
                d = Unite(d, Segment(q, {42, mid}, {52, mid}, r));
                d = Unite(d, Segment(q, {42, bottom}, {54, bottom}, r));
                d = Unite(d, Segment(q, {65, top}, {65, bottom}, r));  // L
                d = Unite(d, Segment(q, {65, bottom}, {77, bottom}, r));
                d = Unite(d, Segment(q, {88, top}, {88, bottom}, r));  // P
                d = Unite(d, Segment(q, {88, top}, {97, top}, r));
                d = Unite(d, Segment(q, {88, mid + 2}, {97, mid + 2}, r));
                return Unite(d, Inter(Ring(q, {97, 43}, 9, r), 97 - q.x));
            },
            kRed);
    } else if (n == "anger") {
        // The comic sign of a temper: four bent strokes round a point, bulging towards it like throbbing veins.
        p.Body(
            [](Vec2 q) {
                float d = 1e9f;
                for (const Vec2 s : {Vec2{-1, -1}, Vec2{1, -1}, Vec2{1, 1}, Vec2{-1, 1}}) {
                    const Vec2 corner = C + s * 44.0f;
                    d = Unite(d, Arc(q, corner, 34, std::atan2(-s.y, -s.x), glm::radians(27.0f), 7));
                }
                return d;
            },
            kRed, 4.0f);
    } else if (n == "bag") {
        // A shopping bag: the body, its handle above it and a clasp.
        const Color c = Rgb(0xFF8A3D);
        p.Body(
            [](Vec2 q) {
                const std::vector<Vec2> body{{24, 46}, {104, 46}, {112, 112}, {16, 112}};
                return Polygon(q, body) - 4.0f;
            },
            c);
        p.Body(
            [](Vec2 q) {
                return Inter(Ring(q, {64, 46}, 22, 6), q.y - 46);
            },
            Darker(c, 0.35f), 4.0f);
        p.Fill([](Vec2 q) { return Box(q, {64, 78}, {12, 9}, 4); }, kWhite);
    } else if (n == "restart") {
        // A circular arrow: three quarters of a ring with its head, turning clockwise.
        p.Body(
            [](Vec2 q) {
                const Vec2 d = q - C;
                const bool gap = d.x > 0.0f && d.y < 0.0f && -d.y > d.x * 0.2f;  // the upper right quarter
                const float ring = gap ? 1e9f : Ring(q, C, 38, 9);
                const std::vector<Vec2> head{{64, 4}, {98, 26}, {64, 48}};
                return Unite(ring, Polygon(q, head) - 3.0f);
            },
            kWhite);
    } else {
        // Placeholder for an unknown name: a grey tile with a question mark.
        p.Body([](Vec2 q) { return Box(q, C, {46, 46}, 14); }, Rgb(0x9AA3AE));
        p.Fill(
            [](Vec2 q) {
                return Unite(Inter(Ring(q, {64, 50}, 18, 7), Unite(-(q.y - 50), q.x - 64)),
                             Unite(Segment(q, {64, 68}, {64, 76}, 7), Circle(q, {64, 96}, 8)));
            },
            kWhite);
    }
}

}  // namespace

const std::vector<std::string>& IconFactory::Names() {
    static const std::vector<std::string> names{
        "coin", "gem",        "key",         "gear",      "lock",  "video",     "play",  "pause",
        "home", "arrow_left", "arrow_right", "arrow_up",  "star",  "check",     "cross", "chest",
        "hand", "heart",      "sound_on",    "sound_off", "music", "vibration", "crown",
        "surprise", "help", "anger", "bag", "restart"};
    return names;
}

namespace {

// Every icon and the panel live on one sheet, so consecutive icons and panels share a texture (one upload,
// and the draw list merges them into one command). Each cell keeps a clear 2-pixel gutter so linear
// filtering never bleeds a neighbour in.
struct Sheet {
    ImagePtr image;
    std::map<std::string, SpritePtr> icons;
    SpritePtr placeholder, panel;
};

constexpr int kGutter = 2;
constexpr int kCell = IconFactory::kSize + 2 * kGutter;
constexpr int kColumns = 8;

SpritePtr Place(Sheet& sheet, int slot, const Image& art, const std::string& name, Vec4 border = Vec4{0.0f}) {
    const int x0 = (slot % kColumns) * kCell + kGutter, y0 = (slot / kColumns) * kCell + kGutter;
    for (int y = 0; y < art.height; ++y)
        std::copy_n(art.rgba.begin() + static_cast<long>(y) * art.width * 4, art.width * 4,
                    sheet.image->rgba.begin() + (static_cast<long>(y0 + y) * sheet.image->width + x0) * 4);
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

Sheet& TheSheet() {
    static Sheet sheet = [] {
        Sheet s;
        const auto& names = IconFactory::Names();
        const int slots = static_cast<int>(names.size()) + 2;  // the icons, the placeholder, the panel
        const int rows = (slots + kColumns - 1) / kColumns;
        s.image = std::make_shared<Image>(kColumns * kCell, rows * kCell, Color::Clear());
        s.image->name = "ui:icons";
        int slot = 0;
        for (const std::string& n : names) {
            Painter p(IconFactory::kSize);
            Draw(n, p);
            s.icons.emplace(n, Place(s, slot++, *p.image(), n));
        }
        Painter unknown(IconFactory::kSize);
        Draw("?", unknown);
        s.placeholder = Place(s, slot++, *unknown.image(), "placeholder");
        Painter panel(64);
        panel.Fill([](Vec2 q) { return Box(q, {32, 32}, {30, 30}, 16); }, Color::White());
        s.panel = Place(s, slot++, *panel.image(), "rounded_panel", Vec4{24, 24, 24, 24});
        s.image->MarkChanged();
        return s;
    }();
    return sheet;
}

}  // namespace

SpritePtr IconFactory::Get(const std::string& name) {
    Sheet& sheet = TheSheet();
    if (auto it = sheet.icons.find(name); it != sheet.icons.end()) return it->second;
    static std::set<std::string> reported;
    if (reported.insert(name).second)
        log::Warning("No UI icon named '{}'; showing a placeholder instead.", name);
    return sheet.placeholder;
}

SpritePtr IconFactory::RoundedPanel() {
    return TheSheet().panel;
}

}  // namespace eng
