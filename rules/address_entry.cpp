#include "rules/address_entry.h"

#include <algorithm>
#include <utility>

namespace tally {

namespace {

// Any value above this is out of range; a long digit run stops growing here instead of wrapping.
constexpr int kOutOfRange = 256;

// A UTF-8 continuation byte belongs to the character before it, which was already counted.
bool continuesCharacter(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

bool isAscii(char c) {
    return (static_cast<unsigned char>(c) & 0x80) == 0;
}

}  // namespace

AddressParse parseAddressEntry(std::string_view text, int& error) {
    AddressParse parse;
    std::array<bool, 4> started{};
    std::size_t position = 0;
    bool digitAfterFourth = false;
    char previous = '\0';
    for (char c : text) {
        const char before = std::exchange(previous, c);
        if (c == '.' || c == ',') {
            if (position < 4) ++position;
        } else if (c >= '0' && c <= '9') {
            if (position >= 4) {
                digitAfterFourth = true;
                continue;
            }
            int& value = parse.numbers[position];
            value = started[position] ? std::min(value * 10 + (c - '0'), kOutOfRange) : c - '0';
            started[position] = true;
        } else if (!continuesCharacter(c) || isAscii(before)) {
            // A stray continuation byte (no character before it) is a fault of its own.
            ++error;
        }
    }
    parse.fourNumbers =
        !digitAfterFourth && std::all_of(started.begin(), started.end(), [](bool s) { return s; });
    if (!parse.fourNumbers) ++error;
    bool outOfRange = false;
    for (std::size_t i = 0; i < 4; ++i) {
        if (started[i] && parse.numbers[i] > 255) outOfRange = true;
    }
    if (outOfRange) ++error;
    return parse;
}

}  // namespace tally
