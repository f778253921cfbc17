// The emulator's control lines (what tally-node-sim reads on standard input): the input is split
// into lines as the program splits its standard input, and each line runs against three nodes
// held in memory. A refused line changes nothing, a line that is taken changes only what it
// names, and no line leaves a node in a state it could not report.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzzing/table_checks.h"
#include "sim/control_command.h"

namespace {

using tally::fuzz::require;
using tally::sim::NodeState;

const std::vector<std::string> kAddresses{"127.9.0.2", "127.9.0.3", "127.9.0.4"};

class MemoryNodes final : public tally::sim::ControlNodes {
  public:
    MemoryNodes() : states(kAddresses.size()), silenced(kAddresses.size(), false) {}
    int count() const override { return static_cast<int>(kAddresses.size()); }
    int indexOf(const std::string& address) const override {
        for (std::size_t i = 0; i < kAddresses.size(); ++i) {
            if (kAddresses[i] == address) return static_cast<int>(i);
        }
        return -1;
    }
    void setSilent(int index, bool silent) override {
        silenced.at(static_cast<std::size_t>(index)) = silent;
    }
    void editState(int index, const std::function<void(NodeState&)>& edit) override {
        edit(states.at(static_cast<std::size_t>(index)));
    }

    std::vector<NodeState> states;
    std::vector<bool> silenced;
};

// The words as a stream in the "C" locale reads them: separated by any of its six blanks.
std::vector<std::string> wordsOf(std::string_view line) {
    constexpr std::string_view kBlanks = " \t\n\v\f\r";
    std::vector<std::string> words;
    std::size_t at = line.find_first_not_of(kBlanks);
    while (at != std::string_view::npos) {
        const std::size_t end = line.find_first_of(kBlanks, at);
        words.emplace_back(line.substr(at, end == std::string_view::npos ? end : end - at));
        at = end == std::string_view::npos ? end : line.find_first_not_of(kBlanks, end);
    }
    return words;
}

void checkReportable(const NodeState& s) {
    require(s.channelCode <= 120 && s.channelCode % 20 == 0, "a channel code no node reports");
    require(s.testmode <= 1 && s.dhcp <= 1 && s.multiMode <= 1, "a flag other than 0 or 1");
    require(s.receiverCount == 9 || s.receiverCount == 20, "a receiver count other than 9 or 20");
}

// What one line may do, read from its words alone.
void checkLine(const std::vector<std::string>& words, const tally::sim::ControlResult& result,
               const MemoryNodes& before, const MemoryNodes& after) {
    if (!result.ok || words.empty() || words.front().front() == '#') {
        if (!words.empty() && words.front().front() != '#') {
            require(!result.message.empty(), "a refused line says nothing");
        }
        for (std::size_t i = 0; i < kAddresses.size(); ++i) {
            require(before.states[i] == after.states[i], "a refused line changed a node");
            require(before.silenced[i] == after.silenced[i], "a refused line silenced a node");
        }
        return;
    }
    require(words.size() >= 2, "a line without a node was taken");
    const bool all = words[1] == "all";
    const int target = before.indexOf(words[1]);
    require(all || target >= 0, "a line for an unknown node was taken");
    for (std::size_t i = 0; i < kAddresses.size(); ++i) {
        const bool named = all || static_cast<int>(i) == target;
        if (words[0] == "silence" || words[0] == "answer") {
            require(words.size() == 2, "silence or answer took extra words");
            require(after.silenced[i] == (named ? words[0] == "silence" : before.silenced[i]),
                    "silence or answer reached the wrong node");
            require(before.states[i] == after.states[i], "silence changed a state");
        } else {
            require(words[0] == "set", "an unknown command was taken");
            require(before.silenced[i] == after.silenced[i], "set silenced a node");
            if (!named) {
                require(before.states[i] == after.states[i], "set reached another node");
            } else if (words[2] == "channel") {
                // Taken only for 1..7, written as the node's channel code.
                require(after.states[i].channelCode == (std::stoi(words[3]) - 1) * 20,
                        "set channel wrote another channel");
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    MemoryNodes nodes;
    std::size_t start = 0;
    while (start <= input.size()) {
        std::size_t end = input.find('\n', start);
        if (end == std::string_view::npos) end = input.size();
        const std::string_view line = input.substr(start, end - start);
        const MemoryNodes before = nodes;
        const tally::sim::ControlResult result = tally::sim::runControlLine(nodes, line);
        checkLine(wordsOf(line), result, before, nodes);
        for (const NodeState& state : nodes.states) checkReportable(state);
        start = end + 1;
    }
    return 0;
}
