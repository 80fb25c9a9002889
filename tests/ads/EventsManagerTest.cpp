/*
 * Checks two static helpers for event parameters, one that normalises text values and one that
 * writes an event as a single log line; neither needs a world or a started kit.
 */
#include "ads/EventsManager.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"

namespace {

using Core::EventsManager;

TEST(EventsManager, RemoveSpaceAndUppersLowersStringsKeepsOrderAndOtherValues) {
    const EventsManager::Parameters in{{"Skin Name", std::string("Golden Gun X")},
                                       {"level", 7},
                                       {"price", 1.5f},
                                       {"Rare", true},
                                       {"a", std::string("  ")}};
    // Only text values change: "Golden Gun X" becomes golden_gun_x and two spaces become two
    // underscores. The key "Skin Name" keeps its space and capitals.
    const EventsManager::Parameters out = EventsManager::RemoveSpaceAndUppers(in);
    const EventsManager::Parameters expected{{"Skin Name", std::string("golden_gun_x")},
                                             {"level", 7},
                                             {"price", 1.5f},
                                             {"Rare", true},
                                             {"a", std::string("__")}};
    EXPECT_EQ(out, expected);
}

TEST(EventsManager, DebugEventParametrsWritesOneLineInTheLogViewersMarkup) {
    eng::log::Capture capture(true);
    // The separator follows the last parameter too, hence the " , }" at the end of the expected
    // text.
    EventsManager::DebugEventParametrs("gift", {{"giftType", std::string("chestRoom")}, {"level", 0}});
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].text,
              "Event Sended: gift = { [<color=yellow>giftType: chestRoom</color>] ,  "
              "[<color=yellow>level: 0</color>] , }");
}

}  // namespace
