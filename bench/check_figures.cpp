// The pre-show check's figure: how long the rules take over a large studio.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>

#include "bench/figures.h"
#include "rules/preshow_check.h"

namespace tally::bench {

namespace {

// Every kind of finding there is; the studio below must give each of them at least once, and the
// figure says how many it gave.
constexpr FindingKind kEveryKind[] = {
    FindingKind::SameAddress,         FindingKind::OutsideNetwork,
    FindingKind::BadSwitcher,         FindingKind::TestMode,
    FindingKind::SameMacTwoAddresses, FindingKind::SwitcherOutsideNetwork,
    FindingKind::FirmwareBelow435,    FindingKind::FirmwareBelow434,
    FindingKind::MixedFirmware,       FindingKind::SharedChannel,
    FindingKind::SameInputTwice,      FindingKind::Dhcp,
    FindingKind::StoppedAnswering,
};

// `count` nodes, most in 10.2.0.0/16 (one in 101 outside it), that give every kind of finding
// somewhere: shared channels (seven groups), mixed and old firmware (43.4 and 43.3), test mode,
// DHCP, bad switcher addresses (unset, the network's broadcast address) and outside ones,
// repeaters whose switcher address is not judged, doubled inputs, two nodes on one address,
// nodes that stopped answering; the poll's report adds a MAC pair from two addresses.
std::vector<CheckedNode> studio(int count) {
    std::vector<CheckedNode> nodes;
    for (int i = 0; i < count; ++i) {
        NodeRecord record;
        const int host = i + 10;
        record.addr = (i % 101 == 5 ? "10.3." : "10.2.") + std::to_string(host / 256) + "." +
                      std::to_string(host % 256);
        record.MACad = {"0x" + std::to_string(0x1a + (i + 1) / 256),
                        "0x" + std::to_string((i + 1) % 256)};
        record.IP_ATEM = i % 50 == 0   ? "0.0.0.0"
                         : i % 61 == 7 ? "10.2.255.255"
                         : i % 10 == 0 ? "192.168.1.240"
                                       : "10.2.0.2";
        record.Mixer_type = i % 29 == 3 ? 2 : 0;
        record.Tally_Ren[0] = i % 3 == 0 ? 9 : 20;
        for (int k = 1; k <= 20; ++k) record.Tally_Ren[static_cast<std::size_t>(k)] = k;
        if (i % 17 == 0) record.Tally_Ren[5] = 1;
        record.Channel = i % 7 + 1;
        record.DHCP = i % 4 == 0 ? 1 : 0;
        record.FW_NAMBER = {"43", i % 11 == 0 ? "3" : i % 19 == 0 ? "4" : "5"};
        record.Multi_Mode = 1;
        record.addrEPP = *record.addr;
        record.testmode = i % 13 == 0 ? 1 : 0;
        nodes.push_back({record, i % 37 != 0});
    }
    if (count > 2) nodes[2].record.addr = nodes[1].record.addr;
    return nodes;
}

}  // namespace

Figure preShowCheckTime(int count) {
    constexpr int kRuns = 50;
    Figure figure{"pre-show check over " + std::to_string(count) + " nodes (median of " +
                      std::to_string(kRuns) + ")",
                  "< 5 ms", "", false};
    const std::vector<CheckedNode> nodes = studio(count);
    const InterfaceScope scope{"10.2.0.1", "255.255.0.0"};
    const std::vector<SameMacSenders> sameMac{{{"0x1a", "0x5"}, {"10.2.0.14", "10.2.9.9"}}};
    std::vector<double> millis;
    std::vector<Finding> found;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = std::chrono::steady_clock::now();
        found = preShowCheck(nodes, scope, sameMac);
        millis.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(millis.begin(), millis.end());
    const double median = millis[millis.size() / 2];
    std::set<FindingKind> kinds;
    for (const Finding& finding : found) kinds.insert(finding.kind);
    const std::size_t everyKind = std::size(kEveryKind);
    std::size_t given = 0;
    for (FindingKind kind : kEveryKind) given += kinds.count(kind);
    char text[128];
    std::snprintf(text, sizeof text,
                  "%.2f ms (%zu findings of %zu of %zu kinds; slowest run %.2f ms)", median,
                  found.size(), given, everyKind, millis.back());
    figure.measured = text;
    figure.met = median < 5.0 && given == everyKind;
    return figure;
}

}  // namespace tally::bench
