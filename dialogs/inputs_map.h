#pragma once
// The inputs map dialog: which switcher input each of a node's twenty receivers follows.

#include "protocol/node.h"
#include "shell/state.h"
#include "ui/window_port.h"

namespace tally {

ui::WindowSpec inputsMapDialog(const NodeRecord& record, const std::vector<std::string>& Data);

// Shows the dialog and sends the receiver settings with the chosen inputs.
void InputSet(App& app);

}  // namespace tally
