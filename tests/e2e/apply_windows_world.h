#pragma once
// The shell's apply flows, answered by a scripted port, against emulated nodes over real UDP on
// loopback: the same nodes and faults that tally-cli's apply table runs. Case K owns 127.6.K.0/24;
// node n of case K is 127.6.K.(10 + n) with the MAC pair 0x(40 + n):0x1.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <memory>

#include "rules/node_config.h"
#include "shell/exchange_call.h"
#include "shell/overview.h"
#include "shell/state.h"
#include "sim/emulator.h"
#include "tests/support/loopback_network.h"
#include "tests/support/sample_nodes.h"
#include "tests/support/scripted_port.h"
#include "tool/event_loop.h"

namespace tally::testing {

inline const std::string kWindowsOwn = "127.6.0.1";
inline constexpr const char* kWindowsBroadcast = "127.255.255.255";

inline std::string caseNode(int k, int n) {
    return "127.6." + std::to_string(k) + "." + std::to_string(10 + n);
}
inline std::string caseRow(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x:0x1", 0x40 + n);
    return text;
}

inline sim::EmulatorOptions caseOptions(int k, int n, sim::NodeState state) {
    using namespace std::chrono_literals;
    sim::EmulatorOptions options;
    options.firstAddress = caseNode(k, n);
    options.listenBroadcast = false;
    options.answerOnlyTo = kWindowsOwn;
    options.base = state;
    options.macFirst = static_cast<std::uint8_t>(0x40 + n);
    options.restartSilence = 300ms;
    return options;
}

inline std::unique_ptr<sim::Emulator> startNode(sim::EmulatorOptions options) {
    auto node = std::make_unique<sim::Emulator>(std::move(options));
    std::string error;
    EXPECT_TRUE(node->start(&error)) << error;
    return node;
}

// The opcode's high byte (hex) of every frame a node took that is not a poll.
inline std::vector<std::string> commandsTo(const sim::Emulator& node) {
    std::vector<std::string> found;
    for (const sim::ReceivedFrame& frame : node.received()) {
        if (frame.bytes.size() < 10 || frame.bytes[9] == 0x20) continue;
        char text[4];
        std::snprintf(text, sizeof text, "%02x", frame.bytes[9]);
        found.emplace_back(text);
    }
    return found;
}

struct WindowsApplyWorld {
    State state;
    ScriptedPort port;
    LoopbackNetwork net{{{kWindowsOwn, std::string(kWindowsBroadcast), "255.0.0.0"}}};
    App app{state, port, net};
    QTemporaryDir folder;

    WindowsApplyWorld() {
        using namespace std::chrono_literals;
        state.interface = net.addressEntries();
        state.NetData = state.interface[0];
        state.applyTimings = {4000ms, 100ms};
    }

    // The node at `address` as it answers a poll now, or nothing.
    std::optional<NodeRecord> poll(const std::string& address) {
        NodeTable polled = placeholderTable();
        int MsgCount = 0;
        exchangeInto(app, address, pollCommand(), polled, MsgCount);
        for (const NodeRecord& record : polled) {
            if (record.addr == address) return record;
        }
        return std::nullopt;
    }

    // The overview holds the nodes at these addresses, as after its poll.
    void overviewHolds(const std::vector<std::string>& addresses) {
        NodeTable table = placeholderTable();
        for (const std::string& address : addresses) {
            const std::optional<NodeRecord> record = poll(address);
            ASSERT_TRUE(record) << address;
            mergeRecord(table, *record);
        }
        state.overview.nodes.takePoll(table, "00:00:00");
    }

    // The configuration of a node in `source` state, as "Save configuration..." writes it.
    std::optional<NodeConfig> configOfState(int k, sim::NodeState source) {
        auto node = startNode(caseOptions(k, 0, source));
        const std::optional<NodeRecord> record = poll(caseNode(k, 0));
        if (!record) return std::nullopt;
        return configOf(*record, "tally-config 43.5.2022", configTimestampNow()).config;
    }

    std::string writeConfig(const NodeConfig& config) {
        const std::string path = folder.filePath(QStringLiteral("node.json")).toStdString();
        std::string error;
        EXPECT_TRUE(writeConfigFile(QString::fromStdString(path), config, &error)) << error;
        return path;
    }

    void press(const char* name, const std::string& row) {
        dispatchMainEvent(app, ScriptedPort::press(name, {{ui::kOverviewRowKey, row}}));
    }

    static ui::Event confirm(bool withAddress) {
        return ScriptedPort::press("-ApplyPlan-", {}, {{"-WithAddress-", withAddress}});
    }

    // The last notice whose title begins with `start`, or nothing.
    const ui::Notice* lastNotice(const std::string& start) const {
        for (auto it = port.notices.rbegin(); it != port.notices.rend(); ++it) {
            if (it->title.rfind(start, 0) == 0) return &*it;
        }
        return nullptr;
    }
};

}  // namespace tally::testing
