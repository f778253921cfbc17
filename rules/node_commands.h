#pragma once
// What may go out to a node, decided in one place for the windows and for tally-cli: the firmware,
// mode and receiver gates, the ranges of typed values and the payloads they build. A front end
// gathers the input, asks here, and shows a refusal in its own form (a notice, or an exit code).
// Each check takes the node's record as last reported; nothing here sends or shows anything.

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/frame.h"
#include "protocol/node.h"

namespace tally {

enum class Refusal {
    None,
    NoNode,            // no node is known, so there is no address to send to
    InvalidData,       // a typed value is not a whole number (or name) in the offered range
    OldFirmware,       // test mode and brightness need firmware 43.5 or later
    NineReceivers,     // a receiver number above 9 on a node that serves nine receivers
    NotMultiMode,      // the node cannot change its mixer mode
    RepeaterFirmware,  // the repeater modes need firmware 43.4 or later
    NotBlackMagic,     // the inputs map is only for nodes that follow a BlackMagic switcher
    SameMode,          // the node works in that mixer mode already: nothing to send
};

// A command that may go out, or the reason why not.
struct Checked {
    std::optional<Command> command;
    Refusal refusal = Refusal::None;

    static Checked refused(Refusal why) { return {std::nullopt, why}; }
    static Checked allowed(Command command) { return {std::move(command), Refusal::None}; }
};

// `mode`: a name's position is the mode number that Mixer_type holds. Names are values, never
// translated: they build commands.
inline constexpr std::array<std::string_view, 4> mode{"BlackMagic", "vMix", "NetRepiter",
                                                      "AirRepiter"};
// The name of a Mixer_type, or "" for a number that names no mode.
std::string modeName(int mixerType);

inline constexpr int kFirstReceiver = 1;
inline constexpr int kLastReceiver = 20;
inline constexpr int kFirstChannel = 1;
inline constexpr int kLastChannel = 7;
inline constexpr int kLastBrightnessLevel = 10;
// Brightness entries that are not numbers.
inline constexpr std::string_view kAllReceivers = "All";
inline constexpr std::string_view kAutoLevel = "auto";

// True when the node knows receiver `n`: receivers above 9 exist only on nodes that serve twenty.
bool receiverServed(const NodeRecord& record, int n);

// The gates that decide whether a settings dialog opens at all.
Refusal networkSettingsGate(const NodeRecord& record);  // NoNode
Refusal mixerModeGate(const NodeRecord& record);        // NotMultiMode
Refusal inputsMapGate(const NodeRecord& record);        // NotBlackMagic
Refusal firmware435Gate(const NodeRecord& record);      // OldFirmware (test mode, brightness)

Checked testModeCheck(const NodeRecord& record);
// Typed receiver numbers 1..20; on a nine-receiver node only the new number must be 1..9.
Checked selectReceiverCheck(const NodeRecord& record, std::string_view receiver);
Checked renumberReceiverCheck(const NodeRecord& record, std::string_view receiver,
                              std::string_view newNumber);
// A typed channel number 1..7; the receivers and their inputs go back as the record holds them.
Checked radioChannelCheck(const NodeRecord& record, std::string_view channel);
// Receiver "All" or 1..20 (also above 9 on a nine-receiver node), level "auto" or 1..10.
Checked brightnessCheck(const NodeRecord& record, std::string_view receiver,
                        std::string_view level);
// One of the four mode names; a repeater mode needs firmware 43.4 even when it would not change.
Checked mixerModeCheck(const NodeRecord& record, std::string_view name);

// One receiver's row of the inputs map: ticked, and the switcher input typed for it.
struct InputChoice {
    bool ticked = false;
    std::string input;
};
using InputChoices = std::array<InputChoice, kLastReceiver>;  // receivers 1..20
// The record's own map as choices: ticked where an input is set.
InputChoices inputChoicesOf(const NodeRecord& record);
// A receiver that is unticked, or that the node does not serve, goes out as 0 and its text is not
// read; every other text must be an input 0..255. The channel goes back as the record holds it.
Checked inputsMapCheck(const NodeRecord& record, const InputChoices& choices);

// Receivers named one by one (tally-cli's inputs command): receiver -> the input text, or none to
// untick it; receivers not named keep the record's inputs. The map's rules apply, with one
// difference: where the map sends a receiver the node does not serve as 0 without a word, naming
// one is refused (NineReceivers), so that a script that named it learns that it was not set.
using NamedInputs = std::map<int, std::optional<std::string>>;
Checked namedInputsCheck(const NodeRecord& record, const NamedInputs& named);

// Both typed addresses are read with one error count; DHCP is on or off.
Checked networkSettingsCheck(const NodeRecord& record, std::string_view ownAddress, bool dhcp,
                             std::string_view switcherAddress);
// What the node's answer to network settings means, judged against the record it answered with.
struct NetworkSettingsOutcome {
    bool dhcpTakesAddress = false;  // a new address was asked for while DHCP is on
    bool restartNeeded = false;     // the node's address or DHCP changes: search anew
};
NetworkSettingsOutcome networkSettingsOutcome(const Command& sent, const NodeRecord& answered);

}  // namespace tally
