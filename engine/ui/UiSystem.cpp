/*
 * Flattens the canvas trees into items_, one entry per enabled graphic from back to front, and
 * serves drawing, hit tests and the pointer from that list. Layout fills it through LayoutNode;
 * BuildDrawList reads it forwards and RaycastInto backwards, so what is painted last is hit first.
 * Items hold raw pointers: itemsFresh_ tells whether they may still be followed, and
 * drawListStale_ whether the geometry is older than the list. A press runs from PointerDown
 * through PointerMove to EndPress, and its targets are weak references because a handler may
 * destroy them on the way.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/WorldAnchor.h"

namespace eng {

UiSystem::UiSystem() = default;
UiSystem::~UiSystem() = default;

UiSystem* UiSystem::Current() {
    Engine* e = Engine::TryCurrent();
    return e ? e->GetModule<UiSystem>() : nullptr;
}

void UiSystem::SetScreenSize(int width, int height, float dpiScale) {
    // A rejected size returns before dpi_ is touched, so the old size and the old dpi scale stay
    // together.
    if (width <= 0 || height <= 0) {
        log::Warning("UI screen size {}x{} is not usable; keeping {}x{}.", width, height, screen_.x,
                     screen_.y);
        return;
    }
    screen_ = {static_cast<float>(width), static_cast<float>(height)};
    // Zero, negative and NaN scales all fail the comparison and become 1; a zero would make the
    // drag threshold zero as well.
    dpi_ = dpiScale > 0 ? dpiScale : 1.0f;
}

void UiSystem::Register(Canvas* canvas) {
    // Layout's first scan offers canvases that may have registered themselves already; a duplicate
    // here would lay out and draw the same tree twice.
    for (auto& c : canvases_)
        if (c.get() == canvas) return;
    canvases_.emplace_back(canvas);
}

void UiSystem::Unregister(Canvas* canvas) {
    std::erase_if(canvases_, [&](const WeakRef<Canvas>& c) { return !c || c.get() == canvas; });
}

void UiSystem::Tweens() {
    // Layout only: the draw list waits until something draws the frame (drawList()).
    Layout();
}

void UiSystem::EndFrame() {
    // Only the flag changes. The items stay in place but must not be followed until the next
    // Layout, while a draw list already built is still handed out, since that reads no item.
    itemsFresh_ = false;
}

const DrawList2D& UiSystem::drawList() {
    if (drawListStale_) {
        if (!itemsFresh_) Layout();
        BuildDrawList();
    }
    return drawList_;
}

void UiSystem::Layout() {
    if (!scanned_) {
        // Canvases enabled before this module existed did not find it to register with.
        scanned_ = true;
        if (Engine* e = Engine::TryCurrent())
            for (Canvas* c : e->world().FindObjectsOfType<Canvas>()) Register(c);
    }
    // Expired references go first, so the loop below can use w.get() without a null check.
    std::erase_if(canvases_, [](const WeakRef<Canvas>& c) { return !c; });
    std::vector<Canvas*>& roots = roots_;
    roots.clear();
    for (auto& w : canvases_) {
        Canvas* c = w.get();
        if (!c->isActiveAndEnabled()) continue;
        // A canvas inside another canvas is drawn as part of its parent's tree.
        Transform* p = c->transform().parent();
        // The search starts at the parent so that the canvas does not find itself and drop out of
        // the roots.
        if (p && p->gameObject().GetComponentInParent<Canvas>()) continue;
        roots.push_back(c);
    }
    // Ids are unique, so the order is total (and std::sort needs no buffer, unlike stable_sort).
    std::sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->instanceId() < b->instanceId();
    });
    items_.clear();
    drawListStale_ = true;
    itemsFresh_ = true;
    for (Canvas* c : roots) {
        RectTransform* rt = c->rectTransform();
        if (!rt) continue;
        const float scale = c->ComputeScale(screen_, dpi_);
        c->scale_ = scale;
        // The root is stretched over the whole screen on every pass, so values written to these
        // four fields elsewhere do not last. At scale 2 a screen 1080 pixels wide gives a root 540
        // units wide.
        rt->anchorMin = {0, 0};
        rt->anchorMax = {1, 1};
        rt->anchoredPosition = {0, 0};
        rt->sizeDelta = {0, 0};
        const UiRect screenRect{0, 0, screen_.x / scale, screen_.y / scale};
        // Canvas units (y up, origin lower-left) to pixels (y down, origin top-left).
        glm::mat3 toScreen(1.0f);
        // Each assignment is a column: x' = scale * x and y' = screen height - scale * y. With
        // height 1920 and scale 2, canvas point (100, 50) lands on pixel (200, 1820).
        toScreen[0] = {scale, 0, 0};
        toScreen[1] = {0, -scale, 0};
        toScreen[2] = {0, screen_.y, 1};
        LayoutNode(*rt, screenRect, toScreen, scale, GroupState{});
    }
}

// Resolves one element, appends its graphics, then recurses into its children, which need its
// finished rectangle and matrix. The state is passed by value: what an element changes in it
// reaches its descendants but not its siblings.
void UiSystem::LayoutNode(RectTransform& rt, const UiRect& parentRect, const glm::mat3& parentToScreen,
                          float scale, GroupState state) {
    GameObject& go = rt.gameObject();
    // Returning here leaves out the whole subtree, not just this element.
    if (!go.activeSelf() || go.destroying()) return;
    const UiParts& parts = rt.parts();
    ContentSizeFitter* fitter = parts.fitter && parts.fitter->enabled() ? parts.fitter : nullptr;
    LayoutGroup* group = parts.group && parts.group->enabled() ? parts.group : nullptr;
    const bool masked = parts.mask && parts.mask->enabled();
    const bool clips = masked || (parts.rectMask && parts.rectMask->enabled());
    // A hidden mask graphic still gets an item, with draw false, so it goes on taking hits
    // although it is not painted.
    const bool hideGraphic = masked && !parts.mask->showMaskGraphic;
    if (CanvasGroup* cg = parts.canvasGroup; cg && cg->enabled()) {
        // Nested groups multiply, so 0.5 inside 0.5 gives 0.25; ignoreParentGroups starts again
        // from the group's own values.
        state.alpha = cg->ignoreParentGroups ? cg->alpha : state.alpha * cg->alpha;
        state.blocks = cg->ignoreParentGroups ? cg->blocksRaycasts : state.blocks && cg->blocksRaycasts;
    }
    // A world-anchored element: its pivot goes onto the projected point, anchoredPosition is an offset from
    // it, and with a world height it is scaled about the point. Both apply to this pass only, so the fields
    // keep what their owner (or a tween) wrote.
    Vec2 anchorShift{0.0f};
    glm::mat3 toScreen = parentToScreen;
    if (WorldAnchor* wa = parts.worldAnchor; wa && wa->enabled() && wa->anchored()) {
        const std::optional<WorldAnchor::Projection> onScreen = wa->Project(screen_);
        const glm::mat3 toParent = glm::inverse(parentToScreen);
        // A parent matrix scaled to zero has no finite inverse, so no position can be worked out
        // in its space and the element counts as not shown.
        wa->shown_ = onScreen.has_value() && std::isfinite(toParent[0][0]);
        if (!wa->shown_) return;
        const glm::vec3 local = toParent * glm::vec3(onScreen->screen.x, onScreen->screen.y, 1.0f);
        // Taking anchoredPosition off the pivot gives the place the anchors alone would choose.
        // With pivot (100, 50), anchoredPosition (10, 0) and point (300, 200), that place is (90,
        // 50) and the shift (210, 150), so the pivot ends at (310, 200): the point plus the
        // offset.
        anchorShift = Vec2{local.x, local.y} - (rt.PivotIn(parentRect) - rt.anchoredPosition);
        const float f = wa->SizeFactor(*onScreen, rt.SizeIn(parentRect.size()).y * scale);
        if (f != 1.0f) {
            glm::mat3 about(1.0f);  // scale by f about the point, in the parent's space
            about[0] = {f, 0, 0};
            about[1] = {0, f, 0};
            // This translation keeps the point still under the scale: with f = 2 and local.x = 300
            // it is -300, and 2 * 300 - 300 is 300 again.
            about[2] = {local.x * (1.0f - f), local.y * (1.0f - f), 1.0f};
            toScreen = parentToScreen * about;
        }
    }
    rt.anchoredPosition += anchorShift;
    rt.Resolve(parentRect, toScreen, scale);
    if (fitter) {
        // Twice: a wrapped label's preferred height depends on the width the first pass gave it.
        fitter->Apply(rt, parentRect.size());
        rt.Resolve(parentRect, toScreen, scale);
        fitter->Apply(rt, parentRect.size());
        rt.Resolve(parentRect, toScreen, scale);
    }
    // Every path from the addition above must reach this line; a shift left in the field would
    // pass for the owner's offset and grow with each pass.
    rt.anchoredPosition -= anchorShift;
    for (int i = 0; i < parts.graphicCount; ++i) {
        Graphic* g = parts.graphics[i];
        if (!g->enabled()) continue;
        // Glyphs enter the atlas now, before any geometry is written, so a growing atlas cannot leave
        // earlier labels of this frame with stale texture coordinates.
        if (auto* t = dynamic_cast<Text*>(g)) t->Rebuild(rt);
        items_.push_back({&rt, g, state.clip, state.alpha, state.blocks, !hideGraphic});
    }
    if (clips) {
        // The clip is narrowed after this element's own items were added, so its graphics are cut
        // only by its ancestors' clips and its descendants by both.
        const ClipRectF b = rt.ScreenBounds();
        state.clip = state.clip ? state.clip->Intersect(b) : b;
    }
    // Arrange needs this element's resolved rectangle and must run before the children are
    // resolved, so that they pick up the placement in this same pass.
    if (group) group->Arrange(rt);
    // A child without a RectTransform ends the walk on its branch, even if elements lie further
    // down. A nested canvas is laid out here like any other element.
    for (Transform* child : rt.transform().children())
        if (auto* crt = child->gameObject().GetComponent<RectTransform>())
            LayoutNode(*crt, rt.rect(), rt.localToScreen(), scale, state);
}

// Follows the raw pointers in items_, so it needs a Layout from the same frame; drawList() sees to
// that.
void UiSystem::BuildDrawList() {
    drawListStale_ = false;
    ++drawListBuilds_;
    drawList_.Clear();
    UiMeshBuilder builder(drawList_);
    for (const Item& it : items_) {
        if (!it.draw || it.alpha <= 0.0f) continue;
        Graphic* g = it.graphic;
        if (g->finalColor().a <= 0.0f) continue;
        std::optional<ClipRect> clip;
        if (it.clip) clip = ClipRect{it.clip->x, it.clip->y, it.clip->width, it.clip->height};
        const ImagePtr texture = g->mainTexture();
        if (Shadow* fx = it.rect->parts().effect; fx && fx->enabled()) {
            const bool outline = dynamic_cast<Outline*>(fx) != nullptr;
            static constexpr Vec2 kShadow[1] = {{1, 1}};
            static constexpr Vec2 kOutline[4] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
            const Vec2* dirs = outline ? kOutline : kShadow;
            Color c = fx->effectColor;
            // Dividing cancels the graphic's alpha: effect alpha 0.5 over graphic alpha 0.25 is
            // stored as 2, and 2 * 0.25 is 0.5 again. The floor bounds the quotient for nearly
            // transparent graphics.
            if (!fx->useGraphicAlpha) c.a /= std::max(1e-4f, g->finalColor().a);
            builder.SetColorOverride(c);
            for (int k = 0; k < (outline ? 4 : 1); ++k) {
                glm::mat3 shift(1.0f);
                // The shift is applied before the element's matrix, so the distance is in canvas
                // units and turns and scales with the element. For an outline with distance (2,
                // -3) the copies sit at (2, -3), (-2, -3), (2, 3) and (-2, 3).
                shift[2] = {dirs[k].x * fx->effectDistance.x, dirs[k].y * fx->effectDistance.y, 1.0f};
                builder.Begin(it.rect->localToScreen() * shift, it.alpha, texture, clip);
                g->Populate(builder, *it.rect);
                builder.End();
            }
            // The override must go before the graphic itself is drawn over its effect copies, or
            // it would take the effect's colour.
            builder.SetColorOverride(std::nullopt);
        }
        builder.Begin(it.rect->localToScreen(), it.alpha, texture, clip);
        g->Populate(builder, *it.rect);
        builder.End();
    }
}

// Given `top`, stops at the first hit and leaves `*top` untouched when there is none; given `all`,
// collects every hit from the topmost down.
void UiSystem::RaycastInto(Vec2 screen, std::vector<Graphic*>* all, Graphic** top) {
    Layout();
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        // Neither alpha nor the draw flag is tested, so a fully faded graphic still blocks what is
        // under it unless its group or raycastTarget says otherwise.
        if (!it->blocks || !it->graphic->raycastTarget) continue;
        if (it->clip && !it->clip->Contains(screen)) continue;
        if (!it->rect->ContainsScreenPoint(screen)) continue;
        if (top) {
            *top = it->graphic;
            return;
        }
        if (all) all->push_back(it->graphic);
    }
}

Graphic* UiSystem::Raycast(Vec2 screen) {
    Graphic* top = nullptr;
    RaycastInto(screen, nullptr, &top);
    return top;
}

std::vector<Graphic*> UiSystem::RaycastAll(Vec2 screen) {
    std::vector<Graphic*> all;
    RaycastInto(screen, &all, nullptr);
    return all;
}

// Climbs from the graphic's own object to the root and takes the first active component that
// implements H. `owner` is written only on success, so callers must set it beforehand or check the
// result.
template <class H>
H* UiSystem::FindHandler(Graphic* from, Component** owner) {
    if (!from) return nullptr;
    for (Transform* t = &from->transform(); t; t = t->parent()) {
        for (auto& c : t->gameObject().components()) {
            if (!c->isActiveAndEnabled()) continue;
            if (auto* h = dynamic_cast<H*>(c.get())) {
                *owner = c.get();
                return h;
            }
        }
    }
    return nullptr;
}

// Asked once at the press and kept in clickKind_; the release acts on that answer even if the
// target's state has changed since.
UiSystem::PressKind UiSystem::PressOn(const Component& target) {
    if (const auto* s = dynamic_cast<const Selectable*>(&target)) {
        if (s->AcceptsPress()) return PressKind::Click;
        return s->AcceptsRefusedPress() ? PressKind::Refused : PressKind::None;
    }
    const GameObject& go = target.gameObject();
    return CanvasGroup::AllowsInteraction(go) && CanvasGroup::ChainAlpha(go) > 0.0f ? PressKind::Click
                                                                                    : PressKind::None;
}

void UiSystem::PointerDown(Vec2 screen) {
    if (pressed_) EndPress(lastPos_, false);  // a lost release: end the old press without a click
    Graphic* hit = Raycast(screen);
    pressed_ = true;
    pressOnUi_ = hit != nullptr;
    dragging_ = false;
    pressPos_ = lastPos_ = screen;
    Component* owner = nullptr;
    pressTarget_ = nullptr;
    clickTarget_ = nullptr;
    dragTarget_ = nullptr;
    if (FindHandler<IPointerDownHandler>(hit, &owner)) pressTarget_ = owner;
    clickKind_ = PressKind::None;
    if (FindHandler<IPointerClickHandler>(hit, &owner)) {
        clickKind_ = PressOn(*owner);
        if (clickKind_ != PressKind::None) clickTarget_ = owner;
    }
    // A click handler with no down handler above the graphic also holds the press, so a drag begun
    // by another component finds it in PointerMove and cancels its click.
    if (!pressTarget_) pressTarget_ = clickTarget_;
    if (FindHandler<IDragHandler>(hit, &owner)) dragTarget_ = owner;
    PointerEventData e{screen, {0, 0}, screen, false};
    if (auto* h = dynamic_cast<IPointerDownHandler*>(pressTarget_.get())) h->OnPointerDown(e);
}

void UiSystem::PointerMove(Vec2 screen) {
    if (!pressed_) {
        lastPos_ = screen;
        return;
    }
    // The delta needs the previous position, so the event is built before lastPos_ moves on.
    PointerEventData e{screen, screen - lastPos_, pressPos_, dragging_};
    lastPos_ = screen;
    // Measured from where the press began, so many small moves add up: with the default threshold
    // and dpi scale 2, the drag starts 20 pixels away.
    if (!dragging_ && dragTarget_ && glm::length(screen - pressPos_) >= dragThreshold * dpi_) {
        Layout();  // the drag handler reads rectangles: make them current
        dragging_ = true;
        e.dragging = true;
        if (auto* d = dynamic_cast<IDragHandler*>(dragTarget_.get())) d->OnBeginDrag(e);
        // The press belongs to a different component (a button in a scroll view): cancel it.
        if (pressTarget_.get() && pressTarget_.get() != dragTarget_.get()) {
            if (auto* u = dynamic_cast<IPointerUpHandler*>(pressTarget_.get())) u->OnPointerUp(e);
            pressTarget_ = nullptr;
            clickTarget_ = nullptr;
        }
    }
    // The move that starts a drag also sends OnDrag, with the delta of that move alone; the way
    // covered before it shows only in the press position.
    if (dragging_)
        if (auto* d = dynamic_cast<IDragHandler*>(dragTarget_.get())) d->OnDrag(e);
}

void UiSystem::PointerUp(Vec2 screen) {
    if (!pressed_) return;
    // A release at a new place counts as a move first, so a quick swipe with no moves reported
    // between still becomes a drag and can cancel the click.
    if (screen != lastPos_) PointerMove(screen);
    EndPress(screen, true);
}

void UiSystem::EndPress(Vec2 screen, bool click) {
    PointerEventData e{screen, screen - lastPos_, pressPos_, dragging_};
    pressed_ = false;
    // The targets are copied and the members cleared before any handler runs, so a handler that
    // starts a new press does not have it wiped out here.
    WeakRef<Component> press = pressTarget_, clickT = clickTarget_, drag = dragTarget_;
    const PressKind kind = clickKind_;
    clickKind_ = PressKind::None;
    const bool wasDragging = dragging_;
    pressTarget_ = clickTarget_ = dragTarget_ = nullptr;
    dragging_ = false;
    if (auto* u = dynamic_cast<IPointerUpHandler*>(press.get())) u->OnPointerUp(e);
    if (click && clickT) {
        Component* owner = nullptr;
        // Tests the hit again after OnPointerUp, on a fresh layout: if that handler covered or
        // moved the widget, the owner found now differs and no click follows.
        FindHandler<IPointerClickHandler>(Raycast(screen), &owner);
        if (owner && owner == clickT.get()) {
            if (kind == PressKind::Refused) {
                if (auto* s = dynamic_cast<Selectable*>(clickT.get())) s->OnRefusedClick();
            } else if (auto* c = dynamic_cast<IPointerClickHandler*>(clickT.get())) {
                c->OnPointerClick(e);
            }
        }
    }
    // OnEndDrag comes last and does not depend on `click`, so a drag whose release was lost is
    // still closed.
    if (wasDragging)
        if (auto* d = dynamic_cast<IDragHandler*>(drag.get())) d->OnEndDrag(e);
}

}  // namespace eng
