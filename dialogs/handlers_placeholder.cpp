// Placeholder until the settings dialogs land: the buttons do nothing yet.
#include "dialogs/handlers.h"

namespace tally {

void onSettingsIp(App&) {}
void onChanMix(App&) {}
void onInputs(App&) {}
void onSetLight(App&) {}

}  // namespace tally
