#pragma once
// The UI canvas service: lays out every canvas, builds the frame's 2D draw list and routes the pointer to
// widgets.
//
// Frame: the window tells the screen size (SetScreenSize). In the tweens phase (after every Update and
// LateUpdate) each active root Canvas is laid out top-down and its graphics are collected in drawing order
// (canvases by sortingOrder, then the hierarchy depth-first, parents under children); the draw list is
// generated from that order when the frame is drawn (the renderer asks drawList()), so a frame nobody draws,
// as most headless ones, builds none. An element with a WorldAnchor is placed over its projected world point
// in that pass, and left out while the point cannot be seen (WorldAnchor.h). Hit tests and pointer entry
// points lay the canvases out again first, so a test made in Update right after a screen was shown sees it in
// place. Layout, hit tests and the draw list are pure CPU work: no renderer is needed.
//
// Pointer: the input module calls PointerDown/Move/Up with screen pixels (top-left origin). A press goes to
// the first down/click handler above the topmost raycast graphic and belongs to it until release; moving past
// dragThreshold pixels starts a drag on the first drag handler above it (cancelling a press held by another
// component); a click is raised when the release is over the same click handler, and only for a press that
// began on it while it could take one: a Selectable that accepted the press (Selectable::AcceptsPress), any
// other handler while its canvas groups let it be used and show it. A finger held down while a screen
// appears under it therefore never clicks that screen. A deliberate press on a Selectable in view that is not
// interactable ends, released on it, in its OnRefusedClick instead. IsPointerOverUI answers the
// game's "is this touch on the interface" question.
//
// Lifetime: one per engine (engine.AddModule<UiSystem>()); Current() finds it through Engine::Current().
// Canvases register themselves when enabled. Main thread only.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/render/DrawList2D.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Object.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Sprite.h"

namespace eng {

class Canvas;
class Component;
class Graphic;
class RectTransform;

class UiSystem : public EngineModule {
public:
    UiSystem();
    ~UiSystem() override;

    static UiSystem* Current();

    void SetScreenSize(int width, int height, float dpiScale = 1.0f);
    Vec2 screenSize() const { return screen_; }
    float dpiScale() const { return dpi_; }
    // Pixels a press may move before it becomes a drag (times the dpi scale).
    float dragThreshold = 10.0f;
    // Seconds of real time a widget must have been on screen and interactable before a press on it counts
    // (0: from the first frame it is). A press that does not count never clicks, whatever lies under the
    // release; see Selectable.
    float pressableAfterShown = 0.0f;

    // Lays out every active canvas now.
    void Layout();
    // Regenerates the draw list from the last layout.
    void BuildDrawList();
    // The draw list of the current layout, built on first asking: a frame nobody draws builds none. Asked
    // after the frame ended, it lays the canvases out again first (the frame's layout may name graphics
    // destroyed at its end).
    const DrawList2D& drawList();
    // How many times the draw list was built.
    uint64_t drawListBuilds() const { return drawListBuilds_; }

    // The topmost raycast graphic under a screen point (null: none); lays out first.
    Graphic* Raycast(Vec2 screen);
    std::vector<Graphic*> RaycastAll(Vec2 screen);
    bool IsPointerOverUI(Vec2 screen) { return Raycast(screen) != nullptr; }

    void PointerDown(Vec2 screen);
    void PointerMove(Vec2 screen);
    void PointerUp(Vec2 screen);
    // A press is held and it began over the interface.
    bool pressOnUi() const { return pressed_ && pressOnUi_; }

    void Tweens() override;
    void EndFrame() override;

    void Register(Canvas* canvas);
    void Unregister(Canvas* canvas);
    size_t graphicCount() const { return items_.size(); }

private:
    struct Item {
        RectTransform* rect;
        Graphic* graphic;
        std::optional<ClipRectF> clip;
        float alpha;
        bool blocks;
        bool draw;
    };
    struct GroupState {
        float alpha = 1;
        bool blocks = true;
        std::optional<ClipRectF> clip;
    };
    void LayoutNode(RectTransform& rt, const UiRect& parentRect, const glm::mat3& parentToScreen, float scale,
                    GroupState state);
    void RaycastInto(Vec2 screen, std::vector<Graphic*>* all, Graphic** top);
    template <class H>
    static H* FindHandler(Graphic* from, Component** owner);
    void EndPress(Vec2 screen, bool click);
    // What a press beginning now on `target` may end in: its click, a refused click (a Selectable in view
    // that is not interactable), or nothing.
    enum class PressKind { None, Click, Refused };
    static PressKind PressOn(const Component& target);

    Vec2 screen_{1080.0f, 1920.0f};
    float dpi_ = 1.0f;
    std::vector<WeakRef<Canvas>> canvases_;
    bool scanned_ = false;
    std::vector<Item> items_;
    std::vector<Canvas*> roots_;  // Layout's, kept for its capacity
    DrawList2D drawList_;
    bool drawListStale_ = true;  // the layout changed since the draw list was built
    bool itemsFresh_ = false;    // items_ are this frame's (their graphics are all alive)
    uint64_t drawListBuilds_ = 0;

    // The press in progress.
    bool pressed_ = false;
    bool pressOnUi_ = false;
    bool dragging_ = false;
    Vec2 pressPos_{0.0f}, lastPos_{0.0f};
    WeakRef<Component> pressTarget_, clickTarget_, dragTarget_;
    PressKind clickKind_ = PressKind::None;
};

}  // namespace eng
