#pragma once
// --from: the own address of the network card that faces the nodes. It must be one of the
// machine's IPv4 addresses; the program never guesses a network card.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "netif/system_addresses.h"

namespace tally::cli {

// The machine's entry whose address is exactly `text`, or nothing.
std::optional<SystemAddress> ownEntry(const std::vector<SystemAddress>& addresses,
                                      std::string_view text);

// The machine's addresses for a message, each once, in the platform's order: "127.0.0.1, 10.0.0.5".
std::string ownAddressList(const std::vector<SystemAddress>& addresses);

}  // namespace tally::cli
