#pragma once
// The computer's IPv4 address entries as the platform reports them (QNetworkInterface).
// tally-config offers those with a broadcast address in its first dialog; tally-cli accepts only
// them as --from.

#include <optional>
#include <string>
#include <vector>

namespace tally {

// One IPv4 address of one interface.
struct SystemAddress {
    std::string interfaceName;
    std::string addr;
    // The address a poll to every node goes to. None where a broadcast cannot reach a node:
    // a point-to-point link (a VPN tunnel) or an address alone in its network (a /32 or a /31).
    std::optional<std::string> broadcast;
    std::string netmask;  // dotted decimal; empty where the platform gives none
};

// What the platform says of one entry, before it is judged.
struct PlatformAddress {
    SystemAddress entry;
    bool pointToPoint = false;  // the interface is a point-to-point link
};

// The entry with its broadcast address kept only where a broadcast can reach another host.
// Some platforms report a tunnel's or a /32's own address (or its peer) as its broadcast.
SystemAddress judgedAddress(PlatformAddress reported);

// Every IPv4 entry of every interface, interfaces in the platform's order, judged as above.
std::vector<SystemAddress> systemAddresses();

}  // namespace tally
