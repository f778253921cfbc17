#pragma once
// The overview of every node: opened from the main window, polled on request or on its timer, with
// the pre-show check under its table. Its requests reach the shell as main-window events, so its
// polls and the main window's commands are taken one at a time.

#include "shell/state.h"

namespace tally {

// What the overview shows for the state as it is: rows, findings and the poll's line.
ui::OverviewContent overviewContent(const State& state);

// The plan's entry for a row, or nullptr when the overview holds no plan or the plan does not hold
// the row's node.
const PlanEntry* plannedEntry(const OverviewState& overview, const std::string& id);
// A row's Name cell: its entry's name, or a name the operator typed for a node the plan does not
// hold yet, or "".
std::string shownName(const OverviewState& overview, const std::string& id);

// The main window's overview button and the overview's refresh button: polls every node and shows
// them in the overview, opening it when it is closed.
void onOverviewRefresh(App& app);
// The overview's timer, while the window is open. A round that cannot listen is skipped and told
// in the status line only, never in a notice window.
void onOverviewTick(App& app);
// Return or a double-click on a row: that node becomes the main window's node, when it answered
// the latest poll; otherwise the main window keeps its node and the status line says why.
void onOverviewChoose(App& app, const ui::Event& event);

}  // namespace tally
