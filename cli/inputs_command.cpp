// The inputs map command: R=I sets receiver R to switcher input I, R=off unticks it.

#include <iostream>
#include <map>
#include <optional>

#include "cli/checked_send.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "rules/typed_number.h"

namespace tally::cli {

namespace {

// Receiver -> the input text, or nothing for "off".
using InputSettings = std::map<int, std::optional<std::string>>;

int usage(const std::string& text) {
    std::cerr << "tally-cli inputs: " << text << " (see 'tally-cli help inputs')\n";
    return kBadUsage;
}

}  // namespace

int runInputs(const Invocation& call) {
    InputSettings settings;
    std::string typed;
    for (std::size_t i = 1; i < call.arguments.size(); ++i) {
        const std::string& argument = call.arguments[i];
        const std::size_t equals = argument.find('=');
        const std::optional<int> receiver =
            equals == std::string::npos ? std::nullopt
                                        : wholeNumber(std::string_view(argument).substr(0, equals),
                                                      kFirstReceiver, kLastReceiver);
        if (!receiver) {
            return usage("\"" + argument + "\": give R=I or R=off with a receiver R 1..20");
        }
        if (settings.count(*receiver) != 0) {
            return usage("receiver " + std::to_string(*receiver) + " is named twice");
        }
        const std::string input = argument.substr(equals + 1);
        settings[*receiver] = input == "off" ? std::nullopt : std::optional<std::string>(input);
        typed += (typed.empty() ? "" : " ") + argument;
    }

    return sendChecked(
        call, {"the inputs map", typed + ": inputs must be whole numbers 0..255 (or off)"},
        [&](const NodeRecord& record) {
            // Start from the node's own map: receivers not named keep their inputs.
            InputChoices choices = inputChoicesOf(record);
            for (const auto& [receiver, input] : settings) {
                InputChoice& choice = choices[static_cast<std::size_t>(receiver - 1)];
                choice.ticked = input.has_value();
                if (input) choice.input = *input;
            }
            const Checked checked = inputsMapCheck(record, choices);
            if (checked.refusal != Refusal::None) return checked;
            // The map leaves receivers the node does not serve at 0; naming one is an error.
            for (const auto& [receiver, input] : settings) {
                if (!receiverServed(record, receiver)) {
                    return Checked::refused(Refusal::NineReceivers);
                }
            }
            return checked;
        });
}

}  // namespace tally::cli
