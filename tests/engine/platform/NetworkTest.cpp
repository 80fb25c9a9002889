// Network reachability: the rule over interfaces, and the override tests use.
#include <gtest/gtest.h>

#include "engine/platform/Network.h"

namespace {

using Iface = eng::Network::Interface;

// Tests reachability at two levels: the pure rule ReachableFrom, fed with hand-made interface
// lists, and the calls that look at the running machine. Each Row pairs a list with the expected
// answer, and the parameterised test applies the rule to it, so a new case needs only another Row.
// The override is static state shared by the whole process, so a test that sets it has to clear it
// again.
struct Row {
    // Becomes the last part of the generated test's name, so it must be unique within the table
    // and made of letters and digits only.
    const char* name;
    std::vector<Iface> interfaces;
    bool reachable;
};

class ReachabilityTable : public testing::TestWithParam<Row> {};

TEST_P(ReachabilityTable, Rule) {
    EXPECT_EQ(eng::Network::ReachableFrom(GetParam().interfaces), GetParam().reachable);
}

const Iface kLoopback{"lo", true, true, true, true, true};
const Iface kEthUp{"eth0", true, true, false, true, false};
const Iface kEthDown{"eth0", false, false, false, true, false};
const Iface kEthNoCarrier{"eth0", true, false, false, true, false};
const Iface kWifiNoAddress{"wlan0", true, true, false, false, false};
// Has the same flags as kWifiNoAddress: a link-local address is represented as having no usable
// address at all.
const Iface kLinkLocalOnly{"eth1", true, true, false, false, false};
const Iface kIpv6Only{"eth2", true, true, false, false, true};

// LoopbackOnly and EthernetDown contain a loopback with every flag set and still expect false, so
// loopback never counts. EthernetUp shows that one usable interface beside it is enough.
INSTANTIATE_TEST_SUITE_P(Interfaces, ReachabilityTable,
                         testing::Values(Row{"Nothing", {}, false}, Row{"LoopbackOnly", {kLoopback}, false},
                                         Row{"EthernetUp", {kLoopback, kEthUp}, true},
                                         Row{"EthernetDown", {kLoopback, kEthDown}, false},
                                         Row{"NoCarrier", {kEthNoCarrier}, false},
                                         Row{"NoAddress", {kWifiNoAddress}, false},
                                         Row{"LinkLocalIpv6Only", {kLinkLocalOnly}, false},
                                         Row{"RoutableIpv6", {kIpv6Only}, true}),
                         [](const testing::TestParamInfo<Row>& i) { return std::string(i.param.name); });

TEST(Network, OverrideWinsAndCanBeCleared) {
    // Taken from the live interface list, so the override below is the opposite of the real answer
    // on any machine and cannot agree with it by chance.
    const bool platform = eng::Network::ReachableFrom(eng::Network::ListInterfaces());
    eng::Network::SetOverride(!platform);
    EXPECT_EQ(eng::Network::IsReachable(), !platform);
    // Needed for the last check and also for later tests in the process, which would otherwise see
    // the forced answer.
    eng::Network::SetOverride(std::nullopt);
    EXPECT_FALSE(eng::Network::override().has_value());
    EXPECT_EQ(eng::Network::IsReachable(), platform);
}

TEST(Network, ListsTheLoopbackInterface) {
    // Every Linux machine, containers included, has a loopback interface that is up.
    bool sawLoopback = false;
    for (const auto& i : eng::Network::ListInterfaces()) sawLoopback = sawLoopback || (i.loopback && i.up);
    EXPECT_TRUE(sawLoopback);
}

}  // namespace
