#include "cli/finding_output.h"

#include <QJsonObject>

#include "rules/record_text.h"

namespace tally::cli {

namespace {

std::string value(const Finding& finding, std::size_t index) {
    return index < finding.values.size() ? finding.values[index] : std::string();
}

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& items) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
        text += items[i];
    }
    return text;
}

std::string network(const Finding& finding, std::size_t first) {
    return value(finding, first) + " (netmask " + value(finding, first + 1) + ")";
}

}  // namespace

std::string findingText(const Finding& finding) {
    switch (finding.kind) {
        case FindingKind::SameAddress:
            return "nodes with different MAC pairs answer from the same address " +
                   value(finding, 0);
        case FindingKind::OutsideNetwork:
            return "the address lies outside the network of " + network(finding, 0) +
                   ": commands may not reach it";
        case FindingKind::BadSwitcher: {
            const std::string switcher = "switcher address " + value(finding, 0);
            const std::string why = value(finding, 1);
            if (why == "unset") return switcher + " is not set";
            if (why == "broadcast") return switcher + " is the broadcast address";
            if (why == "own") return switcher + " is the node's own address";
            if (why == "network-address")
                return switcher + " is the address of the network " + network(finding, 2) +
                       " itself, not of a host";
            if (why == "network-broadcast")
                return switcher + " is the broadcast address of the network " + network(finding, 2);
            return switcher + " is the address of another node";
        }
        case FindingKind::TestMode:
            return "test mode is on";
        case FindingKind::SameMacTwoAddresses:
            return "one MAC pair answers from " + std::to_string(finding.nodes.size()) +
                   " addresses (two nodes built with the same MAC pair, or a host answering as a "
                   "node)";
        case FindingKind::SwitcherOutsideNetwork:
            return "switcher address " + value(finding, 0) + " lies outside the network of " +
                   network(finding, 1);
        case FindingKind::FirmwareBelow435:
            return "firmware " + value(finding, 0) +
                   " is older than 43.5: test mode and brightness are unavailable";
        case FindingKind::FirmwareBelow434:
            return "firmware " + value(finding, 0) +
                   " is older than 43.4: the repeater modes are unavailable";
        case FindingKind::MixedFirmware:
            return "the nodes run different firmware: " + listed(finding.values);
        case FindingKind::SharedChannel:
            return "the nodes share radio channel " + value(finding, 0);
        case FindingKind::SameInputTwice: {
            const std::vector<std::string> receivers(
                finding.values.size() > 1 ? finding.values.begin() + 1 : finding.values.end(),
                finding.values.end());
            return "receivers " + listed(receivers) + " are on the same switcher input " +
                   value(finding, 0);
        }
        case FindingKind::Dhcp:
            return "takes its address from DHCP: it can change after a restart";
        case FindingKind::StoppedAnswering:
            return "stopped answering";
    }
    return findingId(finding.kind);
}

std::string findingLine(const Finding& finding) {
    std::string line = finding.severity == Severity::Problem ? "problem: " : "note: ";
    for (std::size_t i = 0; i < finding.nodes.size(); ++i) {
        if (i > 0) line += ", ";
        line += finding.nodes[i].address + " (" + macText(finding.nodes[i].MACad) + ")";
    }
    return line + ": " + findingText(finding);
}

QJsonArray findingsJson(const std::vector<Finding>& findings) {
    QJsonArray array;
    for (const Finding& finding : findings) {
        QJsonArray nodes;
        for (const FindingNode& node : finding.nodes) {
            nodes.append(
                QJsonObject{{QStringLiteral("address"), QString::fromStdString(node.address)},
                            {QStringLiteral("mac"), QString::fromStdString(macText(node.MACad))}});
        }
        QJsonArray values;
        for (const std::string& text : finding.values) values.append(QString::fromStdString(text));
        array.append(QJsonObject{
            {QStringLiteral("severity"), finding.severity == Severity::Problem
                                             ? QStringLiteral("problem")
                                             : QStringLiteral("note")},
            {QStringLiteral("kind"), QString::fromStdString(findingId(finding.kind))},
            {QStringLiteral("nodes"), nodes},
            {QStringLiteral("text"), QString::fromStdString(findingText(finding))},
            {QStringLiteral("values"), values},
        });
    }
    return array;
}

}  // namespace tally::cli
