#pragma once
// How handlers reach the nodes: every exchange goes through here, so that an exchange that cannot
// hear replies is told to the operator.

#include <string>

#include "protocol/frame.h"
#include "shell/state.h"

namespace tally {

// One exchange from the own address to `host`. Leaves MsgCount to the caller (start-up's first
// poll neither clears nor reads it).
void exchange(App& app, const std::string& host, const Command& command);

// Clears MsgCount and sends the command to the selected record. Returns false, sending nothing,
// when the selected record has no address (no node is known).
bool sendToSelected(App& app, const Command& command);

}  // namespace tally
