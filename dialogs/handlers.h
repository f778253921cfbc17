#pragma once
// The main window's four settings buttons. Each handler makes its own test before its dialog opens.

#include "shell/state.h"

namespace tally {

void onSettingsIp(App& app);  // "-SettingsIP-": network settings
void onChanMix(App& app);     // "-ChanMix-": mixer mode, for nodes that can change it
void onInputs(App& app);      // "-inputs-": inputs map, for nodes that follow a BlackMagic switcher
void onSetLight(App& app);    // "-SetLight-": brightness, on firmware 43.5 or later

}  // namespace tally
