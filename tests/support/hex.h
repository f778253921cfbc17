#pragma once
// Byte literals for tests, written as hex text ("51 75 6f ...").

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace tally::testing {

inline std::vector<std::uint8_t> hex(const std::string& text) {
    std::vector<std::uint8_t> bytes;
    std::istringstream in(text);
    std::string item;
    while (in >> item) bytes.push_back(static_cast<std::uint8_t>(std::stoul(item, nullptr, 16)));
    return bytes;
}

}  // namespace tally::testing
