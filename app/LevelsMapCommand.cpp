/*
 * Turns level assets into annotated PNG maps, one per level. RunLevelsMap sets up a headless
 * engine with a temporary store, collects the level keys and calls MapOne for each. MapOne
 * instantiates the level, measures it with LevelBounds, lets RenderTopDown draw it, copies the
 * result into a larger picture and paints on that through Overlay. MapView is the shared state:
 * RenderTopDown fills it, MapOne then sets its left offset, and the Draw functions use it to turn
 * world positions into pixels, so they can run only after both. MapOne finally destroys what it
 * added to the world, which the next level reuses.
 */
#include "app/LevelsMapCommand.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "app/GameEngine.h"
#include "characters/Enemy.h"
#include "characters/Hostage.h"
#include "characters/MovementBehaviour.h"
#include "core/User.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderComponent.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Font.h"
#include "levels/ColliderEvent.h"
#include "levels/DeadTrigger.h"
#include "levels/Finish.h"
#include "levels/Key.h"
#include "levels/OnTriggerHandler.h"
#include "levels/PuzzleArea.h"
#include "levels/Stage.h"
#include "levels/StageManager.h"
#include "levels/StagePackList.h"
#include "levels/Waypoint.h"
#include "levels/WaypointsManager.h"
#include "traps/Explosive.h"
#include "traps/Glass.h"
#include "traps/KillOnInteract.h"
#include "traps/TrapHitActivator.h"

namespace app {

namespace {

using eng::Color;
using eng::Vec2;
using eng::Vec3;

// The shorter side follows the level's proportions but gets at least 240 pixels: a level of 40 by
// 20 metres gives 1100 by 550.
constexpr int kLongSide = 1100;     // pixels along the level's longer side
constexpr int kLegendHeight = 100;  // the strip below the picture
constexpr int kMinWidth = 780;      // the legend's room
constexpr float kMargin = 1.5f;     // metres around the level's bounds

const Color kRoute{1.0f, 1.0f, 1.0f, 1.0f};
const Color kEntry{0.25f, 0.95f, 0.35f, 1.0f};
const Color kCamera{0.95f, 0.30f, 0.95f, 1.0f};
const Color kEnemy{0.90f, 0.15f, 0.12f, 1.0f};
const Color kWalk{0.55f, 0.05f, 0.05f, 1.0f};
const Color kHostage{0.20f, 0.45f, 1.0f, 1.0f};
const Color kActivator{1.0f, 0.90f, 0.10f, 1.0f};
const Color kLethal{1.0f, 0.55f, 0.05f, 1.0f};
const Color kGlass{0.35f, 0.95f, 1.0f, 1.0f};
const Color kKey{0.95f, 0.75f, 0.15f, 1.0f};
const Color kFinish{0.55f, 1.0f, 0.20f, 1.0f};
const Color kDead{0.0f, 0.0f, 0.0f, 1.0f};

// Painting on the rendered picture: blended discs, lines, outlines and text, in pixels (y down).
class Overlay {
public:
    explicit Overlay(eng::Image& image) : img_(image) {}

    void Blend(int x, int y, const Color& c, float a) {
        // Pixels outside the picture are dropped here, so the shapes and texts below need no
        // clipping of their own and may lie partly or wholly off the picture.
        if (x < 0 || y < 0 || x >= img_.width || y >= img_.height || a <= 0.0f) return;
        uint8_t* p = &img_.rgba[(static_cast<size_t>(y) * img_.width + x) * 4];
        // The coverage `a` is multiplied by the colour's own alpha. White at half coverage over a
        // channel value of 100 gives 100 * 0.5 + 255 * 0.5 = 177.5, stored as 178.
        const float k = std::min(1.0f, a * c.a);
        const float src[3] = {c.r, c.g, c.b};
        for (int i = 0; i < 3; ++i)
            p[i] = static_cast<uint8_t>(
                std::lround(p[i] * (1.0f - k) + std::clamp(src[i], 0.0f, 1.0f) * 255.0f * k));
        p[3] = 255;
    }
    void Disc(Vec2 c, float r, const Color& col) {
        for (int y = static_cast<int>(c.y - r - 1); y <= static_cast<int>(c.y + r + 1); ++y)
            for (int x = static_cast<int>(c.x - r - 1); x <= static_cast<int>(c.x + r + 1); ++x) {
                // Distance is measured from the pixel's centre, and coverage falls from 1 to 0
                // over one pixel across the edge. With r = 6, a pixel at distance 5.5 is full, at
                // 6 half covered and at 6.5 untouched; this is why the loops reach one pixel
                // beyond the radius.
                const float d = glm::length(Vec2(x + 0.5f, y + 0.5f) - c);
                Blend(x, y, col, std::clamp(r - d + 0.5f, 0.0f, 1.0f));
            }
    }
    void Ring(Vec2 c, float r, float width, const Color& col) {
        for (int y = static_cast<int>(c.y - r - width); y <= static_cast<int>(c.y + r + width); ++y)
            for (int x = static_cast<int>(c.x - r - width); x <= static_cast<int>(c.x + r + width); ++x) {
                // The stroke is centred on the radius, half inside and half outside. With r = 9
                // and width 2, coverage is full from 8.5 to 9.5 and fades to nothing at 7.5 and
                // 10.5.
                const float d = std::fabs(glm::length(Vec2(x + 0.5f, y + 0.5f) - c) - r);
                Blend(x, y, col, std::clamp(width * 0.5f - d + 0.5f, 0.0f, 1.0f));
            }
    }
    // Stamps overlapping discs along the segment, two per pixel of length, so no gaps show. `dash`
    // is the length in pixels of both the stroke and the gap after it; 0 draws a solid line. A
    // zero-length segment still leaves a dot, because at least one step is taken.
    void Line(Vec2 a, Vec2 b, float width, const Color& col, float dash = 0.0f) {
        const float length = glm::length(b - a);
        const int steps = std::max(1, static_cast<int>(length * 2.0f));
        for (int i = 0; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            // With dash = 5 the pattern repeats every 10 pixels: distances 0 to 5 are drawn, those
            // above 5 and below 10 are skipped.
            if (dash > 0.0f && std::fmod(t * length, dash * 2.0f) > dash) continue;
            Disc(a + (b - a) * t, width * 0.5f, col);
        }
    }
    void Outline(const std::vector<Vec2>& corners, float width, const Color& col) {
        // The modulo joins the last corner back to the first, so callers pass each corner once and
        // in order around the shape. An empty list draws nothing.
        for (size_t i = 0; i < corners.size(); ++i)
            Line(corners[i], corners[(i + 1) % corners.size()], width, col);
    }
    // Text with its top-left corner at `at`; returns the width drawn.
    float Text(Vec2 at, const std::string& text, int px, const Color& col) {
        auto font = eng::Font::Default();
        // Without a default font the map is still made, just without its texts; the legend then
        // advances by its fixed spacing alone.
        if (!font) return 0.0f;
        const eng::Font::Metrics m = font->GetMetrics(px);
        float pen = at.x;
        // Walks over bytes, not characters, so a multi-byte UTF-8 character is looked up as
        // several glyphs. The unsigned type keeps bytes above 127 from turning negative.
        for (unsigned char ch : text) {
            const eng::Font::Glyph& g = font->GetGlyph(ch, px);
            const eng::Image& atlas = *font->atlas();
            if (g.visible())
                for (int y = g.ay0; y < g.ay1; ++y)
                    for (int x = g.ax0; x < g.ax1; ++x) {
                        // The atlas's alpha channel serves as the glyph's coverage, which lets one
                        // atlas be drawn in whatever colour is asked for.
                        const float a =
                            atlas.rgba[(static_cast<size_t>(y) * atlas.width + x) * 4 + 3] / 255.0f;
                        // at.y is the top of the line, so the font's ascent is added to reach the
                        // baseline, from which the glyph's y0 offset counts.
                        Blend(static_cast<int>(pen + g.x0) + (x - g.ax0),
                              static_cast<int>(at.y + m.ascent + g.y0) + (y - g.ay0), col, a);
                    }
            pen += g.advance;
        }
        return pen - at.x;
    }
    // Text with a dark shadow, readable over any floor.
    void Label(Vec2 at, const std::string& text, int px, const Color& col) {
        // The shadow has to come first: both passes blend onto the same pixels, and the later one
        // ends up on top.
        Text(at + Vec2(1.5f, 1.5f), text, px, Color{0.0f, 0.0f, 0.0f, 0.85f});
        Text(at, text, px, col);
    }

private:
    eng::Image& img_;
};

// The mapping from the world to the final picture. `camera` and `light` are plain pointers to
// objects in the engine's world; MapOne destroys those objects when the picture is done, and Px
// must not be called after that.
struct MapView {
    eng::Camera* camera = nullptr;
    eng::GameObject* light = nullptr;
    int width = 0, height = 0;
    float left = 0.0f;  // where the rendered picture starts in the final one
    float pixelsPerMetre = 1.0f;
    Vec2 Px(const Vec3& world) const {
        const Vec3 vp = camera->WorldToViewportPoint(world);
        // Viewport coordinates run from 0 to 1 with y up, so y is flipped for the picture. A view
        // 550 pixels wide and 1100 high, centred in a 780-pixel picture, has left = 115, and its
        // viewport centre (0.5, 0.5) lands on pixel (390, 550).
        return {left + vp.x * static_cast<float>(width), (1.0f - vp.y) * static_cast<float>(height)};
    }
    std::vector<Vec2> Box(const eng::Bounds& b) const {
        const Vec3 mn = b.min(), mx = b.max();
        // Takes the four corners of the top face. They go around the rectangle, as Outline
        // requires; another order would draw crossing lines. Seen straight down without
        // perspective, the height chosen does not shift the corners.
        return {Px({mn.x, mx.y, mn.z}), Px({mx.x, mx.y, mn.z}), Px({mx.x, mx.y, mx.z}),
                Px({mn.x, mx.y, mx.z})};
    }
};

eng::Bounds LevelBounds(eng::GameObject& root) {
    bool any = false;
    Vec3 mn(0.0f), mx(0.0f);
    for (eng::RenderComponent* r : root.GetComponentsInChildren<eng::RenderComponent>(true)) {
        const eng::Bounds b = r->worldBounds();
        // Empty or non-finite boxes are left out, since one of them could stretch the bounds to
        // infinity or to a place where nothing is drawn.
        if (!std::isfinite(b.extents.x) || glm::length(b.extents) <= 0.0f) continue;
        // The first usable box replaces the zero start values instead of merging with them.
        // Otherwise a level spanning x = 5 to 12 would be measured from 0, with empty floor on the
        // map.
        mn = any ? glm::min(mn, b.min()) : b.min();
        mx = any ? glm::max(mx, b.max()) : b.max();
        any = true;
    }
    // A level with nothing to measure gets a fixed box, so RenderTopDown still divides by a size
    // above zero.
    if (!any) return eng::Bounds{Vec3(0.0f), Vec3(10.0f)};
    // The margin widens x and z only; height matters just for the camera's position and clipping
    // range.
    return eng::Bounds::FromMinMax(mn - Vec3(kMargin, 0.0f, kMargin), mx + Vec3(kMargin, 0.0f, kMargin));
}

// The orthographic camera straight above the level, the picture's size, and the rendered picture.
std::shared_ptr<eng::RenderTexture> RenderTopDown(eng::World& world, const eng::Bounds& b, MapView& view) {
    const float sizeX = 2.0f * b.extents.x, sizeZ = 2.0f * b.extents.z;
    const float longest = std::max(sizeX, sizeZ);
    view.width = std::max(240, static_cast<int>(std::lround(kLongSide * sizeX / longest)));
    view.height = std::max(240, static_cast<int>(std::lround(kLongSide * sizeZ / longest)));
    view.light = world.CreateGameObject("Map Light");
    view.light->transform().SetRotation(eng::Quat(glm::radians(Vec3(60.0f, -35.0f, 0.0f))));
    view.light->AddComponent<eng::Light>();
    eng::GameObject* cam = world.CreateGameObject("Map Camera");
    // The camera hangs 60 metres above the highest point. For a level 10 metres high that is 70
    // metres above its lowest point, well within the clipping range of 1 to 210 set below.
    cam->transform().SetPosition(b.center + Vec3(0.0f, b.extents.y + 60.0f, 0.0f));
    cam->transform().SetRotation(eng::Quat(glm::radians(Vec3(90.0f, 0.0f, 0.0f))));
    view.camera = cam->AddComponent<eng::Camera>();
    view.camera->orthographic = true;
    const float aspect = static_cast<float>(view.width) / static_cast<float>(view.height);
    // orthographicSize is half the visible height in metres, and the larger of the two needs is
    // taken so that both axes fit. A level of 100 by 10 metres gets 1100 by 240 pixels, an aspect
    // of 4.58: the depth needs 5, the width 50 / 4.58 = 10.9, so 10.9 is used.
    view.camera->orthographicSize = std::max(b.extents.z, b.extents.x / aspect);
    view.camera->nearClipPlane = 1.0f;
    view.camera->farClipPlane = 2.0f * b.extents.y + 200.0f;
    view.camera->clearFlags = eng::ClearFlags::SolidColor;
    view.camera->backgroundColor = Color{0.12f, 0.13f, 0.16f, 1.0f};
    view.camera->targetTexture = std::make_shared<eng::RenderTexture>(view.width, view.height);
    // One scale serves both axes, because the view's aspect is that of the texture. The 100 by 10
    // metre level gives 240 / 21.8 = 11 pixels per metre, the same as 1100 / 100 across.
    view.pixelsPerMetre = static_cast<float>(view.height) / (2.0f * view.camera->orthographicSize);
    view.camera->Render();
    return view.camera->targetTexture;
}

void DrawRoute(eng::GameObject& root, const MapView& v, Overlay& o) {
    // Walking routes are painted before the main route, so the white line stays on top where they
    // cross. A route with fewer than two waypoints draws nothing.
    for (MovementBehaviour* m : root.GetComponentsInChildren<MovementBehaviour>(true)) {
        eng::Transform* parent = m->movementPointsParent.get();
        if (!parent) continue;
        std::vector<Vec2> pts;
        for (Waypoint* w : parent->gameObject().GetComponentsInChildren<Waypoint>(true))
            pts.push_back(v.Px(w->transform().position()));
        for (size_t i = 1; i < pts.size(); ++i) o.Line(pts[i - 1], pts[i], 2.0f, kWalk, 5.0f);
    }
    std::vector<Vec2> route;
    // Runs parallel to `route`: each push to one needs a push to the other, since the last loop
    // reads both with the same index.
    std::vector<bool> jumps;
    for (Stage* s : root.GetComponentsInChildren<Stage>(true))
        if (eng::Transform* spawn = s->spawnPoint.get()) {
            route.push_back(v.Px(spawn->position()));
            jumps.push_back(false);
        }
    const auto managers = root.GetComponentsInChildren<WaypointsManager>(true);
    if (!managers.empty()) {
        std::vector<Waypoint*> points;
        // Only the first manager counts. Entries of its list that no longer point to a waypoint
        // are skipped, and if none remain the waypoints found under the manager's own object are
        // used instead.
        for (auto& w : managers.front()->waypoints)
            if (w) points.push_back(w.get());
        if (points.empty()) points = managers.front()->gameObject().GetComponentsInChildren<Waypoint>(true);
        for (Waypoint* w : points) {
            route.push_back(v.Px(w->transform().position()));
            jumps.push_back(w->jump);
        }
    }
    for (size_t i = 1; i < route.size(); ++i) o.Line(route[i - 1], route[i], 3.0f, kRoute);
    for (size_t i = 0; i < route.size(); ++i) {
        // The larger dot marks where the route begins: the first spawn point or, without one, the
        // first waypoint.
        o.Disc(route[i], i == 0 ? 6.0f : 4.0f, kRoute);
        if (jumps[i]) o.Ring(route[i], 9.0f, 2.0f, kRoute);
    }
}

void DrawAreas(eng::GameObject& root, const MapView& v, Overlay& o) {
    for (OnTriggerHandler* h : root.GetComponentsInChildren<OnTriggerHandler>(true))
        for (const ColliderCall& call : h->onTriggerEnter.calls) {
            // Area entries are recognised by the name of the call wired to the trigger, compared
            // exactly. A renamed method would have to be renamed here too, or the entries vanish
            // from the map without an error.
            if (call.method != "PuzzleArea.ProceedEntered") continue;
            for (eng::Collider* c : h->gameObject().GetComponents<eng::Collider>()) {
                const auto box = v.Box(c->bounds());
                o.Outline(box, 2.5f, kEntry);
                // The name comes from the object the call targets, not from the trigger itself; if
                // that target is gone, the outline stays without a label.
                if (eng::GameObject* area = call.target.get())
                    o.Label(box[3] + Vec2(4.0f, 2.0f), area->name(), 15, kEntry);
            }
        }
    for (PuzzleArea* a : root.GetComponentsInChildren<PuzzleArea>(true))
        for (auto& holder : a->cameraHolders)
            if (eng::Transform* t = holder.get()) {
                const Vec2 p = v.Px(t->position());
                Vec2 dir = v.Px(t->position() + t->forward()) - p;
                // A camera looking straight down has a forward vector that projects to almost no
                // length, and normalizing it would divide by zero. Its mark then points up the
                // picture.
                dir = glm::length(dir) > 1e-3f ? glm::normalize(dir) : Vec2(0.0f, -1.0f);
                const Vec2 side(-dir.y, dir.x);
                // A triangle with its tip 12 pixels ahead and its base 6 behind, 7 to each side.
                // For p = (100, 100) pointing up, the corners are (100, 88), (107, 106) and (93,
                // 106).
                o.Outline({p + dir * 12.0f, p - dir * 6.0f + side * 7.0f, p - dir * 6.0f - side * 7.0f}, 2.0f,
                          kCamera);
            }
}

void DrawPieces(eng::GameObject& root, const MapView& v, Overlay& o) {
    for (KillOnInteract* k : root.GetComponentsInChildren<KillOnInteract>(true)) {
        const eng::Transform& t = k->transform();
        // The kill volume is built from boundsSize and the object's transform rather than from a
        // collider's bounds, so a rotated volume appears rotated. A size of (4, 1, 2) at scale 1
        // gives corners 2 metres to each side in x and 1 in z before rotation.
        const Vec3 half = k->boundsSize * t.lossyScale() * 0.5f;
        std::vector<Vec2> box;
        for (const Vec2 s : {Vec2(-1, -1), Vec2(1, -1), Vec2(1, 1), Vec2(-1, 1)})
            box.push_back(v.Px(t.position() + t.rotation() * Vec3(s.x * half.x, 0.0f, s.y * half.z)));
        o.Outline(box, 2.0f, kLethal);
    }
    for (Explosive* e : root.GetComponentsInChildren<Explosive>(true)) {
        const Vec2 p = v.Px(e->transform().position());
        // explosionRadius is in metres and is drawn to scale: 3 metres at 27.5 pixels per metre
        // make a ring of 82.5 pixels. The dots and markers keep a fixed pixel size instead.
        o.Ring(p, e->explosionRadius * v.pixelsPerMetre, 2.0f, kLethal);
        o.Disc(p, 5.0f, kLethal);
    }
    for (Glass* g : root.GetComponentsInChildren<Glass>(true))
        for (eng::Collider* c : g->gameObject().GetComponentsInChildren<eng::Collider>(true))
            o.Outline(v.Box(c->bounds()), 2.0f, kGlass);
    for (TrapHitActivator* a : root.GetComponentsInChildren<TrapHitActivator>(true)) {
        const Vec2 p = v.Px(a->transform().position());
        o.Outline({p + Vec2(0, -8), p + Vec2(8, 0), p + Vec2(0, 8), p + Vec2(-8, 0)}, 3.0f, kActivator);
    }
    for (Key* k : root.GetComponentsInChildren<Key>(true))
        o.Disc(v.Px(k->transform().position()), 6.0f, kKey);
    for (Finish* f : root.GetComponentsInChildren<Finish>(true))
        for (eng::Collider* c : f->gameObject().GetComponents<eng::Collider>())
            o.Outline(v.Box(c->bounds()), 3.0f, kFinish);
    for (DeadTrigger* d : root.GetComponentsInChildren<DeadTrigger>(true))
        for (eng::Collider* c : d->gameObject().GetComponents<eng::Collider>())
            o.Outline(v.Box(c->bounds()), 3.0f, kDead);
    // Characters come last, so the outlines and blast rings do not hide them.
    for (Hostage* h : root.GetComponentsInChildren<Hostage>(true))
        o.Disc(v.Px(h->transform().position()), 7.0f, kHostage);
    for (Enemy* e : root.GetComponentsInChildren<Enemy>(true)) {
        const Vec2 p = v.Px(e->transform().position());
        o.Disc(p, 7.0f, kEnemy);
        // An enemy counts as armed when it has an attackBehaviour. The red disc fades out at 7.5
        // pixels and the ring begins at 8, which leaves a thin gap between them.
        if (e->attackBehaviour.get()) o.Ring(p, 9.5f, 2.0f, kRoute);
    }
}

void DrawLegend(Overlay& o, int top, int width, const std::string& title) {
    struct Entry {
        const char* name;
        Color color;
        int shape;  // 0 disc, 1 ring, 2 box, 3 line
    };
    // Swatches give the colour, and their shape is only a rough guide: camera marks are triangles
    // on the map but a ring here. The dead trigger is grey because its black would hardly show on
    // the dark strip.
    const Entry entries[] = {
        {"route", kRoute, 3},         {"area entry", kEntry, 2},
        {"camera", kCamera, 1},       {"enemy", kEnemy, 0},
        {"walks", kWalk, 3},          {"hostage", kHostage, 0},
        {"activator", kActivator, 2}, {"lethal / blast", kLethal, 1},
        {"glass", kGlass, 2},         {"key", kKey, 0},
        {"finish", kFinish, 2},       {"dead trigger", Color{0.6f, 0.6f, 0.6f, 1.0f}, 2}};
    o.Label(Vec2(10.0f, static_cast<float>(top) + 6.0f),
            title + "  -  armed enemies and route jumps are ringed", 16, kRoute);
    float x = 10.0f, y = static_cast<float>(top) + 36.0f;
    for (const Entry& e : entries) {
        // An estimate of 8 pixels per letter decides the wrap before the text is drawn: "lethal /
        // blast" with 14 letters asks for 34 + 112 = 146 pixels. Rows start 36 and 62 pixels into
        // the strip; a third, at 88, would run past its 100 pixels, so new entries must fit into
        // two rows.
        const float need = 34.0f + 8.0f * static_cast<float>(std::string(e.name).size());
        if (x + need > static_cast<float>(width)) {
            x = 10.0f;
            y += 26.0f;
        }
        const Vec2 c(x + 9.0f, y + 9.0f);
        if (e.shape == 0) o.Disc(c, 7.0f, e.color);
        if (e.shape == 1) o.Ring(c, 7.0f, 2.0f, e.color);
        if (e.shape == 2)
            o.Outline({c + Vec2(-7, -7), c + Vec2(7, -7), c + Vec2(7, 7), c + Vec2(-7, 7)}, 2.0f, e.color);
        if (e.shape == 3) o.Line(c - Vec2(8, 0), c + Vec2(8, 0), 3.0f, e.color);
        // The next entry starts after the width Text really drew, not after the estimate.
        x += 24.0f + o.Text(Vec2(x + 22.0f, y), e.name, 14, kRoute) + 14.0f;
    }
}

// Creates the level, draws it and its overlay into `file`, and removes it again. 0, or the exit code.
int MapOne(eng::Engine& engine, const std::string& key, const std::filesystem::path& file) {
    auto* assets = engine.GetModule<eng::Assets>();
    if (!assets || !assets->Has(key)) {
        std::cerr << "levels map: no level \"" << key << "\" in the assets\n";
        return 1;
    }
    eng::GameObject* root = nullptr;
    {
        // A level outside the game scene misses the scene's services (the database of looks, the hub): its
        // characters say so once each. Only real errors are passed on.
        eng::log::Capture quiet;
        root = assets->Instantiate(key);
        for (const auto& line : quiet.lines())
            if (line.level == eng::log::Level::Error)
                std::cerr << "levels map: " << key << ": " << line.text << '\n';
    }
    // Returning here needs no cleanup, as the camera and the light are created only later, by
    // RenderTopDown.
    if (!root) {
        std::cerr << "levels map: the level \"" << key << "\" does not load\n";
        return 1;
    }
    MapView view;
    const auto target = RenderTopDown(engine.world(), LevelBounds(*root), view);
    int code = 0;
    if (target->renderCount == 0 || target->image->empty()) {
        std::cerr << "levels map: the level could not be drawn\n";
        code = 2;
    } else {
        // A narrow level is centred in a picture wide enough for the legend: a 550-pixel view
        // leaves (780 - 550) / 2 = 115 pixels on the left.
        const int width = std::max(view.width, kMinWidth), left = (width - view.width) / 2;
        eng::Image picture(width, view.height + kLegendHeight, Color{0.08f, 0.08f, 0.10f, 1.0f});
        for (int y = 0; y < view.height; ++y)
            std::copy_n(&target->image->rgba[static_cast<size_t>(y) * view.width * 4], view.width * 4,
                        &picture.rgba[(static_cast<size_t>(y) * width + left) * 4]);
        // Has to be set before the overlay is painted. Left at 0, all marks would sit too far left
        // by the width of the side strip.
        view.left = static_cast<float>(left);
        Overlay o(picture);
        DrawRoute(*root, view, o);
        DrawAreas(*root, view, o);
        DrawPieces(*root, view, o);
        DrawLegend(o, view.height, width, key);
        if (!eng::SavePng(picture, file.string()))
            code = 2;
        else
            std::cout << "levels map: " << key << " -> " << file.string() << '\n';
    }
    // Reached after a failed drawing or save as well. With several levels sharing one world, a
    // level left behind would show up in the next picture, and a second light would brighten it.
    engine.world().DestroyImmediate(root);
    engine.world().DestroyImmediate(&view.camera->gameObject());
    engine.world().DestroyImmediate(view.light);
    return code;
}

std::vector<std::string> PackLevels(const std::filesystem::path& packs) {
    StagePackList::Report report;
    std::vector<std::string> keys;
    if (auto list = StagePackList::ReadFile(packs, report))
        for (const auto& pack : list->stagesPacks)
            for (const auto& stage : pack.stageData) {
                const std::string key = StageManager::ResourceKeyFromPath(stage.path);
                // Packs may list a stage more than once; each key is kept once, in order of first
                // appearance, so no level is drawn twice.
                if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
            }
    for (const auto& e : report.errors) std::cerr << "levels map: " << packs.string() << ": " << e << '\n';
    return keys;
}

}  // namespace

int RunLevelsMap(const std::string& level, bool all, const std::string& out,
                 const std::filesystem::path& packs, const std::filesystem::path& assetsRoot) {
    // True when both or neither of LEVEL and --all are given: with --all and a level it compares
    // true with true, with neither false with false.
    if (all == !level.empty() || out.empty()) {
        std::cerr << "levels map: give one LEVEL or --all, and --out\n";
        return 1;
    }
    std::vector<std::string> keys;
    if (all) {
        keys = PackLevels(packs);
        std::error_code ec;
        std::filesystem::create_directories(out, ec);
    } else {
        // A bare name gets the folder in front, "level_07" becoming "levels/level_07"; a name with
        // a slash is taken as a full key.
        keys.push_back(level.find('/') == std::string::npos ? "levels/" + level : level);
    }
    // The process id keeps runs that go on side by side from sharing a store.
    const std::filesystem::path store =
        std::filesystem::temp_directory_path() / fmt::format("slowshot-levels-map-{}.db", getpid());
    int code = 0;
    {
        // The engine lives in this inner block so that it is gone before its store files are
        // deleted below.
        AppOptions o;
        o.headless = true;
        o.storePath = store.string();
        o.assetsPath = assetsRoot.string();
        auto engine = CreateGameEngine(o);
        auto& renderer = engine->AddModule<eng::Renderer>(*engine);
        renderer.SetShaderDirectory((assetsRoot / "shaders").string());
        eng::WindowOptions wo;
        wo.headless = true;
        // The window only supplies the GL context; the pictures are drawn into render textures of
        // their own size.
        wo.width = 64;
        wo.height = 64;
        auto window = eng::Window::Create(wo);
        if (!window || !renderer.InitGraphics()) {
            std::cerr << "levels map: no offscreen GL context; nothing drawn\n";
            code = 2;
        } else {
            // The camera is at least 60 metres from everything it draws, so distance fog would
            // tint or hide the level.
            renderer.settings().fog = false;
            for (const std::string& key : keys) {
                const std::filesystem::path file =
                    all ? std::filesystem::path(out) /
                              (std::filesystem::path(key).filename().string() + ".png")
                        : std::filesystem::path(out);
                // A failed level does not stop the rest, and the highest code wins: a missing
                // level (1) and an unsaved picture (2) end in 2.
                code = std::max(code, MapOne(*engine, key, file));
            }
            // Graphics are shut down while the window, and with it the GL context, still exists.
            renderer.ShutdownGraphics();
        }
    }
    // This static outlives the engine, so it is cleared by hand once the block above has ended.
    User::instance = nullptr;
    std::error_code ec;
    // SQLite may keep "-wal" and "-shm" files beside a database, so all three names are removed;
    // errors are ignored.
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(store.string() + suffix, ec);
    return code;
}

}  // namespace app
