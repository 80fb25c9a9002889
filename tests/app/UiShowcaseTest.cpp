// The interface showcase (`slowshot --showcase-ui`): one of every widget with the game's icons.
#include <gtest/gtest.h>

#include <set>

#include "app/UiShowcase.h"
#include "core/ContentRegistration.h"
#include "engine/assets/RegisterEngineTypes.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/ui/IconFactory.h"
#include "engine/ui/UiTestSupport.h"

namespace {

using ui_test::UiTest;

// Builds the showcase canvas in the test world, runs two frames, then checks the draw list and a
// touch at the centre of the play button. Engine types and icons are registered before the build,
// and the log capture is opened before it too, so that warnings raised while building are counted.
TEST_F(UiTest, ShowcaseBuildsDrawsAndAnswersTouches) {
    eng::RegisterEngineTypes(eng::TypeRegistry::Shared());
    RegisterIcons(SLOWSHOT_ASSETS_DIR, eng::TypeRegistry::Shared());
    ui.SetScreenSize(1080, 1920);
    eng::log::Capture capture;
    eng::Canvas* c = app::BuildUiShowcase(world());
    ASSERT_TRUE(c);
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 0u) << "every icon it shows is one of the game's";
    Frames(2);
    const eng::DrawList2D& dl = ui.drawList();
    EXPECT_GT(dl.commands.size(), 10u);
    // A set of raw pointers counts distinct images however many commands share one; commands
    // without a texture would share one null entry.
    std::set<const eng::Image*> textures;
    for (const auto& cmd : dl.commands) textures.insert(cmd.texture.get());
    EXPECT_TRUE(textures.count(eng::IconFactory::RoundedPanel()->image.get()));
    EXPECT_LE(textures.size(), 3u)
        << "plain colour, the icon sheet and the font atlas: nothing else to upload";
    eng::GameObject* play = world().Find("Showcase/PlayButton");
    ASSERT_TRUE(play);
    auto* rt = play->GetComponent<eng::RectTransform>();
    const eng::ClipRectF b = rt->ScreenBounds();
    eng::Graphic* hit = ui.Raycast({b.x + b.width / 2, b.y + b.height / 2});
    ASSERT_TRUE(hit);
    // The ray may hit a graphic nested in the button, so ancestry is tested, not identity.
    EXPECT_TRUE(hit->transform().IsChildOf(play->transform()));
    for (const auto& v : dl.vertices) {
        EXPECT_GE(v.position.x, -2000.0f);
        EXPECT_LE(v.position.x, 4000.0f);
    }
}

}  // namespace
