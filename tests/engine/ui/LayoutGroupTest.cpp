/*
 * Checks where layout groups put their children and how large they make them. Each test adds a
 * group component to one shared 600×300 rectangle, creates children, runs ui.Layout() and compares
 * pixel bounds relative to the group's corner. Changing a setting does not move anything by itself
 * in these tests, so Layout() is called again before bounds are read a second time. Sizes come
 * from the children's own sizeDelta where the group does not control them, and otherwise from
 * LayoutElement values or text.
 */
#include <vector>

#include "UiTestSupport.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"

namespace {

using eng::Vec2;
using ui_test::UiTest;

class LayoutGroups : public UiTest {
protected:
    // A 600×300 group whose upper-left corner is at screen (100, 100).
    eng::RectTransform* group = nullptr;
    void SetUp() override {
        UiTest::SetUp();
        group = eng::CreateUiObject(world(), "Group", root);
        // Anchor and pivot are both the upper-left corner. Positions have y up, so -100 moves the
        // group 100 pixels down.
        group->SetFixed({0, 1}, {600, 300}, {100, -100}, {0, 1});
    }
    // Children are laid out in the order they are created here. The size counts only on an axis
    // the group does not control, which is why tests with controlled axes pass 0 there.
    std::vector<eng::RectTransform*> Children(int n, Vec2 size) {
        std::vector<eng::RectTransform*> out;
        for (int i = 0; i < n; ++i) {
            eng::RectTransform* c = eng::CreateUiObject(world(), "Child", group);
            c->sizeDelta = size;
            out.push_back(c);
        }
        return out;
    }
    // Child bounds relative to the group's upper-left corner, in pixels (y down).
    eng::ClipRectF Rel(eng::RectTransform* c) {
        // The 100s repeat the group's offset from SetUp; moving the group means changing both.
        // Width and height are left as they are.
        eng::ClipRectF b = c->ScreenBounds();
        b.x -= 100;
        b.y -= 100;
        return b;
    }
};

TEST_F(LayoutGroups, HorizontalRowUsesPaddingSpacingAndAlignment) {
    auto* h = group->gameObject().AddComponent<eng::HorizontalLayoutGroup>();
    // The order is left, right, top, bottom, as the expected bounds show: the row starts at (10,
    // 5), and the lower-right block ends 20 from the right and 15 from the bottom.
    h->padding = {10, 20, 5, 15};
    h->spacing = 10;
    h->childForceExpandWidth = h->childForceExpandHeight = false;
    auto kids = Children(3, {100, 50});
    ui.Layout();
    // Each step is the child's width plus the spacing, 100 + 10, so the row starts at 10, 120 and
    // 230. The whole block is 3 * 100 + 2 * 10 = 320 wide, the figure used for the lower-right
    // case.
    ui_test::ExpectBounds(Rel(kids[0]), 10, 5, 100, 50);
    ui_test::ExpectBounds(Rel(kids[1]), 120, 5, 100, 50);
    ui_test::ExpectBounds(Rel(kids[2]), 230, 5, 100, 50);
    // Lower-right: the block sits against the right and bottom padding.
    h->childAlignment = eng::TextAnchor::LowerRight;
    ui.Layout();
    ui_test::ExpectBounds(Rel(kids[2]), 600 - 20 - 100, 300 - 15 - 50, 100, 50);
    ui_test::ExpectBounds(Rel(kids[0]), 600 - 20 - 320, 300 - 15 - 50, 100, 50);
}

TEST_F(LayoutGroups, ControlledRowSharesSurplusByFlexibleWeight) {
    auto* h = group->gameObject().AddComponent<eng::HorizontalLayoutGroup>();
    h->padding = {10, 10, 10, 10};
    h->spacing = 20;
    h->childControlWidth = h->childControlHeight = true;
    h->childForceExpandWidth = false;
    h->childForceExpandHeight = true;
    auto kids = Children(3, {0, 0});
    for (int i = 0; i < 3; ++i) {
        auto* le = kids[static_cast<size_t>(i)]->gameObject().AddComponent<eng::LayoutElement>();
        le->preferredWidth = 100;
        // The weights 0, 1 and 2 add up to 3, so one share of the 240 surplus is 80. The widths
        // become 100, 180 and 260, and the last child ends at 590, just at the right padding.
        le->flexibleWidth = i == 2 ? 2.0f : (i == 1 ? 1.0f : 0.0f);
    }
    ui.Layout();
    // Inner 580, minus 40 of spacing, minus 300 preferred = 240 surplus: 0, 80 and 160.
    ui_test::ExpectBounds(Rel(kids[0]), 10, 10, 100, 280);
    ui_test::ExpectBounds(Rel(kids[1]), 130, 10, 180, 280);
    ui_test::ExpectBounds(Rel(kids[2]), 330, 10, 260, 280);
}

TEST_F(LayoutGroups, ShortRowShrinksFromPreferredTowardsMin) {
    // The row is narrowed to 300 so that the preferred widths cannot fit. The shrink factor is
    // (300 - 200) / (400 - 200) = 0.5, giving each child 100 + 0.5 * 100 = 150.
    group->sizeDelta = {300, 100};
    auto* h = group->gameObject().AddComponent<eng::HorizontalLayoutGroup>();
    h->childControlWidth = true;
    auto kids = Children(2, {0, 0});
    for (auto* k : kids) {
        auto* le = k->gameObject().AddComponent<eng::LayoutElement>();
        le->minWidth = 100;
        le->preferredWidth = 200;
    }
    ui.Layout();
    // 300 available, 200 min, 400 preferred: half way between min and preferred.
    EXPECT_NEAR(Rel(kids[0]).width, 150, 1e-3f);
    EXPECT_NEAR(Rel(kids[1]).x, 150, 1e-3f);
}

TEST_F(LayoutGroups, VerticalColumnStacksDownwardsCentred) {
    auto* v = group->gameObject().AddComponent<eng::VerticalLayoutGroup>();
    v->padding = {0, 0, 10, 0};
    v->spacing = 5;
    v->childAlignment = eng::TextAnchor::UpperCenter;
    v->childForceExpandWidth = v->childForceExpandHeight = false;
    auto kids = Children(3, {200, 40});
    ui.Layout();
    // Centred, a child of 200 in 600 starts at x 200. Going down, each step is 40 + 5, so the tops
    // are at 10, 55 and 100.
    for (int i = 0; i < 3; ++i)
        ui_test::ExpectBounds(Rel(kids[static_cast<size_t>(i)]), 200, 10 + 45.0f * static_cast<float>(i), 200,
                              40);
    // A child that opts out keeps its own place and the others close the gap.
    kids[0]->gameObject().AddComponent<eng::LayoutElement>()->ignoreLayout = true;
    ui.Layout();
    ui_test::ExpectBounds(Rel(kids[1]), 200, 10, 200, 40);
    ui_test::ExpectBounds(Rel(kids[2]), 200, 55, 200, 40);
}

TEST_F(LayoutGroups, GridFillsRowsWithCellSizeAndSpacing) {
    auto* g = group->gameObject().AddComponent<eng::GridLayoutGroup>();
    g->padding = {10, 10, 10, 10};
    g->cellSize = {100, 60};
    g->spacing = {10, 20};
    g->constraint = eng::GridLayoutGroup::Constraint::FixedColumnCount;
    g->constraintCount = 2;
    // The odd size of 7 shows that the grid ignores a child's own size and imposes cellSize.
    auto kids = Children(5, {7, 7});
    ui.Layout();
    ui_test::ExpectBounds(Rel(kids[0]), 10, 10, 100, 60);
    ui_test::ExpectBounds(Rel(kids[1]), 120, 10, 100, 60);
    ui_test::ExpectBounds(Rel(kids[2]), 10, 90, 100, 60);
    // With two columns the fifth child opens the third row: y = 10 + 2 * (60 + 20) = 170. In the
    // flexible layout it is in the fifth column at x = 10 + 4 * 110 = 450.
    ui_test::ExpectBounds(Rel(kids[4]), 10, 170, 100, 60);
    // Flexible: as many columns as fit in 580 (5 of 110), so the fifth child stays on the first row.
    g->constraint = eng::GridLayoutGroup::Constraint::Flexible;
    ui.Layout();
    ui_test::ExpectBounds(Rel(kids[4]), 450, 10, 100, 60);
    // Axis 1 is the vertical one. The result depends on the column count, so it is measured after
    // the switch to five columns.
    const eng::LayoutSizes h = g->Measure(*group, 1);
    EXPECT_NEAR(h.preferred, 80, 1e-3f) << "one row of 60 plus padding";
}

TEST_F(LayoutGroups, ContentSizeFitterWrapsAColumnOfChildren) {
    auto* v = group->gameObject().AddComponent<eng::VerticalLayoutGroup>();
    v->spacing = 10;
    v->padding = {5, 5, 5, 5};
    // The children have no height of their own, so the column must control it for their preferred
    // 50 to take effect. The fitter then replaces the group's 300 with the column's preferred
    // height: 200 for the children, 30 of spacing and 10 of padding, 240 in all.
    v->childControlHeight = true;
    v->childForceExpandHeight = false;
    auto* fit = group->gameObject().AddComponent<eng::ContentSizeFitter>();
    fit->verticalFit = eng::ContentSizeFitter::Fit::PreferredSize;
    auto kids = Children(4, {100, 0});
    for (auto* k : kids) k->gameObject().AddComponent<eng::LayoutElement>()->preferredHeight = 50;
    ui.Layout();
    EXPECT_NEAR(group->rect().height, 4 * 50 + 3 * 10 + 10, 1e-3f);
    ui_test::ExpectBounds(Rel(kids[3]), 5, 5 + 3 * 60, 100, 50);
}

// A wrapped label's height depends on its width, so the column has to settle widths before it asks
// for heights. No spacing or padding is set, and the second label is expected to start just where
// the first ends.
TEST_F(LayoutGroups, ControlledColumnGivesWrappedLabelsTheirHeight) {
    auto* v = group->gameObject().AddComponent<eng::VerticalLayoutGroup>();
    v->childControlWidth = v->childControlHeight = true;
    v->childForceExpandHeight = false;
    auto kids = Children(2, {0, 0});
    auto* shortText = kids[0]->gameObject().AddComponent<eng::Text>();
    shortText->text = "One line";
    shortText->fontSize = 30;
    auto* longText = kids[1]->gameObject().AddComponent<eng::Text>();
    longText->text = "This label has far too many words to fit on a single line of six hundred units";
    longText->fontSize = 30;
    ui.Layout();
    EXPECT_GT(Rel(kids[1]).height, 1.8f * Rel(kids[0]).height) << "the long label wraps onto more lines";
    EXPECT_NEAR(Rel(kids[1]).y, Rel(kids[0]).height, 1e-3f);
    // Rebuilding the text for the final rectangle confirms that the height given by the column
    // really holds the wrapped lines.
    EXPECT_GT(longText->Rebuild(*kids[1]).lineCount, 1);
    EXPECT_TRUE(longText->Rebuild(*kids[1]).fits);
}

}  // namespace
