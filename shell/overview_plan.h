#pragma once
// The studio plan in the overview: "Open plan..." reads a plan file and the overview compares every
// poll with it (names, planned nodes that do not answer, the plan's findings); "Save plan..."
// writes the plan brought up to date with the nodes that answered (the same rule as tally-cli plan
// save); a name edited in the table is checked and kept in the plan until it is saved. The plan
// file opened or saved last is opened again at the next start.

#include "shell/state.h"

namespace tally {

void onOverviewOpenPlan(App& app);
void onOverviewSavePlan(App& app);
void onOverviewRename(App& app, const ui::Event& event);

// At start: the plan file remembered from the last run, when there is one and it can still be
// read; a plan that is gone or no longer readable is left out silently (the overview then holds
// none).
void openRememberedPlan(App& app);

}  // namespace tally
