/*
 * Measures and places UI children in rows, columns and grids, and sizes an element to its content.
 * Measuring climbs from the leaves: GetLayoutSizes asks an element's group, and a row or column
 * asks GetLayoutSizes of each child whose size it controls. Arranging goes one level down: Arrange
 * reads the group's own rectangle, which must be computed first, and writes child anchors,
 * positions and size deltas through SetChildAlongAxis. The child lists are member buffers refilled
 * on each call, with separate ones for measuring and arranging.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace eng {

// An enabled group decides alone and the element's graphics are not asked; without one, the
// largest answer among the enabled graphics wins. An enabled LayoutElement then replaces single
// values, where 0 counts as set and a negative value leaves the measured one.
LayoutSizes GetLayoutSizes(RectTransform& rect, int axis) {
    LayoutSizes out;
    const UiParts& parts = rect.parts();
    if (parts.group && parts.group->enabled()) {
        out = parts.group->Measure(rect, axis);
    } else {
        for (int i = 0; i < parts.graphicCount; ++i) {
            Graphic* gr = parts.graphics[i];
            LayoutSizes ls;
            if (gr->enabled() && gr->GetLayoutSizes(axis, rect, ls)) {
                out.min = std::max(out.min, ls.min);
                out.preferred = std::max(out.preferred, ls.preferred);
                out.flexible = std::max(out.flexible, ls.flexible);
            }
        }
    }
    if (LayoutElement* le = parts.layoutElement; le && le->enabled()) {
        const float mn = axis == 0 ? le->minWidth : le->minHeight;
        const float pr = axis == 0 ? le->preferredWidth : le->preferredHeight;
        const float fl = axis == 0 ? le->flexibleWidth : le->flexibleHeight;
        if (mn >= 0) out.min = mn;
        if (pr >= 0) out.preferred = pr;
        if (fl >= 0) out.flexible = fl;
    }
    // Keeps preferred at or above min, which the std::clamp in Arrange needs for its bounds. A
    // LayoutElement with minWidth 80 over a measured preferred of 50 gives 80 for both.
    out.preferred = std::max(out.preferred, out.min);
    return out;
}

void LayoutGroup::LayoutChildren(const RectTransform& self, std::vector<RectTransform*>& out) {
    out.clear();
    for (Transform* t : self.transform().children()) {
        GameObject& g = t->gameObject();
        if (!g.activeSelf() || g.destroying()) continue;
        auto* rt = g.GetComponent<RectTransform>();
        if (!rt) continue;
        // Only an enabled LayoutElement can take its child out of the layout; a disabled one has
        // no say.
        if (LayoutElement* le = rt->parts().layoutElement; le && le->enabled() && le->ignoreLayout) continue;
        out.push_back(rt);
    }
}

// Both anchors meet at one point, so sizeDelta is the full size and the parent's size adds
// nothing. The position is that of the pivot: pos 10, size 40 and pivot.x 0.5 give x = 30. The y
// axis points up while pos runs down from the top, hence the negation and 1 - pivot.y.
void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, float size) {
    child.anchorMin[axis] = child.anchorMax[axis] = axis == 0 ? 0.0f : 1.0f;
    child.sizeDelta[axis] = size;
    if (axis == 0)
        child.anchoredPosition.x = pos + size * child.pivot.x;
    else
        child.anchoredPosition.y = -(pos + size * (1.0f - child.pivot.y));
}

namespace {

float Align(TextAnchor a, int axis) {
    return axis == 0 ? AnchorX(a) : AnchorYDown(a);
}
float PadStart(const UiPadding& p, int axis) {
    return axis == 0 ? p.left : p.top;
}
float PadTotal(const UiPadding& p, int axis) {
    return axis == 0 ? p.left + p.right : p.top + p.bottom;
}

// A child whose size is not controlled reports its current size as both min and preferred, so a
// short row cannot shrink it. Its LayoutElement can still add a flexible weight, which widens its
// slot but not the child.
LayoutSizes ChildSizes(RectTransform& child, const RectTransform& self, int axis, bool control) {
    if (control) return GetLayoutSizes(child, axis);
    const float cur = child.SizeIn(self.rect().size())[axis];
    LayoutSizes s{cur, cur, 0};
    if (LayoutElement* le = child.parts().layoutElement; le && le->enabled()) {
        const float fl = axis == 0 ? le->flexibleWidth : le->flexibleHeight;
        if (fl >= 0) s.flexible = fl;
    }
    return s;
}

}  // namespace

void HorizontalOrVerticalLayoutGroup::Arrange(RectTransform& self) {
    std::vector<RectTransform*>& kids = arrangeKids_;
    LayoutChildren(self, kids);
    if (kids.empty()) return;
    if (reverseArrangement) std::reverse(kids.begin(), kids.end());
    const Vec2 size = self.rect().size();
    // Widths before heights: a wrapped label's height depends on the width it was just given.
    for (int axis = 0; axis < 2; ++axis) {
        const bool control = axis == 0 ? childControlWidth : childControlHeight;
        const bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
        const float inner = size[axis] - PadTotal(padding, axis);
        const float align = Align(childAlignment, axis);
        // Across the main axis each child is sized on its own. With inner 100, min 20 and
        // preferred 60, a controlled child gets 60, or 100 if it expands or is flexible; with
        // inner 10 it keeps its min of 20 and overflows.
        if (axis != mainAxis_) {
            for (RectTransform* c : kids) {
                const LayoutSizes ls = ChildSizes(*c, self, axis, control);
                float s = ls.preferred;
                if (control)
                    s = (expand || ls.flexible > 0) ? std::max(ls.min, inner)
                                                    : std::clamp(inner, ls.min, ls.preferred);
                SetChildAlongAxis(*c, axis, PadStart(padding, axis) + (inner - s) * align, s);
            }
            continue;
        }
        std::vector<LayoutSizes>& ls = sizes_;
        ls.assign(kids.size(), LayoutSizes{});
        float totalMin = 0, totalPref = 0, totalFlex = 0;
        for (size_t i = 0; i < kids.size(); ++i) {
            ls[i] = ChildSizes(*kids[i], self, axis, control);
            if (expand) ls[i].flexible = std::max(ls[i].flexible, 1.0f);
            totalMin += ls[i].min;
            totalPref += ls[i].preferred;
            totalFlex += ls[i].flexible;
        }
        // The early return on an empty list matters here, as size() - 1 is unsigned and would
        // wrap.
        const float available = inner - spacing * static_cast<float>(kids.size() - 1);
        std::vector<float>& slot = slots_;
        slot.assign(kids.size(), 0.0f);
        float used = 0;
        for (size_t i = 0; i < kids.size(); ++i) {
            // Short of space, all children move the same fraction t from preferred towards min.
            // Mins 20 and 40 with preferreds 100 and 60 in 110 pixels give t = 0.5 and slots of 60
            // and 50. Below the total min t stays 0 and the row overflows; equal totals skip the
            // division by zero.
            if (available < totalPref) {
                const float t = totalPref > totalMin
                                    ? std::clamp((available - totalMin) / (totalPref - totalMin), 0.0f, 1.0f)
                                    : 0.0f;
                slot[i] = ls[i].min + (ls[i].preferred - ls[i].min) * t;
            } else {
                // Surplus is split by weight: preferreds 50 and 50 with weights 1 and 3 in 200
                // pixels give 75 and 125. With no weights the slots stay at preferred and the rest
                // is left for alignment.
                slot[i] = ls[i].preferred +
                          (totalFlex > 0 ? (available - totalPref) * ls[i].flexible / totalFlex : 0.0f);
            }
            used += slot[i];
        }
        // Clamped at zero so an overflowing row starts at the padding edge whatever its alignment.
        float pos = PadStart(padding, axis) + std::max(0.0f, available - used) * align;
        for (size_t i = 0; i < kids.size(); ++i) {
            // An uncontrolled child keeps its size and is aligned within its slot: 50 in a slot of
            // 75 at align 0.5 moves by 12.5.
            const float childSize = control ? slot[i] : ls[i].preferred;
            SetChildAlongAxis(*kids[i], axis, pos + (slot[i] - childSize) * align, childSize);
            pos += slot[i] + spacing;
        }
    }
}

// Sums the children along the main axis and takes the largest across it, so reverseArrangement
// makes no difference here. With no children the result is the padding alone.
LayoutSizes HorizontalOrVerticalLayoutGroup::Measure(RectTransform& self, int axis) {
    std::vector<RectTransform*>& kids = measureKids_;
    LayoutChildren(self, kids);
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    LayoutSizes out;
    for (RectTransform* c : kids) {
        LayoutSizes ls = ChildSizes(*c, self, axis, control);
        if (expand) ls.flexible = std::max(ls.flexible, 1.0f);
        if (axis == mainAxis_) {
            out.min += ls.min;
            out.preferred += ls.preferred;
            out.flexible += ls.flexible;
        } else {
            out.min = std::max(out.min, ls.min);
            out.preferred = std::max(out.preferred, ls.preferred);
            out.flexible = std::max(out.flexible, ls.flexible);
        }
    }
    if (axis == mainAxis_ && kids.size() > 1) {
        out.min += spacing * static_cast<float>(kids.size() - 1);
        out.preferred += spacing * static_cast<float>(kids.size() - 1);
    }
    out.min += PadTotal(padding, axis);
    out.preferred += PadTotal(padding, axis);
    return out;
}

int GridLayoutGroup::ColumnCount(float width, int n) const {
    switch (constraint) {
        case Constraint::FixedColumnCount: return std::max(1, constraintCount);
        case Constraint::FixedRowCount:
            // Division rounded up: 7 children over 3 rows need 3 columns.
            return std::max(1, (n + std::max(1, constraintCount) - 1) / std::max(1, constraintCount));
        case Constraint::Flexible: break;
    }
    const float inner = width - padding.left - padding.right;
    const float step = cellSize.x + spacing.x;
    if (!(step > 0.0f)) return std::max(1, n);  // zero-width cells: everything fits on one row
    // c columns need c cells but only c - 1 gaps, so one spacing is added before dividing: inner
    // 320 with cells of 100 and spacing 10 gives 330 / 110 = 3. The small term keeps rounding
    // error from losing a column that fits exactly.
    return std::clamp(static_cast<int>(std::floor((inner + spacing.x + 1e-3f) / step)), 1, std::max(1, n));
}

void GridLayoutGroup::Arrange(RectTransform& self) {
    std::vector<RectTransform*>& kids = arrangeKids_;
    LayoutChildren(self, kids);
    if (kids.empty()) return;
    const int n = static_cast<int>(kids.size());
    const Vec2 size = self.rect().size();
    // Capped at the child count so that alignment works on the columns really filled; 3 children
    // under a fixed count of 5 form a block 3 wide.
    const int cols = std::min(ColumnCount(size.x, n), n);
    const int rows = (n + cols - 1) / cols;
    const float blockW = static_cast<float>(cols) * cellSize.x + static_cast<float>(cols - 1) * spacing.x;
    const float blockH = static_cast<float>(rows) * cellSize.y + static_cast<float>(rows - 1) * spacing.y;
    // The free space may be negative here, so a block too large for the group is shifted by its
    // alignment too.
    const float x0 =
        padding.left + (size.x - padding.left - padding.right - blockW) * AnchorX(childAlignment);
    const float y0 =
        padding.top + (size.y - padding.top - padding.bottom - blockH) * AnchorYDown(childAlignment);
    for (int k = 0; k < n; ++k) {
        const int col = k % cols, row = k / cols;
        SetChildAlongAxis(*kids[k], 0, x0 + static_cast<float>(col) * (cellSize.x + spacing.x), cellSize.x);
        SetChildAlongAxis(*kids[k], 1, y0 + static_cast<float>(row) * (cellSize.y + spacing.y), cellSize.y);
    }
}

LayoutSizes GridLayoutGroup::Measure(RectTransform& self, int axis) {
    LayoutChildren(self, measureKids_);
    const int n = static_cast<int>(measureKids_.size());
    LayoutSizes out;
    // Returning early keeps a count of zero from reaching the row division below, where cols would
    // be 0.
    if (n == 0) {
        out.min = out.preferred = PadTotal(padding, axis);
        return out;
    }
    if (axis == 0) {
        // A flexible grid can narrow to one column and prefers a nearly square block: 10 children
        // ask for 4 columns. Fixed constraints ignore the width, so 0 is passed for it.
        int minCols = 1, prefCols = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
        if (constraint != Constraint::Flexible) minCols = prefCols = std::min(n, ColumnCount(0, n));
        const auto w = [&](int c) {
            return padding.left + padding.right + static_cast<float>(c) * cellSize.x +
                   static_cast<float>(c - 1) * spacing.x;
        };
        out.min = w(minCols);
        out.preferred = w(prefCols);
    } else {
        // Height follows from the columns that fit the rectangle's current width, so it depends on
        // that width being up to date.
        const int cols = std::min(n, ColumnCount(self.rect().width, n));
        const int rows = (n + cols - 1) / cols;
        out.min = out.preferred = padding.top + padding.bottom + static_cast<float>(rows) * cellSize.y +
                                  static_cast<float>(rows - 1) * spacing.y;
    }
    return out;
}

void ContentSizeFitter::Apply(RectTransform& self, Vec2 parentSize) {
    for (int axis = 0; axis < 2; ++axis) {
        const Fit fit = axis == 0 ? horizontalFit : verticalFit;
        if (fit == Fit::Unconstrained) continue;
        const LayoutSizes ls = GetLayoutSizes(self, axis);
        const float target = fit == Fit::MinSize ? ls.min : ls.preferred;
        // Stretched anchors already contribute a share of the parent, so only the difference is
        // stored: target 250 with anchors 0.25 to 0.75 in a parent of 400 gives 50.
        self.sizeDelta[axis] = target - (self.anchorMax[axis] - self.anchorMin[axis]) * parentSize[axis];
    }
}

}  // namespace eng
