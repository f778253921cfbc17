#pragma once
// A fresh tool per test: shared state, a scripted window port and a fake network whose replies come
// from emulated nodes, played through the real collector path.

#include <optional>
#include <string>
#include <vector>

#include "shell/state.h"
#include "sim/status_reply.h"
#include "tests/support/fake_network.h"
#include "tests/support/scripted_port.h"

namespace tally::testing {

// Loopback only: nothing here leaves the process, but the addresses stay harmless anyway.
inline const std::string kOwn = "127.0.0.1";
inline const std::string kBroadcast = "127.255.255.255";

// One emulated node: its address, its reported state and how many more frames it answers.
struct EmulatedNode {
    std::string addr;
    sim::NodeState state;
    int answersLeft = -1;  // -1: answers every frame aimed at it
};

inline sim::NodeState nodeState(std::uint8_t macLow, std::uint8_t major = 43,
                                std::uint8_t minor = 5) {
    sim::NodeState state;
    state.mac = {0x1a, macLow};
    state.firmwareMajor = major;
    state.firmwareMinor = minor;
    state.switcherAddress = {10, 1, 1, 2};
    state.channelCode = 40;  // channel 3
    return state;
}

struct Harness {
    State state;
    ScriptedPort port;
    FakeNetwork net;
    App app{state, port, net};
    std::vector<EmulatedNode> nodes;

    Harness() {
        net.replies = [this](const SentFrame& frame) {
            std::vector<FakeNetwork::Datagram> arriving;
            for (EmulatedNode& node : nodes) {
                if (frame.host != kBroadcast && frame.host != node.addr) continue;
                if (node.answersLeft == 0) continue;
                if (node.answersLeft > 0) --node.answersLeft;
                arriving.push_back({node.addr, sim::statusReply(node.state)});
            }
            return arriving;
        };
    }

    // The state after a choice of interface, as every main-window handler finds it.
    void chooseLoopback() {
        state.interface = {{kOwn, kBroadcast}};
        state.NetData = {kOwn, kBroadcast};
    }

    // Known nodes already merged into the table, as after a search, with `num` selected.
    void knowNodes(std::vector<EmulatedNode> emulated, int selected = 0) {
        chooseLoopback();
        nodes = std::move(emulated);
        for (const EmulatedNode& node : nodes) {
            collectDatagram(sim::statusReply(node.state), node.addr, kOwn, state.Node,
                            state.MsgCount);
        }
        state.num = selected;
        state.MsgCount = 0;
    }
};

}  // namespace tally::testing
