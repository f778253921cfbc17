#pragma once
// The main window's event loop: one event at a time until the end flag is set or the window closes.

#include "shell/state.h"

namespace tally {

// Runs one main-window event's handler; an event the window does not know does nothing.
void dispatchMainEvent(App& app, const ui::Event& event);

// Reads and dispatches events. The end flag is tested before every read, so a handler that sets it
// finishes its work and no further event is read.
void runEventLoop(App& app);

}  // namespace tally
