#include "cli/own_address.h"

#include <algorithm>

namespace tally::cli {

std::optional<SystemAddress> ownEntry(const std::vector<SystemAddress>& addresses,
                                      std::string_view text) {
    for (const SystemAddress& address : addresses) {
        if (address.addr == text) return address;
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
