#pragma once
// Automatic layout: groups that place their children in a row, a column or a grid, the per-child overrides
// and the fitter that sizes an element to its content.
//
// The layout pass (UiSystem) runs top-down: an element's ContentSizeFitter first sets its own size from its
// content's preferred size, then its rectangle is computed, then its LayoutGroup places and sizes the
// children, which are then resolved in turn. A group drives its children by pinning their anchors to its
// upper-left corner and setting anchoredPosition/sizeDelta, so a child's own values are overwritten while it
// is in a group (unless its LayoutElement says ignoreLayout).
//
// Sizes along an axis follow the usual three numbers per child: min, preferred and flexible (from a
// LayoutElement when set there (>= 0), else from the child's own group or graphic, else its current size when
// the group does not control it). A row gives each child its preferred size, shares any surplus by flexible
// weight (childForceExpand counts every child as flexible 1) and shrinks from preferred towards min when
// space is short. Padding is left, right, top, bottom. Fields are plain data. Main thread only.
#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace eng {

class RectTransform;

struct UiPadding {
    float left = 0, right = 0, top = 0, bottom = 0;
};

class LayoutElement : public Component {
public:
    bool ignoreLayout = false;
    float minWidth = -1, minHeight = -1;
    float preferredWidth = -1, preferredHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;
};

// The min/preferred/flexible sizes of an element along an axis (0 = width, 1 = height).
LayoutSizes GetLayoutSizes(RectTransform& rect, int axis);

class LayoutGroup : public Component {
public:
    UiPadding padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    // Places the children inside `self` (already resolved).
    virtual void Arrange(RectTransform& self) = 0;
    // This group's own sizes from its children.
    virtual LayoutSizes Measure(RectTransform& self, int axis) = 0;

protected:
    // The active children that take part in layout, in sibling order, into `out` (cleared first).
    static void LayoutChildren(const RectTransform& self, std::vector<RectTransform*>& out);
    // Pins a child to the group's upper-left corner and sets its extent along one axis; `pos` is measured
    // from the group's left (axis 0) or top (axis 1) edge.
    static void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size);

    // Lists kept between layouts so a steady layout allocates nothing (each group has its own: a group's
    // Measure and Arrange reach its children's groups, never itself).
    std::vector<RectTransform*> arrangeKids_, measureKids_;
    std::vector<LayoutSizes> sizes_;
    std::vector<float> slots_;
};

// Rows (axis 0) and columns (axis 1).
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childControlWidth = false, childControlHeight = false;
    bool childForceExpandWidth = true, childForceExpandHeight = true;
    bool reverseArrangement = false;

    void Arrange(RectTransform& self) override;
    LayoutSizes Measure(RectTransform& self, int axis) override;

protected:
    explicit HorizontalOrVerticalLayoutGroup(int mainAxis) : mainAxis_(mainAxis) {}

private:
    int mainAxis_;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(0) {}
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(1) {}
};

// Cells of a fixed size, filled left to right then top to bottom.
class GridLayoutGroup : public LayoutGroup {
public:
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };
    Vec2 cellSize{100, 100};
    Vec2 spacing{0, 0};
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    void Arrange(RectTransform& self) override;
    LayoutSizes Measure(RectTransform& self, int axis) override;
    // Columns used for this many children in a group of this width.
    int ColumnCount(float width, int children) const;
};

class ContentSizeFitter : public Component {
public:
    enum class Fit { Unconstrained, MinSize, PreferredSize };
    Fit horizontalFit = Fit::Unconstrained;
    Fit verticalFit = Fit::Unconstrained;

    // Sets the element's size from its content (called by the layout pass before resolving it).
    void Apply(RectTransform& self, Vec2 parentSize);
};

}  // namespace eng
