#pragma once
// One fault case: the real shell through a scripted window port, the real UDP exchange on
// loopback, and one emulated node. Case K owns 127.3.K.0/24: the tool sits at 127.3.K.1 (and
// 127.3.K.2 when a second own address is needed), nodes from 127.3.K.10, injected senders from
// 127.3.K.20, addresses a node is told to take from 127.3.K.50. Polls to all nodes go to the
// node's own address unless a case needs the loopback broadcast, so cases run side by side.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "protocol/exchange.h"
#include "shell/device_search.h"
#include "shell/main_window.h"
#include "shell/network.h"
#include "shell/state.h"
#include "sim/emulator.h"
#include "tests/support/scripted_port.h"
#include "tool/event_loop.h"

namespace tally::testing {

inline std::string faultAddress(int k, int host) {
    return "127.3." + std::to_string(k) + "." + std::to_string(host);
}
inline std::string faultTool(int k) {
    return faultAddress(k, 1);
}
inline std::string faultNode(int k, int node = 0) {
    return faultAddress(k, 10 + node);
}
inline std::string faultInjector(int k) {
    return faultAddress(k, 20);
}

// The real exchange, with a fixed list of address entries and a record of every exchange asked
// for, so a case can tell that nothing at all was sent.
class RecordingLoopbackNetwork : public Network {
  public:
    struct Call {
        std::string own;
        std::string host;
        Opcode opcode{};
        ExchangeReport report;
    };

    std::vector<AddressEntry> entries;
    std::vector<Call> calls;

    std::vector<AddressEntry> addressEntries() override { return entries; }
    ExchangeReport writefile(const std::string& IPlisten, const std::string& host,
                             const Opcode& SOpcode, const Payload& Smsg, NodeTable& Node,
                             int& MsgCount) override {
        // The collection may append to the table and move its records, so a destination that
        // points into it would dangle while the exchange still holds it.
        for (const NodeRecord& record : Node) {
            if (record.addr && &*record.addr == &host)
                ADD_FAILURE() << "writefile's host refers into the node table it writes";
        }
        const ExchangeReport report =
            tally::writefile(IPlisten, host, SOpcode, Smsg, Node, MsgCount);
        calls.push_back({IPlisten, host, SOpcode, report});
        return report;
    }
};

// A BlackMagic node that can change its mode, firmware 43.5, twenty receivers, channel 3.
inline sim::NodeState healthyNode() {
    sim::NodeState node;
    node.switcherAddress = {10, 1, 1, 2};
    node.receiverCount = 20;
    node.channelCode = 40;
    node.firmwareMajor = 43;
    node.firmwareMinor = 5;
    node.mixerType = 0;
    node.multiMode = 1;
    return node;
}

// Emulator options for case K's node: unicast only, so no broadcast of another test reaches it.
inline sim::EmulatorOptions faultNodeOptions(int k, sim::NodeState base = healthyNode()) {
    sim::EmulatorOptions options;
    options.firstAddress = faultNode(k);
    options.listenBroadcast = false;
    options.base = base;
    options.macFirst = 0x3c;
    return options;
}

struct FaultWorld {
    explicit FaultWorld(int k) : k(k) { net.entries = {{faultTool(k), faultNode(k)}}; }

    // Replaces the emulated node (the old one stops first and frees its address).
    sim::Emulator& runNode(sim::EmulatorOptions options) {
        node.reset();
        node = std::make_unique<sim::Emulator>(std::move(options));
        std::string error;
        EXPECT_TRUE(node->start(&error)) << error;
        return *node;
    }

    // The state after an interface was chosen and a search found the healthy node; the main
    // window shows it. Then `fault` takes the node's place at the same address with the same
    // MAC pair, and the snapshot of what the operator sees is taken.
    void knowNodeThen(const sim::EmulatorOptions& fault) {
        runNode(faultNodeOptions(k));
        state.interface = net.entries;
        state.NetData = net.entries.front();
        port.buildMainWindow(mainWindowLayout(state));
        ChangeNode(app);
        ASSERT_EQ(state.Node.size(), 1u);
        ASSERT_EQ(state.Node[0].addr, std::optional<std::string>(faultNode(k)));
        ASSERT_TRUE(port.notices.empty());
        WindowUPD(app, state.num);
        runNode(fault);
        nodeBefore = state.Node;
        viewBefore = port.view;
        updatesBefore = port.updates.size();
    }

    bool refreshed() const { return port.updates.size() != updatesBefore; }

    // Frames the current emulated node received, by the opcode's high byte.
    std::vector<Bytes> framesWith(std::uint8_t opcodeHigh) const {
        std::vector<Bytes> found;
        for (const sim::ReceivedFrame& frame : node->received()) {
            if (frame.bytes.size() > 9 && frame.bytes[9] == opcodeHigh)
                found.push_back(frame.bytes);
        }
        return found;
    }

    int k;
    State state;
    ScriptedPort port;
    RecordingLoopbackNetwork net;
    App app{state, port, net};
    std::unique_ptr<sim::Emulator> node;

    NodeTable nodeBefore;
    std::map<std::string, ui::ElementUpdate> viewBefore;
    std::size_t updatesBefore = 0;
};

inline std::string noticeText(const std::vector<ui::Notice>& notices) {
    std::string text;
    for (const ui::Notice& notice : notices) {
        text += "[" + notice.title;
        for (const std::string& line : notice.lines) text += " |" + line + "|";
        text += "] ";
    }
    return text;
}

// The operator's "Net interface" choice of the given own address.
inline ui::Event chooseAddress(const std::string& own) {
    return ScriptedPort::press("-LB-", {{"-LB-", own}});
}

}  // namespace tally::testing
