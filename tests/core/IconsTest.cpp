// The game's interface icons (assets/ui/icons.json) once the game has registered them: the file reads clean,
// every icon is a picture of its own on the shared sheet, and every icon the game's screens, data and code
// name exists.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/ContentRegistration.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/render/Image.h"
#include "engine/ui/IconFactory.h"

namespace {

// Loads the shipped icon file into the icon factory and checks the result by name, by pixel and by
// use. The fixture clears the factory, registers the icons and keeps the number of warnings and
// errors logged meanwhile. One test compares the names in order, one reads each icon's cell on the
// shared sheet, and one gathers icon names from the game's JSON files and looks each of them up.
// The factory is class-wide, so it is cleared before and after every test.
const std::filesystem::path kAssets = SLOWSHOT_ASSETS_DIR;

class GameIcons : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::IconFactory::Clear();
        // The capture ends with SetUp, so its count is copied into problems for a test to read
        // later.
        eng::log::Capture capture;
        RegisterIcons(kAssets, types);
        problems = capture.Count(eng::log::Level::Warning) + capture.Count(eng::log::Level::Error);
    }
    void TearDown() override { eng::IconFactory::Clear(); }

    eng::TypeRegistry types;
    size_t problems = 0;
};

// Every icon name a file names: an image's "icon" (but the panel and picture paths) and the values of the
// Database's "sprites" (game key -> icon name).
void CollectIconNames(const nlohmann::json& j, std::set<std::string>& out) {
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == "icon" && it.value().is_string()) out.insert(it.value().get<std::string>());
            // Iterating a JSON object visits its values, so the icon names are collected here and
            // the game keys are not.
            if (it.key() == "sprites" && it.value().is_object())
                for (const auto& icon : *it)
                    if (icon.is_string()) out.insert(icon.get<std::string>());
            // Descends into every value, including those just matched, so names are found at any
            // depth. Strings and numbers end the recursion, and the set drops repeats.
            CollectIconNames(it.value(), out);
        }
    } else if (j.is_array()) {
        for (const auto& e : j) CollectIconNames(e, out);
    }
}

TEST_F(GameIcons, TheShippedFileRegistersEveryIconInSheetOrderWithoutAProblem) {
    EXPECT_EQ(problems, 0u);
    // The whole vector is compared, so adding, removing or moving an icon in the file means
    // updating this list too.
    EXPECT_EQ(eng::IconFactory::Names(),
              (std::vector<std::string>{"coin",      "gem",       "key",   "gear",     "lock",       "video",
                                        "play",      "pause",     "home",  "arrow_left", "arrow_right", "arrow_up",
                                        "star",      "check",     "cross", "chest",    "hand",       "heart",
                                        "sound_on",  "sound_off", "music", "vibration", "crown",     "surprise",
                                        "help",      "anger",     "bag",   "restart"}));
}

TEST_F(GameIcons, EveryIconIsAPaintedColourfulPicture) {
    std::set<std::vector<uint8_t>> distinct;
    eng::ImagePtr sheet;
    for (const std::string& name : eng::IconFactory::Names()) {
        eng::SpritePtr s = eng::IconFactory::Get(name);
        ASSERT_TRUE(s && s->image) << name;
        if (!sheet) sheet = s->image;
        EXPECT_EQ(s->image, sheet) << "all icons share one sheet";
        EXPECT_EQ(s->width, eng::IconFactory::kSize);
        const eng::Image& img = *s->image;
        int opaque = 0, edge = 0;
        std::set<uint32_t> colours;
        std::vector<uint8_t> pixels;
        for (int y = s->y; y < s->y + s->height; ++y)
            for (int x = s->x; x < s->x + s->width; ++x) {
                // Every pixel of the cell feeds four measures: solid pixels, half-transparent edge
                // pixels, distinct colours and a signature for comparing icons.
                const eng::Color c = img.GetPixel(x, y);
                opaque += c.a > 0.9f;
                edge += c.a > 0.05f && c.a < 0.9f;
                // Each channel is cut to 16 levels and packed into 12 bits, so slight shading does
                // not count as a new colour. For example, red 1, green 0.5 and blue 0 give 15, 7
                // and 0, which is 0xF70.
                colours.insert((static_cast<uint32_t>(c.r * 15) << 8) |
                               (static_cast<uint32_t>(c.g * 15) << 4) | static_cast<uint32_t>(c.b * 15));
                // The signature holds red and alpha only, so two icons that differ just in green
                // or blue would count as alike.
                pixels.push_back(static_cast<uint8_t>(c.r * 255));
                pixels.push_back(static_cast<uint8_t>(c.a * 255));
            }
        // The limits reject both a nearly empty cell and a filled block: of 10,000 pixels, more
        // than 800 and fewer than 8,500 must be solid.
        const float fill = static_cast<float>(opaque) / static_cast<float>(s->width * s->height);
        EXPECT_GT(fill, 0.08f) << name;
        EXPECT_LT(fill, 0.85f) << name;
        EXPECT_GT(edge, 100) << name << ": edges must be anti-aliased";
        EXPECT_GE(colours.size(), 4u) << name << ": outline, body and sheen at least";
        EXPECT_TRUE(distinct.insert(pixels).second) << name << " looks like another icon";
        // The gutter around the cell stays clear, so filtering never picks up a neighbour.
        EXPECT_EQ(img.GetPixel(s->x - 1, s->y + s->height / 2).a, 0.0f) << name;
        // The cell covers columns x to x + width - 1, so this is the first column past it. Both
        // sides are sampled at half height only.
        EXPECT_EQ(img.GetPixel(s->x + s->width, s->y + s->height / 2).a, 0.0f) << name;
    }
    EXPECT_EQ(eng::IconFactory::Get("coin"), eng::IconFactory::Get("coin")) << "made once and shared";
    EXPECT_EQ(eng::IconFactory::RoundedPanel()->image, sheet);
}

TEST_F(GameIcons, EveryIconTheGameNamesExists) {
    // The icons the screens' code asks for by name.
    std::set<std::string> named = {"lock", "video", "star", "chest", "coin", "cross"};
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kAssets)) {
        // The icon file itself is skipped because it defines the icons; the test is after the
        // places that use them.
        if (entry.path().extension() != ".json" || entry.path() == kAssets / "ui" / "icons.json") continue;
        std::ifstream in(entry.path());
        // Parses without exceptions and allows comments. A file that fails to parse yields a
        // discarded value, which is neither object nor array and so adds no names.
        CollectIconNames(nlohmann::json::parse(in, nullptr, false, true), named);
    }
    // Guards against a walk that finds nothing and passes. Six names are there from the start, so
    // at least 15 more must come from the files.
    EXPECT_GT(named.size(), 20u) << "the screens' icons and the characters' signs";
    for (const std::string& name : named) {
        if (name == "panel" || name.find('/') != std::string::npos) continue;  // the panel, picture files
        // The iterators come from separate calls, so Names() has to return a reference to one list
        // and not a fresh copy.
        EXPECT_NE(std::find(eng::IconFactory::Names().begin(), eng::IconFactory::Names().end(), name),
                  eng::IconFactory::Names().end())
            << name;
    }
}

}  // namespace
