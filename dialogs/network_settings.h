#pragma once
// The network settings dialog: a node's own address, its DHCP client and its switcher's address.

#include <array>
#include <string_view>

#include "protocol/node.h"
#include "shell/state.h"
#include "ui/window_port.h"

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

// What NewNetNode hands back: send or not, and the ready 12-byte payload.
struct NetworkSettingsChoice {
    int send = 0;
    std::array<int, 12> payload{};
};

ui::WindowSpec networkSettingsDialog(const NodeRecord& record);

ui::Notice tallySettingsNotice();
ui::Notice networkRestartNotice();

// Shows the dialog and checks both addresses; sends nothing.
NetworkSettingsChoice NewNetNode(App& app);

}  // namespace tally
