#pragma once
// A scroll view that tells others about its drags: the engine's ScrollRect (content dragged inside the
// viewport, inertia, clamping) plus an event at the start, every step and the end of a drag, raised after
// the content has moved. Page strips (UIScrollSwipe, the shop's pages) read the content's x on these events.
// Main thread only.
#include "engine/core/Event.h"
#include "engine/ui/ScrollRect.h"

class UIScrollView : public eng::ScrollRect {
public:
    eng::Event<> onBeginDrag;
    eng::Event<> onDragStep;
    eng::Event<> onEndDrag;

    void OnBeginDrag(const eng::PointerEventData& e) override {
        eng::ScrollRect::OnBeginDrag(e);
        onBeginDrag.Raise();
    }
    void OnDrag(const eng::PointerEventData& e) override {
        eng::ScrollRect::OnDrag(e);
        onDragStep.Raise();
    }
    void OnEndDrag(const eng::PointerEventData& e) override {
        eng::ScrollRect::OnEndDrag(e);
        onEndDrag.Raise();
    }
};
