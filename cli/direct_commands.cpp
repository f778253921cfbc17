// The commands that set one value: channel, select, renumber, test mode, brightness.

#include "cli/checked_send.h"
#include "cli/commands.h"

namespace tally::cli {

namespace {

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

}  // namespace

int runChannel(const Invocation& call) {
    const std::string& channel = call.arguments[1];
    return sendChecked(
        call, {"the radio channel", "channel " + quoted(channel) + ": give 1..7"},
        [&](const NodeRecord& record) { return radioChannelCheck(record, channel); });
}

int runSelect(const Invocation& call) {
    const std::string& receiver = call.arguments[1];
    return sendChecked(
        call, {"select", "receiver " + quoted(receiver) + ": give 1..20"},
        [&](const NodeRecord& record) { return selectReceiverCheck(record, receiver); });
}

int runRenumber(const Invocation& call) {
    const std::string& receiver = call.arguments[1];
    const std::string& newNumber = call.arguments[2];
    return sendChecked(call,
                       {"renumber", "receiver " + quoted(receiver) + ", new number " +
                                        quoted(newNumber) + ": give 1..20 for both"},
                       [&](const NodeRecord& record) {
                           return renumberReceiverCheck(record, receiver, newNumber);
                       });
}

int runTest(const Invocation& call) {
    return sendChecked(call, {"test mode", ""}, testModeCheck);
}

int runBrightness(const Invocation& call) {
    // The windows offer "All"; a shell user types all.
    const std::string receiver =
        call.arguments[1] == "all" ? std::string(kAllReceivers) : call.arguments[1];
    const std::string& level = call.arguments[2];
    return sendChecked(
        call,
        {"brightness", "receiver " + quoted(call.arguments[1]) + ", level " + quoted(level) +
                           ": give all or 1..20, and auto or 1..10"},
        [&](const NodeRecord& record) { return brightnessCheck(record, receiver, level); });
}

}  // namespace tally::cli
