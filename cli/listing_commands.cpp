// The commands that only read: the machine's addresses, every node on a network, one node.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <iostream>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/node_exchange.h"
#include "cli/record_output.h"
#include "netif/system_addresses.h"

namespace tally::cli {

int runInterfaces(const Invocation& call) {
    const std::vector<SystemAddress> addresses = systemAddresses();
    if (call.json) {
        QJsonArray array;
        for (const SystemAddress& address : addresses) {
            array.append(QJsonObject{
                {QStringLiteral("address"), QString::fromStdString(address.addr)},
                {QStringLiteral("broadcast"),
                 QString::fromStdString(address.broadcast.value_or(""))},
                {QStringLiteral("interface"), QString::fromStdString(address.interfaceName)},
            });
        }
        std::cout << QJsonDocument(array).toJson(QJsonDocument::Indented).toStdString();
        return kAnswered;
    }
    std::vector<std::vector<std::string>> rows{{"ADDRESS", "BROADCAST", "INTERFACE"}};
    for (const SystemAddress& address : addresses) {
        rows.push_back({address.addr, address.broadcast.value_or("-"), address.interfaceName});
    }
    std::cout << alignedColumns(rows);
    return kAnswered;
}

int runScan(const Invocation& call) {
    if (!call.own.broadcast) {
        std::cerr << "tally-cli: " << call.own.addr
                  << " has no broadcast address (a point-to-point link): poll nodes one by one "
                     "with 'tally-cli show NODE'\n";
        return kBadUsage;
    }
    const Exchanged polled = exchangeWith(call.own.addr, *call.own.broadcast, pollCommand());
    if (const std::optional<int> held = portHeld(polled, call.own.addr)) return *held;
    const std::vector<NodeRecord> records = answeredRecords(polled.Node);
    if (records.empty()) {
        std::cerr << "tally-cli: no node answered the poll to " << *call.own.broadcast << '\n';
        return kNoReply;
    }
    printRecords(records, call.json, true);
    return kAnswered;
}

int runShow(const Invocation& call) {
    const Polled polled = pollNode(call);
    if (!polled.record) return polled.exitCode;
    printRecords({*polled.record}, call.json, false);
    return kAnswered;
}

}  // namespace tally::cli
