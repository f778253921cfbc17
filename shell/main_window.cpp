// Placeholder until the main window lands.
#include "shell/main_window.h"

namespace tally {

ui::WindowSpec mainWindowLayout(const State&) { return {}; }

void WindowUPD(App&, int) {}

}  // namespace tally
