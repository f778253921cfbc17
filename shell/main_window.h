#pragma once
// The main window: its seventeen-row layout and the refresh that writes a node record into it.

#include "shell/state.h"
#include "ui/window_port.h"

namespace tally {

// The main window as built once after start-up.
ui::WindowSpec mainWindowLayout(const State& state);
// The main window as the tool builds it: the layout above, and under its "Обновить" and "Выход"
// row one more row with the button that opens the overview of every node (Ctrl+O).
ui::WindowSpec mainWindowWithOverview(const State& state);
inline constexpr const char* kOverviewButton = "-Overview-";

// Refreshes the main window from Node[n] (every caller passes num).
void WindowUPD(App& app, int n);

}  // namespace tally
