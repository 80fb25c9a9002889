// `slowshot levels map`: a level drawn from above with its overlay, as a designer runs it. The picture must
// hold the level itself and the overlay's marks in their colours: the route, the area entries, the enemies.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/render/Image.h"
#include "engine/render/RenderData.h"
#include "support/EngineTest.h"

namespace {

int Slowshot(const std::string& args, std::string* out = nullptr) {
    const char* bin = std::getenv("SLOWSHOT_TEST_BINARY");
    if (!bin) return -1;
    FILE* pipe = popen((std::string("'") + bin + "' " + args + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    char buffer[4096];
    std::string text;
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    const int status = pclose(pipe);
    if (out) *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Pixels within a few steps of an exact colour.
int Count(const eng::Image& img, int r, int g, int b) {
    int n = 0;
    for (size_t i = 0; i + 3 < img.rgba.size(); i += 4)
        n += std::abs(img.rgba[i] - r) <= 3 && std::abs(img.rgba[i + 1] - g) <= 3 &&
             std::abs(img.rgba[i + 2] - b) <= 3;
    return n;
}

class LevelsMap : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("SLOWSHOT_TEST_BINARY")) GTEST_SKIP() << "SLOWSHOT_TEST_BINARY is not set";
    }
    testing_support::TempDir dir;
};

TEST_F(LevelsMap, ALevelIsDrawnFromAboveWithItsRouteAreasAndEnemies) {
    ASSERT_EQ(Slowshot("levels map level_07 --out " + (dir / "map.png").string() + " --log-level off"), 0);
    const eng::ImagePtr img = eng::LoadTexture("map", dir.path());
    ASSERT_NE(img, nullptr);
    EXPECT_GT(img->height, img->width) << "level 7 is a long lane: the picture is tall";
    EXPECT_GT(Count(*img, 255, 255, 255), 800) << "the route";
    EXPECT_GT(Count(*img, 64, 242, 89), 400) << "two area entries";
    EXPECT_GT(Count(*img, 230, 38, 31), 6 * 60) << "six enemies";
    // The level itself is there: its grass floor's green fills much of the picture.
    int greenish = 0;
    for (size_t i = 0; i + 3 < img->rgba.size(); i += 4)
        greenish += img->rgba[i + 1] > img->rgba[i] + 30 && img->rgba[i + 1] > img->rgba[i + 2] + 30;
    EXPECT_GT(greenish, img->width * img->height / 5);
}

TEST_F(LevelsMap, AllDrawsEveryLevelOfThePacksAndAnUnknownLevelIsRefused) {
    std::string out;
    ASSERT_EQ(Slowshot("levels map --all --out " + (dir / "maps").string() + " --log-level off", &out), 0)
        << out;
    EXPECT_NE(eng::LoadTexture("maps/level_01", dir.path()), nullptr);
    EXPECT_NE(eng::LoadTexture("maps/level_10", dir.path()), nullptr);
    EXPECT_EQ(
        Slowshot("levels map no_such_level --out " + (dir / "x.png").string() + " --log-level off", &out), 1);
    EXPECT_NE(out.find("no level \"levels/no_such_level\""), std::string::npos) << out;
    EXPECT_EQ(Slowshot("levels map --out " + (dir / "x.png").string() + " --log-level off", &out), 1)
        << "neither a level nor --all";
}

}  // namespace
