#pragma once
// The search for nodes on the chosen interface's subnet and the choice of one of them.

#include "protocol/node.h"
#include "shell/state.h"
#include "ui/window_port.h"

namespace tally {

// Polls the broadcast address once more and settles `num`: a notice when nothing answered, the
// selection dialog when the table holds several records, the only record otherwise. A refused
// choice sets the end flag.
void ChangeNode(App& app);

// "-ChanGadjet-": a fresh search from an emptied node table; the main window is refreshed after
// every search, whatever the nodes answered.
void onChanGadjet(App& app);

// The "Tally " dialog listing the node table, one line per record.
ui::WindowSpec nodeChoiceDialog(const NodeTable& Node);

// Shown when the search's poll got no status reply.
ui::Notice noDevicesNotice();

}  // namespace tally
