// Which --from texts are the machine's own: an address a platform lists, or any host address of a
// listed loopback interface's network. A real network card's network is never widened.

#include "cli/own_address.h"

#include <gtest/gtest.h>

namespace tally::cli {
namespace {

const std::vector<SystemAddress> kMachine = {
    {"lo", "127.0.0.1", "127.255.255.255", "255.0.0.0"},
    {"eth0", "192.168.1.5", "192.168.1.255", "255.255.255.0"},
    {"tun0", "10.8.0.2", std::nullopt, ""},
};

struct OwnCase {
    const char* name;
    const char* from;
    const char* interfaceName;  // nullptr: refused
    const char* broadcast;
};

const OwnCase kCases[] = {
    {"listed_loopback", "127.0.0.1", "lo", "127.255.255.255"},
    {"listed_card", "192.168.1.5", "eth0", "192.168.1.255"},
    {"listed_point_to_point", "10.8.0.2", "tun0", nullptr},
    {"other_loopback_host", "127.4.0.1", "lo", "127.255.255.255"},
    {"loopback_network_number", "127.0.0.0", nullptr, nullptr},
    {"loopback_broadcast", "127.255.255.255", nullptr, nullptr},
    {"other_host_of_a_card", "192.168.1.6", nullptr, nullptr},
    {"not_canonical", "127.4.0.01", nullptr, nullptr},
    {"not_an_address", "localhost", nullptr, nullptr},
};

class OwnEntry : public ::testing::TestWithParam<OwnCase> {};

TEST_P(OwnEntry, TakesOnlyTheMachinesAddresses) {
    const OwnCase& c = GetParam();
    const std::optional<SystemAddress> own = ownEntry(kMachine, c.from);
    if (c.interfaceName == nullptr) {
        EXPECT_FALSE(own.has_value()) << own->interfaceName;
        return;
    }
    ASSERT_TRUE(own.has_value());
    EXPECT_EQ(own->addr, c.from);
    EXPECT_EQ(own->interfaceName, c.interfaceName);
    EXPECT_EQ(own->broadcast, c.broadcast ? std::optional<std::string>(c.broadcast) : std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Machine, OwnEntry, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<OwnCase>& info) {
                             return std::string(info.param.name);
                         });

// A loopback interface without a netmask widens nothing.
TEST(OwnEntryWithoutNetmask, TakesOnlyTheListedAddress) {
    const std::vector<SystemAddress> machine = {{"lo", "127.0.0.1", "127.255.255.255", ""}};
    EXPECT_TRUE(ownEntry(machine, "127.0.0.1").has_value());
    EXPECT_FALSE(ownEntry(machine, "127.4.0.1").has_value());
}

}  // namespace
}  // namespace tally::cli
