// The network settings command: the node's own address, DHCP and the switcher's address.

#include <iostream>

#include "cli/checked_send.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"

namespace tally::cli {

namespace {

int usage(const std::string& text) {
    std::cerr << "tally-cli network: " << text << " (see 'tally-cli help network')\n";
    return kBadUsage;
}

}  // namespace

int runNetwork(const Invocation& call) {
    if (!call.ip && !call.dhcp && !call.switcher) {
        return usage("give at least one of --ip, --dhcp, --switcher");
    }
    if (call.dhcp && *call.dhcp != "on" && *call.dhcp != "off") {
        return usage("--dhcp takes on or off, not \"" + *call.dhcp + "\"");
    }
    const std::string own = call.own.addr;
    return sendChecked(
        call,
        {"the network settings", "the addresses must be four numbers 0..255 (--ip \"" +
                                     call.ip.value_or("") + "\", --switcher \"" +
                                     call.switcher.value_or("") + "\")"},
        [&](const NodeRecord& record) {
            // What is not given goes back as the node reports it.
            const bool dhcp = call.dhcp ? *call.dhcp == "on" : record.DHCP == 1;
            return networkSettingsCheck(record, call.ip.value_or(record.addrEPP), dhcp,
                                        call.switcher.value_or(record.IP_ATEM));
        },
        [&](const Command& sent, const NodeRecord& answered) {
            const NetworkSettingsOutcome outcome = networkSettingsOutcome(sent, answered);
            const std::string node = "node " + answered.addr.value_or("");
            if (outcome.dhcpTakesAddress) {
                std::cerr << "tally-cli: DHCP is on: " << node
                          << " takes its address from the DHCP server\n";
            }
            if (outcome.restartNeeded) {
                std::cerr << "tally-cli: the network settings of " << node
                          << " changed: it restarts; search for it anew at its new address "
                             "('tally-cli scan --from "
                          << own << "')\n";
            }
        });
}

}  // namespace tally::cli
