// The registration as a whole: repeated calls, enum names, and the default font's assets root.
#include <gtest/gtest.h>

#include <string>

#include "engine/assets/RegisterEngineTypes.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Font.h"
#include "tests/support/EngineTest.h"

namespace registry_test {
namespace {

// Registering into a registry of its own twice leaves each field bound once and every type findable.
TEST(EngineTypes, RegisteringTwiceKeepsOneEntryPerType) {
    // A local registry keeps the counts independent of the shared one, which other fixtures
    // register into.
    eng::TypeRegistry r;
    eng::RegisterEngineTypes(r);
    const eng::ComponentType* first = r.FindComponent("Rigidbody");
    ASSERT_NE(first, nullptr);
    // Copied as a number before the second registration, because first points at the live entry
    // and would show any growth on both sides of the comparison.
    const size_t fields = first->fields.size();
    eng::RegisterEngineTypes(r);
    // The same address proves the entry was neither replaced nor moved, so pointers handed out
    // earlier remain usable.
    EXPECT_EQ(r.FindComponent("Rigidbody"), first);  // re-registered in place
    EXPECT_EQ(first->fields.size(), fields);
    EXPECT_TRUE(first->fields.count("mass"));
    // Lookup by C++ type must lead to the same entry as lookup by name; a second registration that
    // updated only one of the two indexes would show up here.
    EXPECT_EQ(r.FindComponent(typeid(eng::Rigidbody)), first);
    for (const char* name : {"BoxCollider",
                             "SphereCollider",
                             "CapsuleCollider",
                             "MeshCollider",
                             "CharacterJoint",
                             "HingeJoint",
                             "Canvas",
                             "CanvasGroup",
                             "RectTransform",
                             "UiImage",
                             "Text",
                             "Shadow",
                             "Outline",
                             "Selectable",
                             "Button",
                             "Toggle",
                             "ToggleGroup",
                             "Slider",
                             "ScrollRect",
                             "HorizontalLayoutGroup",
                             "VerticalLayoutGroup",
                             "GridLayoutGroup",
                             "LayoutElement",
                             "ContentSizeFitter",
                             "Mask",
                             "RectMask2D",
                             "AudioSource",
                             "AudioListener",
                             "Animator",
                             "NavMeshSource",
                             "NavMeshObstacle"})
        EXPECT_NE(r.FindComponent(name), nullptr) << name;
}

// Restores the compile-time root however the test ends.
struct FontRootGuard {
    // A failed ASSERT returns from the test early, but the destructor still runs, so the static
    // root does not leak into later tests.
    ~FontRootGuard() { eng::Font::SetAssetsRoot(SLOWSHOT_ASSETS_DIR); }
};

TEST(EngineTypes, DefaultFontFollowsTheAssetsRoot) {
    FontRootGuard guard;
    // Relies on earlier tests in the process having left the compile-time root in place.
    EXPECT_EQ(eng::Font::assetsRoot(), std::string(SLOWSHOT_ASSETS_DIR));
    // A folder with no font in it makes the default font fail to load.
    testing_support::TempDir empty;
    eng::Font::SetAssetsRoot(empty.path().string());
    EXPECT_EQ(eng::Font::assetsRoot(), empty.path().string());
    {
        // The inner block ends the capture before the root is restored, so only the failing
        // lookups are counted.
        eng::log::Capture capture;
        EXPECT_EQ(eng::Font::Default(), nullptr);
        // Errors and warnings are added together, so the test asks for exactly one line without
        // fixing its level.
        EXPECT_EQ(capture.Count(eng::log::Level::Error) + capture.Count(eng::log::Level::Warning), 1u);
        EXPECT_EQ(eng::Font::Default(), nullptr);  // tried once per root: no second line
        EXPECT_EQ(capture.Count(eng::log::Level::Error) + capture.Count(eng::log::Level::Warning), 1u);
    }
    // Setting a root must also drop the remembered failure. If it did not, Default() would keep
    // returning null although the font can be found again.
    eng::Font::SetAssetsRoot(SLOWSHOT_ASSETS_DIR);
    const eng::FontPtr font = eng::Font::Default();
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->HasGlyph(U'A'));
}

}  // namespace
}  // namespace registry_test
