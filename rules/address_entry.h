#pragma once
// Addresses that the operator types: a node's own address and its switcher's address.

#include <array>
#include <string_view>

namespace tally {

// The numbers read from one typed address entry.
struct AddressParse {
    std::array<int, 4> numbers{};  // meaningful only when fourNumbers holds
    bool fourNumbers = false;
};

// Reads one typed address. "." and "," both separate numbers; every other character that is not
// a digit adds one to `error` and is skipped. An entry that does not yield exactly four numbers
// adds one, and so does an entry with a number above 255 (once, however many there are).
AddressParse parseAddressEntry(std::string_view text, int& error);

}  // namespace tally
