#pragma once
// The mixer mode dialog: switches a node between following ATEM, following vMix and the two
// repeater modes. A mode change that the node answers ends the tool.

#include <array>
#include <string_view>

#include "protocol/node.h"
#include "shell/state.h"
#include "ui/window_port.h"

namespace tally {

// `mode`: a name's position is the mode number that Mixer_type holds.
inline constexpr std::array<std::string_view, 4> mode{"BlackMagic", "vMix", "NetRepiter",
                                                      "AirRepiter"};

ui::WindowSpec mixerModeDialog(const NodeRecord& record);

ui::Notice mixerGateNotice();
ui::Notice mixerFirmwareNotice();
ui::Notice mixerRestartNotice();

// Shows the dialog and, on a changed mode the firmware allows, sends it.
void NewMixNode(App& app);

}  // namespace tally
