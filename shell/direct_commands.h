#pragma once
// The main window's commands that need no dialog. Each makes its own test before it sends, since
// a button shown in grey still reports its event.

#include "shell/state.h"
#include "ui/window_port.h"

namespace tally {

void onSendUpdate(App& app);                            // "-sendUpdate-": poll the selected node
void onCam(App& app, const ui::Event& event);           // "-Cam-": select receiver "-CamI-"
void onSetCam(App& app, const ui::Event& event);        // "-SetCam-": renumber "-CamI-" to "-CamD-"
void onTest(App& app);                                  // "-test-": toggle test mode
void onSendSettings(App& app, const ui::Event& event);  // "-sendSettings-": radio channel
void onExit(App& app);                                  // "-Exit-"

// The selected node did not answer a poll.
ui::Notice connectionLostNotice();

}  // namespace tally
