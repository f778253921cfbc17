#pragma once
// The network settings dialog: a node's own address, its DHCP client and its switcher's address.

#include "protocol/node.h"
#include "rules/node_commands.h"
#include "shell/state.h"
#include "ui/window_port.h"

namespace tally {

ui::WindowSpec networkSettingsDialog(const NodeRecord& record);

ui::Notice tallySettingsNotice();
ui::Notice networkRestartNotice();

// Shows the dialog and checks both addresses; sends nothing. The command is empty when the
// operator cancelled or typed an address that does not fit (the notice is shown then).
std::optional<Command> NewNetNode(App& app);

}  // namespace tally
