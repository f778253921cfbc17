#include "cli/record_output.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <iostream>

#include "rules/node_commands.h"

namespace tally::cli {

namespace {

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

std::string firmwareText(const NodeRecord& record) {
    return record.FW_NAMBER[0] + "." + record.FW_NAMBER[1];
}

std::string macText(const NodeRecord& record) {
    return record.MACad[0] + ":" + record.MACad[1];
}

// A mode that has no name (a newer firmware's) shows as its number.
std::string modeText(const NodeRecord& record) {
    const std::string name = modeName(record.Mixer_type);
    return name.empty() ? std::to_string(record.Mixer_type) : name;
}

std::string inputsText(const NodeRecord& record) {
    std::string inputs;
    for (int n = kFirstReceiver; n <= kLastReceiver; ++n) {
        if (n > kFirstReceiver) inputs += ',';
        inputs += std::to_string(record.Tally_Ren[static_cast<std::size_t>(n)]);
    }
    return inputs;
}

std::string onOff(int value) {
    return value != 0 ? "on" : "off";
}

// Numeric order of dotted-decimal addresses.
bool addressBefore(const NodeRecord& a, const NodeRecord& b) {
    return addressBytes(a.addr.value_or("")) < addressBytes(b.addr.value_or(""));
}

}  // namespace

QJsonObject recordJson(const NodeRecord& record) {
    QJsonArray inputs;
    for (int n = kFirstReceiver; n <= kLastReceiver; ++n) {
        inputs.append(record.Tally_Ren[static_cast<std::size_t>(n)]);
    }
    return QJsonObject{
        {QStringLiteral("address"), text(record.addr.value_or(""))},
        {QStringLiteral("mac"), text(macText(record))},
        {QStringLiteral("firmware"), text(firmwareText(record))},
        {QStringLiteral("mode"), text(modeText(record))},
        {QStringLiteral("multiMode"), record.Multi_Mode == 1},
        {QStringLiteral("channel"), record.Channel},
        {QStringLiteral("receivers"), record.Tally_Ren[0]},
        {QStringLiteral("inputs"), inputs},
        {QStringLiteral("dhcp"), record.DHCP != 0},
        {QStringLiteral("switcher"), text(record.IP_ATEM)},
        {QStringLiteral("configuredAddress"), text(record.addrEPP)},
        {QStringLiteral("testMode"), record.testmode != 0},
    };
}

std::string alignedColumns(const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::size_t> widths;
    for (const auto& row : rows) {
        widths.resize(std::max(widths.size(), row.size()));
        for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
    }
    std::string table;
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            line += row[i];
            if (i + 1 < row.size()) line += std::string(widths[i] - row[i].size() + 2, ' ');
        }
        table += line + "\n";
    }
    return table;
}

std::string recordTable(std::vector<NodeRecord> records) {
    std::stable_sort(records.begin(), records.end(), addressBefore);
    std::vector<std::vector<std::string>> rows{{"ADDRESS", "MAC", "FIRMWARE", "MODE", "MULTI",
                                                "CHANNEL", "RECEIVERS", "DHCP", "SWITCHER",
                                                "CONFIGURED", "TEST", "INPUTS"}};
    for (const NodeRecord& record : records) {
        rows.push_back({record.addr.value_or(""), macText(record), firmwareText(record),
                        modeText(record), record.Multi_Mode == 1 ? "yes" : "no",
                        std::to_string(record.Channel), std::to_string(record.Tally_Ren[0]),
                        onOff(record.DHCP), record.IP_ATEM, record.addrEPP, onOff(record.testmode),
                        inputsText(record)});
    }
    return alignedColumns(rows);
}

void printRecords(const std::vector<NodeRecord>& records, bool json, bool asArray) {
    if (!json) {
        std::cout << recordTable(records);
        return;
    }
    std::vector<NodeRecord> sorted = records;
    std::stable_sort(sorted.begin(), sorted.end(), addressBefore);
    QJsonDocument document;
    if (asArray) {
        QJsonArray array;
        for (const NodeRecord& record : sorted) array.append(recordJson(record));
        document.setArray(array);
    } else if (!sorted.empty()) {
        document.setObject(recordJson(sorted.front()));
    }
    std::cout << document.toJson(QJsonDocument::Indented).toStdString();
}

}  // namespace tally::cli
