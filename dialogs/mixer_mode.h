#pragma once
// The mixer mode dialog: switches a node between following ATEM, following vMix and the two
// repeater modes. A mode change that the node answers ends the tool.

#include "protocol/node.h"
#include "rules/node_commands.h"
#include "shell/state.h"
#include "ui/window_port.h"

namespace tally {

ui::WindowSpec mixerModeDialog(const NodeRecord& record);

ui::Notice mixerRestartNotice();

// Shows the dialog and, on a changed mode the firmware allows, sends it.
void NewMixNode(App& app);

}  // namespace tally
