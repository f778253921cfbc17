#pragma once
// Notices that more than one window's handler shows, and the notice for each reason why a
// command may not go out.

#include <optional>
#include <string>

#include "rules/node_commands.h"
#include "shell/state.h"
#include "ui/window_port.h"

namespace tally {

// A typed value that is not a whole number in the offered range.
ui::Notice invalidDataNotice();
// A command that needs a node while none is known.
ui::Notice noNodeNotice();
// The receiving endpoint could not be bound: commands still leave, but no reply can be heard.
ui::Notice portBusyNotice(const std::string& ownAddress);
// A collection was cut short because `sender` kept sending to port 5454; what came before is shown.
// When `sender` is one of this computer's addresses, the notice names this computer (another
// program on it).
ui::Notice noisySenderNotice(const std::string& sender, bool fromThisComputer = false);
// `dropped` datagrams were lost at this computer because the receive buffer was full: the list
// may lack nodes. When the system gave the buffer less than the tool asked for (`bufferShort`),
// the cure is a larger net.core.rmem_max; otherwise a new search hears the nodes again.
ui::Notice droppedRepliesNotice(int dropped, bool bufferShort);
// Firmware older than 43.5 for a command that needs it (brightness, test mode).
ui::Notice oldFirmwareNotice();
// A receiver number above 9 on a node that serves 9 receivers.
ui::Notice receiverNumberNotice();
// The node cannot change its mixer mode.
ui::Notice mixerGateNotice();
// A repeater mode on firmware older than 43.4.
ui::Notice mixerFirmwareNotice();
// The inputs map on a node that does not follow a BlackMagic switcher.
ui::Notice inputsGateNotice();

// The notice that explains a refusal; none for Refusal::None and for a mode that is already set.
std::optional<ui::Notice> refusalNotice(Refusal refusal);

// Shows the refusal's notice, if it has one. True when the command must not go out.
bool refuse(App& app, Refusal refusal);

}  // namespace tally
