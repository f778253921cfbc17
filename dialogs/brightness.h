#pragma once
// The brightness dialog: the lamp brightness of one receiver, or of all, on firmware 43.5 or later.

#include "shell/state.h"
#include "ui/window_port.h"

namespace tally {

ui::WindowSpec brightnessDialog();

// Shows the dialog and sends the chosen brightness.
void LightsSet(App& app);

}  // namespace tally
