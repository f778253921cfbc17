#pragma once
// A refusal from the rules as tally-cli reports it: an exit code and one line that says which
// check refused and why.

#include <string>

#include "protocol/node.h"
#include "rules/node_commands.h"

namespace tally::cli {

// What the command is, for the messages.
struct CommandWords {
    std::string feature;      // "brightness", "test mode"...: what a firmware gate holds back
    std::string validValues;  // why typed values were refused: "channel \"9\": give 1..7"
};

struct RefusalExit {
    int exitCode = 0;
    std::string message;  // without the program's name
};

// InvalidData: 2; a gate: 3 (OldFirmware, NineReceivers, NotMultiMode, RepeaterFirmware,
// NotBlackMagic); NoNode: 1. Not for None or SameMode.
RefusalExit refusalExit(Refusal refusal, const NodeRecord& record, const CommandWords& words);

}  // namespace tally::cli
