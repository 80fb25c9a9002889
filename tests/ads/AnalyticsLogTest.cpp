// The analytics file is rotated at its size limit, so it never grows without bound and no report is split.
#include "ads/AnalyticsLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/EngineTest.h"

namespace {

namespace fs = std::filesystem;
using Core::Advertisement::AnalyticsLog;

std::vector<int> Levels(const fs::path& file) {
    std::vector<int> out;
    std::ifstream in(file);
    for (std::string l; std::getline(in, l);) out.push_back(nlohmann::json::parse(l).at("level").get<int>());
    return out;
}

TEST(AnalyticsLog, TheFileIsRotatedAtItsLimitAndKeepsTheLatestReportsWhole) {
    testing_support::TempDir dir;
    AnalyticsLog log;
    log.SetPath(dir / "analytics.jsonl");
    log.maxBytes = 400;
    std::uintmax_t largest = 0;
    for (int level = 1; level <= 200; ++level) {
        ASSERT_TRUE(log.Append({{"event", "level_started"}, {"level", level}, {"timestamp", 1766469600}}));
        largest = std::max(largest, fs::file_size(log.path()));
    }
    EXPECT_LE(largest, log.maxBytes) << "the file never passes its limit";
    ASSERT_TRUE(fs::exists(log.rotatedPath()));
    EXPECT_LE(fs::file_size(log.rotatedPath()), log.maxBytes);
    EXPECT_EQ(log.rotatedPath(), dir / "analytics.jsonl.1");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2)
        << "one older file, not one per rotation";

    // The older file then the current one: the latest reports, in order, each line whole.
    std::vector<int> levels = Levels(log.rotatedPath());
    const std::vector<int> current = Levels(log.path());
    levels.insert(levels.end(), current.begin(), current.end());
    ASSERT_FALSE(current.empty());
    EXPECT_EQ(levels.back(), 200);
    for (size_t i = 1; i < levels.size(); ++i) EXPECT_EQ(levels[i], levels[i - 1] + 1);
}

}  // namespace
