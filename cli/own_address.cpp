#include "cli/own_address.h"

#include <algorithm>
#include <cstdint>

#include "protocol/frame.h"

namespace tally::cli {

namespace {

std::uint32_t toInteger(const AddressBytes& address) {
    return (std::uint32_t{address[0]} << 24) | (std::uint32_t{address[1]} << 16) |
           (std::uint32_t{address[2]} << 8) | std::uint32_t{address[3]};
}

bool inLoopbackNetwork(const AddressBytes& address) {
    return address[0] == 127;
}

// `candidate` lies in the network of the loopback entry `entry` (its address and netmask), and is
// neither that network's own number nor its broadcast address.
bool inLoopbackEntry(const SystemAddress& entry, const AddressBytes& candidate) {
    if (!isCanonicalAddress(entry.addr) || !isCanonicalAddress(entry.netmask)) return false;
    const AddressBytes own = addressBytes(entry.addr);
    if (!inLoopbackNetwork(own) || !inLoopbackNetwork(candidate)) return false;
    const std::uint32_t mask = toInteger(addressBytes(entry.netmask));
    const std::uint32_t value = toInteger(candidate);
    return (value & mask) == (toInteger(own) & mask) && (value & ~mask) != 0 &&
           (value & ~mask) != ~mask;
}

}  // namespace

std::optional<SystemAddress> ownEntry(const std::vector<SystemAddress>& addresses,
                                      std::string_view text) {
    for (const SystemAddress& address : addresses) {
        if (address.addr == text) return address;
    }
    if (!isCanonicalAddress(text)) return std::nullopt;
    const AddressBytes candidate = addressBytes(text);
    for (const SystemAddress& address : addresses) {
        if (!inLoopbackEntry(address, candidate)) continue;
        SystemAddress loopback = address;
        loopback.addr = std::string(text);
        return loopback;
    }
    return std::nullopt;
}

std::string ownAddressList(const std::vector<SystemAddress>& addresses) {
    std::vector<std::string> listed;
    for (const SystemAddress& address : addresses) {
        if (std::find(listed.begin(), listed.end(), address.addr) == listed.end()) {
            listed.push_back(address.addr);
        }
    }
    std::string text;
    for (const std::string& addr : listed) text += (text.empty() ? "" : ", ") + addr;
    return text.empty() ? "none" : text;
}

}  // namespace tally::cli
