#pragma once
// --from: the own address of the network card that faces the nodes. It must be one of the
// machine's IPv4 addresses; the program never guesses a network card.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "netif/system_addresses.h"

namespace tally::cli {

// The machine's entry whose address is exactly `text`, or nothing. On a loopback interface every
// address of its network inside 127.0.0.0/8 is the machine's own (the system answers all of
// them), so such an address is taken too, with that interface's broadcast address and netmask:
// emulated nodes and tests can then use a loopback address of their own instead of 127.0.0.1.
std::optional<SystemAddress> ownEntry(const std::vector<SystemAddress>& addresses,
                                      std::string_view text);

// The machine's addresses for a message, each once, in the platform's order: "127.0.0.1, 10.0.0.5".
std::string ownAddressList(const std::vector<SystemAddress>& addresses);

}  // namespace tally::cli
