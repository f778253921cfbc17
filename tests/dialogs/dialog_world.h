#pragma once
// One fresh world per test: shared state, a scripted window port and a fake network whose node at
// 127.0.0.2 answers (or not) through the real collector path.

#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "protocol/exchange.h"
#include "shell/state.h"
#include "sim/status_reply.h"
#include "tests/support/fake_network.h"
#include "tests/support/scripted_port.h"

namespace tally::testing {

inline constexpr const char* kOwnAddress = "127.0.0.1";
inline constexpr const char* kNodeAddress = "127.0.0.2";

// A BlackMagic node on channel 3 (code 40) with firmware 43.5, twenty receivers on inputs 1..20.
inline sim::NodeState blackMagicNode() {
    sim::NodeState node;
    node.configuredAddress = {127, 0, 0, 2};
    node.mac = {0x12, 0x34};
    node.switcherAddress = {127, 0, 0, 9};
    node.receiverCount = 20;
    for (std::size_t k = 0; k < node.inputs.size(); ++k) {
        node.inputs[k] = static_cast<std::uint8_t>(k + 1);
    }
    node.channelCode = 40;
    return node;
}

struct DialogWorld {
    State state;
    ScriptedPort port;
    FakeNetwork net;
    App app{state, port, net};
    // The main window's update count at the moment each notice was shown, in order.
    std::vector<std::size_t> updatesAtNotice;

    DialogWorld() {
        state.NetData = {kOwnAddress, "127.255.255.255"};
        port.onNotice = [this](const ui::Notice&) {
            updatesAtNotice.push_back(port.updates.size());
        };
    }

    // Makes the node known, as a search would: its status reply goes through the collector.
    void know(const sim::NodeState& node) {
        int flag = 0;
        collectDatagram(sim::statusReply(node), kNodeAddress, kOwnAddress, state.Node, flag);
    }

    // The node answers every command with the status that `reply` makes of the frame.
    void nodeAnswers(std::function<sim::NodeState(const SentFrame&)> reply) {
        net.replies = [reply](const SentFrame& frame) {
            return std::vector<FakeNetwork::Datagram>{
                {kNodeAddress, sim::statusReply(reply(frame))}};
        };
    }
    void nodeAnswersWith(const sim::NodeState& node) {
        nodeAnswers([node](const SentFrame&) { return node; });
    }
    void nodeSilent() {
        net.replies = [](const SentFrame&) { return std::vector<FakeNetwork::Datagram>{}; };
    }

    bool refreshed() const { return !port.updates.empty(); }
};

// Presses `button` with every input as the dialog shows it, after `change` has edited the values:
// what an operator does who edits some inputs and applies.
inline ScriptedPort::DialogAnswer pressWithShownValues(
    std::string button, std::function<void(ui::Event&)> change = {}) {
    return [button, change](const ui::WindowSpec& windowSpec) {
        ui::Event event;
        event.name = button;
        for (const ui::Row& row : windowSpec.rows) {
            for (const ui::Element& element : row) {
                if (element.kind == ui::ElementKind::CheckBox) {
                    event.ticks[element.key] = element.checked;
                } else if (element.kind == ui::ElementKind::Combo ||
                           element.kind == ui::ElementKind::Entry) {
                    event.texts[element.key] = element.preset;
                }
            }
        }
        if (change) change(event);
        return event;
    };
}

// One line per element, so that a dialog's whole layout compares against literal text.
inline std::vector<std::string> describe(const ui::WindowSpec& windowSpec) {
    static const char* const kKinds[] = {"Label", "Button",   "ListBox",
                                         "Combo", "CheckBox", "Entry"};
    static const char* const kJustify[] = {"", "left", "right", "center"};
    std::vector<std::string> lines{"title [" + windowSpec.title + "]"};
    for (std::size_t r = 0; r < windowSpec.rows.size(); ++r) {
        for (const ui::Element& e : windowSpec.rows[r]) {
            std::ostringstream line;
            line << r + 1 << ' ' << kKinds[static_cast<int>(e.kind)] << " [" << e.text << "]";
            if (!e.key.empty()) line << " key " << e.key;
            if (e.width != 0 || e.height != 0) line << ' ' << e.width << 'x' << e.height;
            if (e.justify != ui::Justify::None)
                line << ' ' << kJustify[static_cast<int>(e.justify)];
            if (e.kind == ui::ElementKind::CheckBox) line << (e.checked ? " ticked" : " unticked");
            if (e.kind == ui::ElementKind::Combo || e.kind == ui::ElementKind::Entry) {
                line << " preset [" << e.preset << "]";
            }
            if (!e.entries.empty()) {
                line << " entries";
                for (const std::string& item : e.entries) line << " " << item;
            }
            if (e.font || e.colors) line << " styled";
            lines.push_back(line.str());
        }
    }
    return lines;
}

}  // namespace tally::testing
