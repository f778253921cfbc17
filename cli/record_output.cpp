#include "cli/record_output.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <iostream>

#include "rules/node_commands.h"
#include "rules/record_text.h"

namespace tally::cli {

namespace {

QString text(const std::string& value) {
    return QString::fromStdString(value);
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
        {QStringLiteral("mac"), text(macText(record.MACad))},
        {QStringLiteral("firmware"), text(firmwareText(record))},
        {QStringLiteral("mode"), text(modeText(record))},
        {QStringLiteral("multiMode"), record.Multi_Mode == 1},
        {QStringLiteral("channel"), record.Channel},
        {QStringLiteral("receivers"), record.Tally_Ren[0]},
        {QStringLiteral("inputs"), inputs},
        {QStringLiteral("dhcp"), record.DHCP != 0},
        {QStringLiteral("switcher"), text(record.IP_ATEM)},
        {QStringLiteral("configuredAddress"), text(record.addrEPP)},
        {QStringLiteral("testMode"), testModeOn(record)},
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
        // The words of the fields as every view writes them; the table adds the MAC pair.
        const auto fields = recordFields(record);
        auto field = [&](const char* name) {
            for (const auto& [key, value] : fields) {
                if (key == name) return value;
            }
            return std::string();
        };
        rows.push_back({field("address"), macText(record.MACad), field("firmware"), field("mode"),
                        field("multiMode"), field("channel"), field("receivers"), field("dhcp"),
                        field("switcher"), field("configuredAddress"), field("testMode"),
                        field("inputs")});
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
