// The draw list is built only for a frame that something draws: headless frames nobody draws build none, and
// the list built on asking is the frame's own.
#include "UiTestSupport.h"

namespace {

using ui_test::UiTest;

TEST_F(UiTest, FramesNobodyDrawsBuildNoDrawList) {
    Img(Box(root, 500, 400, 200, 100));
    const uint64_t before = ui.drawListBuilds();
    Frames(5);
    EXPECT_EQ(ui.drawListBuilds(), before) << "no one drew these frames";
    // Hit tests still see the layout.
    EXPECT_TRUE(ui.IsPointerOverUI({500, 400}));
    EXPECT_FALSE(ui.IsPointerOverUI({100, 100}));
}

TEST_F(UiTest, AskingBuildsTheDrawListOncePerLayout) {
    Img(Box(root, 500, 400, 200, 100));
    Frames(1);
    const uint64_t before = ui.drawListBuilds();
    EXPECT_EQ(ui.drawList().vertices.size(), 4u);
    EXPECT_EQ(ui.drawList().vertices.size(), 4u);
    EXPECT_EQ(ui.drawListBuilds(), before + 1) << "the second ask reuses the list";
    Frames(1);
    EXPECT_EQ(ui.drawList().vertices.size(), 4u);
    EXPECT_EQ(ui.drawListBuilds(), before + 2) << "a new layout, a new list";
}

TEST_F(UiTest, DrawListAskedAfterTheFrameLeavesOutWhatTheFrameDestroyed) {
    eng::UiImage* kept = Img(Box(root, 500, 400, 200, 100));
    eng::UiImage* gone = Img(Box(root, 100, 100, 50, 50));
    ASSERT_NE(kept, nullptr);
    world().Destroy(&gone->gameObject());
    Frames(1);  // laid out before the end of the frame released the destroyed image
    ASSERT_EQ(ui.drawList().commands.size(), 1u);
    EXPECT_EQ(ui.drawList().vertices.size(), 4u) << "only the kept image";
}

}  // namespace
