// Placeholder until start-up lands.
#include "shell/startup.h"

namespace tally {

void runTool(App&) {}

}  // namespace tally
