// Which of the platform's address entries keep a broadcast address: only those from which a
// broadcast reaches other hosts. The rows are what Qt reports on Linux for each kind of entry
// (read from `tally-cli interfaces` with the links made by hand in a network namespace).

#include <gtest/gtest.h>

#include "netif/system_addresses.h"

namespace tally {
namespace {

struct JudgedCase {
    const char* name;
    PlatformAddress reported;
    std::optional<std::string> broadcast;  // what the entry keeps
};

void PrintTo(const JudgedCase& c, std::ostream* os) {
    *os << c.name;
}

PlatformAddress entry(const char* addr, std::optional<std::string> broadcast, const char* netmask,
                      bool pointToPoint = false) {
    return {{"if", addr, std::move(broadcast), netmask}, pointToPoint};
}

class JudgedAddress : public ::testing::TestWithParam<JudgedCase> {};

TEST_P(JudgedAddress, KeepsABroadcastOnlyWhereItReachesAnotherHost) {
    const JudgedCase& c = GetParam();
    const SystemAddress judged = judgedAddress(c.reported);
    EXPECT_EQ(judged.broadcast, c.broadcast);
    // Everything else stays as reported: the address is still the machine's own.
    EXPECT_EQ(judged.addr, c.reported.entry.addr);
    EXPECT_EQ(judged.netmask, c.reported.entry.netmask);
    EXPECT_EQ(judged.interfaceName, c.reported.entry.interfaceName);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, JudgedAddress,
    ::testing::Values(
        JudgedCase{"Card", entry("192.168.1.5", "192.168.1.255", "255.255.255.0"), "192.168.1.255"},
        JudgedCase{"Loopback", entry("127.0.0.1", "127.255.255.255", "255.0.0.0"),
                   "127.255.255.255"},
        // Linux: "inet 10.8.0.2 peer 10.8.0.1/32" on a tun device comes with its own address.
        JudgedCase{"TunnelWithOwnAddress", entry("10.8.0.2", "10.8.0.2", "255.255.255.255", true),
                   std::nullopt},
        // A point-to-point link whose platform gives the peer in that place.
        JudgedCase{"TunnelWithPeer", entry("10.8.0.2", "10.8.0.1", "255.255.255.0", true),
                   std::nullopt},
        JudgedCase{"TunnelWithoutBroadcast", entry("10.8.0.2", std::nullopt, "", true),
                   std::nullopt},
        JudgedCase{"SlashThirtyTwo", entry("10.9.0.5", "10.9.0.5", "255.255.255.255"),
                   std::nullopt},
        // The lower host of a /31: the top address is its peer, not a broadcast.
        JudgedCase{"SlashThirtyOne", entry("10.11.0.4", "10.11.0.5", "255.255.255.254"),
                   std::nullopt},
        JudgedCase{"OwnAddressAsBroadcast", entry("10.0.0.5", "10.0.0.5", ""), std::nullopt},
        JudgedCase{"SlashThirty", entry("10.12.0.1", "10.12.0.3", "255.255.255.252"), "10.12.0.3"},
        JudgedCase{"NoNetmaskGiven", entry("10.0.0.5", "10.0.0.255", ""), "10.0.0.255"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tally
