#include "sim/control_command.h"

#include <functional>
#include <optional>
#include <sstream>
#include <vector>

namespace tally::sim {

namespace {

std::vector<std::string> words(std::string_view line) {
    std::istringstream stream{std::string(line)};
    std::vector<std::string> found;
    for (std::string word; stream >> word;) found.push_back(word);
    return found;
}

std::optional<int> number(const std::string& text, int low, int high) {
    if (text.empty() || text.size() > 3) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < low || value > high) return std::nullopt;
    return value;
}

std::optional<std::uint8_t> onOff(const std::string& text) {
    if (text == "on" || text == "1") return 1;
    if (text == "off" || text == "0") return 0;
    return std::nullopt;
}

ControlResult fail(const std::string& message) {
    return {false, message};
}

// The change a `set` line makes to one node's state; empty with `why` set when the value is bad.
using Edit = std::function<void(NodeState&)>;

std::optional<Edit> editFor(const std::vector<std::string>& args, std::string& why) {
    const std::string& field = args[2];
    const std::size_t values = args.size() - 3;
    const std::size_t wanted = field == "input" ? 2 : 1;
    if (values != wanted) {
        why = "set " + field + " takes " + (wanted == 2 ? "two values" : "one value");
        return std::nullopt;
    }
    const std::string& value = args[3];
    auto bad = [&]() -> std::optional<Edit> {
        why = "bad value for " + field + ": \"" + value + "\"";
        return std::nullopt;
    };
    if (field == "channel") {
        const auto n = number(value, 1, 7);
        if (!n) return bad();
        return [code = static_cast<std::uint8_t>((*n - 1) * 20)](NodeState& s) {
            s.channelCode = code;
        };
    }
    if (field == "test" || field == "dhcp") {
        const auto flag = onOff(value);
        if (!flag) return bad();
        if (field == "test") return [f = *flag](NodeState& s) { s.testmode = f; };
        return [f = *flag](NodeState& s) { s.dhcp = f; };
    }
    if (field == "firmware") {
        const std::size_t dot = value.find('.');
        const auto major = number(value.substr(0, dot), 0, 255);
        const auto minor =
            dot == std::string::npos ? std::nullopt : number(value.substr(dot + 1), 0, 255);
        if (!major || !minor) return bad();
        return [a = static_cast<std::uint8_t>(*major),
                b = static_cast<std::uint8_t>(*minor)](NodeState& s) {
            s.firmwareMajor = a;
            s.firmwareMinor = b;
        };
    }
    if (field == "mixer" || field == "multi") {
        const auto n = field == "mixer" ? number(value, 0, 255) : number(value, 0, 1);
        if (!n) return bad();
        if (field == "mixer") {
            return [m = static_cast<std::uint8_t>(*n)](NodeState& s) { s.mixerType = m; };
        }
        return [m = static_cast<std::uint8_t>(*n)](NodeState& s) { s.multiMode = m; };
    }
    if (field == "receivers") {
        const auto n = number(value, 9, 20);
        if (!n || (*n != 9 && *n != 20)) return bad();
        return [r = static_cast<std::uint8_t>(*n)](NodeState& s) { s.receiverCount = r; };
    }
    if (field == "input") {
        const auto receiver = number(value, 1, 20);
        const auto input = number(args[4], 0, 255);
        if (!receiver || !input) {
            why = "bad value for input: \"" + value + " " + args[4] + "\" (give R 1..20, I 0..255)";
            return std::nullopt;
        }
        return [r = static_cast<std::size_t>(*receiver - 1),
                i = static_cast<std::uint8_t>(*input)](NodeState& s) { s.inputs[r] = i; };
    }
    if (field == "switcher" || field == "configured") {
        if (!isCanonicalAddress(value)) return bad();
        const AddressBytes address = addressBytes(value);
        if (field == "switcher") return [address](NodeState& s) { s.switcherAddress = address; };
        return [address](NodeState& s) { s.configuredAddress = address; };
    }
    why = "unknown field \"" + field + "\"";
    return std::nullopt;
}

// The running emulator as the nodes a line acts on.
class EmulatorNodes final : public ControlNodes {
  public:
    explicit EmulatorNodes(Emulator& emulator) : emulator_(emulator) {}
    int count() const override { return emulator_.count(); }
    int indexOf(const std::string& address) const override { return emulator_.indexOf(address); }
    void setSilent(int index, bool silent) override { emulator_.setSilent(index, silent); }
    void editState(int index, const std::function<void(NodeState&)>& edit) override {
        emulator_.editState(index, edit);
    }

  private:
    Emulator& emulator_;
};

}  // namespace

ControlResult runControlLine(Emulator& emulator, std::string_view line) {
    EmulatorNodes nodes(emulator);
    return runControlLine(nodes, line);
}

ControlResult runControlLine(ControlNodes& emulator, std::string_view line) {
    const std::vector<std::string> args = words(line);
    if (args.empty() || args.front().front() == '#') return {true, ""};
    const std::string& verb = args.front();
    if (verb != "silence" && verb != "answer" && verb != "set") {
        return fail("unknown command \"" + verb + "\" (silence, answer or set)");
    }
    if (args.size() < 2) return fail(verb + " needs a node address or all");
    std::vector<int> targets;
    if (args[1] == "all") {
        for (int i = 0; i < emulator.count(); ++i) targets.push_back(i);
    } else if (const int index = emulator.indexOf(args[1]); index >= 0) {
        targets.push_back(index);
    } else {
        return fail("no emulated node at \"" + args[1] + "\"");
    }

    if (verb == "silence" || verb == "answer") {
        if (args.size() != 2) return fail(verb + " takes one node address or all");
        for (int index : targets) emulator.setSilent(index, verb == "silence");
        return {true, args[1] + (verb == "silence" ? " silenced" : " answers")};
    }
    if (args.size() < 4) return fail("set needs a node, a field and a value");
    std::string why;
    const std::optional<Edit> edit = editFor(args, why);
    if (!edit) return fail(why);
    for (int index : targets) emulator.editState(index, *edit);
    std::string done = args[1];
    for (std::size_t i = 2; i < args.size(); ++i) done += " " + args[i];
    return {true, done};
}

}  // namespace tally::sim
