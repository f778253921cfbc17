#pragma once
// The tool from start to end: the choice of interface, the device search, the main window and
// its event loop.

#include "shell/state.h"

namespace tally {

void runTool(App& app);

}  // namespace tally
