#include "cli/node_exchange.h"

#include <iostream>

#include "cli/exit_codes.h"

namespace tally::cli {

Exchanged exchangeWith(const std::string& own, const std::string& host, const Command& command,
                       NodeTable Node) {
    Exchanged exchanged;
    exchanged.Node = std::move(Node);
    exchanged.report =
        writefile(own, host, command.opcode, command.payload, exchanged.Node, exchanged.MsgCount);
    if (exchanged.report.frameBuilt && !exchanged.report.sent) {
        std::cerr << "tally-cli: warning: the request to " << host << " could not be sent from "
                  << own << '\n';
    }
    if (exchanged.report.cutShort) {
        std::cerr << "tally-cli: warning: " << exchanged.report.busiestSender
                  << " kept sending to port 5454; replies were taken for "
                  << kCollectionCeiling.count() / 1000 << " s only\n";
    }
    return exchanged;
}

std::optional<int> portHeld(const Exchanged& exchanged, const std::string& own) {
    if (exchanged.report.listening) return std::nullopt;
    std::cerr << "tally-cli: port 5454 on " << own
              << " is held by another program (is tally-config running?): no reply can be "
                 "heard\n";
    return kPortHeld;
}

std::vector<NodeRecord> answeredRecords(const NodeTable& Node) {
    std::vector<NodeRecord> records;
    for (const NodeRecord& record : Node) {
        if (record.addr) records.push_back(record);
    }
    return records;
}

const NodeRecord* recordAt(const NodeTable& Node, std::string_view address) {
    for (const NodeRecord& record : Node) {
        if (record.addr == address) return &record;
    }
    return nullptr;
}

const NodeRecord* recordWithMac(const NodeTable& Node, const std::array<std::string, 2>& mac) {
    for (const NodeRecord& record : Node) {
        if (record.addr && record.MACad == mac) return &record;
    }
    return nullptr;
}

Polled pollNode(const Invocation& call) {
    return pollNode(call, call.arguments.front());
}

Polled pollNode(const Invocation& call, const std::string& node) {
    Exchanged polled = exchangeWith(call.own.addr, node, pollCommand());
    Polled result;
    if (const std::optional<int> held = portHeld(polled, call.own.addr)) {
        result.exitCode = *held;
        return result;
    }
    const NodeRecord* record = recordAt(polled.Node, node);
    if (!record) {
        std::cerr << "tally-cli: no reply from " << node << " (polled from " << call.own.addr
                  << ")\n";
        result.exitCode = kNoReply;
        return result;
    }
    result.record = *record;
    result.Node = std::move(polled.Node);
    return result;
}

}  // namespace tally::cli
