#pragma once
// The main window: its seventeen-row layout and the refresh that writes a node record into it.

#include "shell/state.h"
#include "ui/window_port.h"

namespace tally {

// The main window as built once after start-up.
ui::WindowSpec mainWindowLayout(const State& state);

// Refreshes the main window from Node[n] (every caller passes num).
void WindowUPD(App& app, int n);

}  // namespace tally
