#include "rules/node_commands.h"

#include <algorithm>

#include "rules/address_entry.h"
#include "rules/typed_number.h"

namespace tally {

namespace {

// A node that serves nine receivers knows no receiver above 9.
constexpr int kNineReceivers = 9;
constexpr int kFullCount = 20;
constexpr int kLastInput = 255;
// The level a node takes for "auto"; typed levels 1..10 go out as 0..9.
constexpr int kAutoBrightness = 10;
constexpr int kNetRepiter = 2;
constexpr int kAirRepiter = 3;
// Fixed bytes of the network settings payload.
constexpr int kFixed40 = 40;
constexpr int kFixed41 = 41;
constexpr std::size_t kDhcpByte = 4;

bool noNode(const NodeRecord& record) {
    return !record.addr.has_value();
}

bool nineReceiversOnly(const NodeRecord& record) {
    return record.Tally_Ren[0] == kNineReceivers;
}

// The receiver count and the twenty inputs as the record holds them, then a channel code.
std::array<int, 22> receiverSettings(const NodeRecord& record, int channelCodeValue) {
    std::array<int, 22> Tally_Ren{};
    std::copy(record.Tally_Ren.begin(), record.Tally_Ren.end(), Tally_Ren.begin());
    Tally_Ren[21] = channelCodeValue;
    return Tally_Ren;
}

}  // namespace

std::string modeName(int mixerType) {
    if (mixerType < 0 || mixerType >= static_cast<int>(mode.size())) return {};
    return std::string(mode[static_cast<std::size_t>(mixerType)]);
}

bool receiverServed(const NodeRecord& record, int n) {
    return n >= kFirstReceiver && n <= kLastReceiver &&
           (n <= kNineReceivers || record.Tally_Ren[0] == kFullCount);
}

Refusal networkSettingsGate(const NodeRecord& record) {
    return noNode(record) ? Refusal::NoNode : Refusal::None;
}

Refusal mixerModeGate(const NodeRecord& record) {
    return record.Multi_Mode != 1 ? Refusal::NotMultiMode : Refusal::None;
}

Refusal inputsMapGate(const NodeRecord& record) {
    return record.Mixer_type != 0 ? Refusal::NotBlackMagic : Refusal::None;
}

Refusal firmware435Gate(const NodeRecord& record) {
    // The placeholder's firmware "0", "0" fails too, so no node known ends here.
    return firmwareAtLeast435(record.FW_NAMBER) ? Refusal::None : Refusal::OldFirmware;
}

Checked testModeCheck(const NodeRecord& record) {
    if (const Refusal gate = firmware435Gate(record); gate != Refusal::None) {
        return Checked::refused(gate);
    }
    return Checked::allowed(testCommand());
}

Checked selectReceiverCheck(const NodeRecord& record, std::string_view receiver) {
    if (noNode(record)) return Checked::refused(Refusal::NoNode);
    const std::optional<int> number = wholeNumber(receiver, kFirstReceiver, kLastReceiver);
    if (!number) return Checked::refused(Refusal::InvalidData);
    if (nineReceiversOnly(record) && *number > kNineReceivers) {
        return Checked::refused(Refusal::NineReceivers);
    }
    return Checked::allowed(selectReceiverCommand(*number));
}

Checked renumberReceiverCheck(const NodeRecord& record, std::string_view receiver,
                              std::string_view newNumber) {
    if (noNode(record)) return Checked::refused(Refusal::NoNode);
    const std::optional<int> present = wholeNumber(receiver, kFirstReceiver, kLastReceiver);
    const std::optional<int> renumbered = wholeNumber(newNumber, kFirstReceiver, kLastReceiver);
    if (!present || !renumbered) return Checked::refused(Refusal::InvalidData);
    // Only the new number must exist on a nine-receiver node; the present one goes out as typed.
    if (nineReceiversOnly(record) && *renumbered > kNineReceivers) {
        return Checked::refused(Refusal::NineReceivers);
    }
    return Checked::allowed(renumberReceiverCommand(*present, *renumbered));
}

Checked radioChannelCheck(const NodeRecord& record, std::string_view channel) {
    if (noNode(record)) return Checked::refused(Refusal::NoNode);
    const std::optional<int> number = wholeNumber(channel, kFirstChannel, kLastChannel);
    const std::optional<int> code = number ? channelCode(*number) : std::nullopt;
    if (!code) return Checked::refused(Refusal::InvalidData);
    return Checked::allowed(receiverSettingsCommand(receiverSettings(record, *code)));
}

Checked brightnessCheck(const NodeRecord& record, std::string_view receiver,
                        std::string_view level) {
    if (const Refusal gate = firmware435Gate(record); gate != Refusal::None) {
        return Checked::refused(gate);
    }
    // Typed texts are editable: only the offered values may reach the node.
    const bool allReceivers = receiver == kAllReceivers;
    const std::optional<int> number =
        allReceivers ? std::optional<int>(0) : wholeNumber(receiver, kFirstReceiver, kLastReceiver);
    std::optional<int> brightness;
    if (level == kAutoLevel) {
        brightness = kAutoBrightness;
    } else if (const std::optional<int> typed = wholeNumber(level, 1, kLastBrightnessLevel)) {
        brightness = *typed - 1;  // the node counts levels from 0
    }
    if (!number || !brightness) return Checked::refused(Refusal::InvalidData);
    return Checked::allowed(allReceivers ? allBrightnessCommand(*brightness)
                                         : receiverBrightnessCommand(*number, *brightness));
}

Checked mixerModeCheck(const NodeRecord& record, std::string_view name) {
    if (const Refusal gate = mixerModeGate(record); gate != Refusal::None) {
        return Checked::refused(gate);
    }
    const auto match = std::find(mode.begin(), mode.end(), name);
    if (match == mode.end()) return Checked::refused(Refusal::InvalidData);
    const int NewMixMode = static_cast<int>(match - mode.begin());
    // Told even when the mode would not change.
    if ((NewMixMode == kNetRepiter || NewMixMode == kAirRepiter) &&
        !firmwareAtLeast434(record.FW_NAMBER)) {
        return Checked::refused(Refusal::RepeaterFirmware);
    }
    if (NewMixMode == record.Mixer_type) return Checked::refused(Refusal::SameMode);
    return Checked::allowed(mixerModeCommand(NewMixMode));
}

InputChoices inputChoicesOf(const NodeRecord& record) {
    InputChoices choices;
    for (int n = kFirstReceiver; n <= kLastReceiver; ++n) {
        const int input = record.Tally_Ren[static_cast<std::size_t>(n)];
        choices[static_cast<std::size_t>(n - 1)] = {input != 0, std::to_string(input)};
    }
    return choices;
}

Checked inputsMapCheck(const NodeRecord& record, const InputChoices& choices) {
    if (const Refusal gate = inputsMapGate(record); gate != Refusal::None) {
        return Checked::refused(gate);
    }
    std::array<int, 22> Tally_Ren{};
    Tally_Ren[0] = record.Tally_Ren[0];
    for (int n = kFirstReceiver; n <= kLastReceiver; ++n) {
        const InputChoice& choice = choices[static_cast<std::size_t>(n - 1)];
        // A row that is not taken is not read, so whatever it holds cannot fault.
        if (!choice.ticked || !receiverServed(record, n)) continue;
        const std::optional<int> input = wholeNumber(choice.input, 0, kLastInput);
        if (!input) return Checked::refused(Refusal::InvalidData);
        Tally_Ren[static_cast<std::size_t>(n)] = *input;
    }
    Tally_Ren[21] = channelCode(record.Channel).value_or(record.Channel);
    return Checked::allowed(receiverSettingsCommand(Tally_Ren));
}

Checked namedInputsCheck(const NodeRecord& record, const NamedInputs& named) {
    InputChoices choices = inputChoicesOf(record);
    for (const auto& [receiver, input] : named) {
        if (receiver < kFirstReceiver || receiver > kLastReceiver) {
            return Checked::refused(Refusal::InvalidData);
        }
        InputChoice& choice = choices[static_cast<std::size_t>(receiver - 1)];
        choice.ticked = input.has_value();
        if (input) choice.input = *input;
    }
    const Checked checked = inputsMapCheck(record, choices);
    if (checked.refusal != Refusal::None) return checked;
    for (const auto& [receiver, input] : named) {
        if (!receiverServed(record, receiver)) return Checked::refused(Refusal::NineReceivers);
    }
    return checked;
}

Checked networkSettingsCheck(const NodeRecord& record, std::string_view ownAddress, bool dhcp,
                             std::string_view switcherAddress) {
    if (const Refusal gate = networkSettingsGate(record); gate != Refusal::None) {
        return Checked::refused(gate);
    }
    int error = 0;
    const AddressParse NewIP = parseAddressEntry(ownAddress, error);
    const AddressParse NewATEMIP = parseAddressEntry(switcherAddress, error);
    if (error != 0 || !NewIP.fourNumbers || !NewATEMIP.fourNumbers) {
        return Checked::refused(Refusal::InvalidData);
    }
    const int NewDHCP = dhcp ? 1 : 0;
    return Checked::allowed(networkSettingsCommand(
        {NewIP.numbers[0], NewIP.numbers[1], NewIP.numbers[2], NewIP.numbers[3], NewDHCP, kFixed41,
         NewATEMIP.numbers[0], NewATEMIP.numbers[1], NewATEMIP.numbers[2], NewATEMIP.numbers[3],
         kFixed40, kFixed41}));
}

NetworkSettingsOutcome networkSettingsOutcome(const Command& sent, const NodeRecord& answered) {
    const Payload& payload = sent.payload;
    NetworkSettingsOutcome outcome;
    const int dhcp = payload[kDhcpByte];
    outcome.restartNeeded = dhcp != answered.DHCP;
    const std::string newAddress =
        addressText({static_cast<std::uint8_t>(payload[0]), static_cast<std::uint8_t>(payload[1]),
                     static_cast<std::uint8_t>(payload[2]), static_cast<std::uint8_t>(payload[3])});
    if (newAddress != answered.addrEPP) {
        if (dhcp == 0) {
            outcome.restartNeeded = true;
        } else {
            outcome.dhcpTakesAddress = true;
        }
    }
    return outcome;
}

}  // namespace tally
