#pragma once
// The computer's IPv4 address entries as the platform reports them (QNetworkInterface).
// tally-config offers them in its first dialog; tally-cli accepts only them as --from.

#include <optional>
#include <string>
#include <vector>

namespace tally {

// One IPv4 address of one interface.
struct SystemAddress {
    std::string interfaceName;
    std::string addr;
    std::optional<std::string> broadcast;  // some entries (point-to-point links) have none
    std::string netmask;                   // dotted decimal; empty where the platform gives none
};

// Every IPv4 entry of every interface, interfaces in the platform's order.
std::vector<SystemAddress> systemAddresses();

}  // namespace tally
