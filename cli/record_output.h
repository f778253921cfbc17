#pragma once
// Node records as tally-cli prints them: an aligned table sorted by address, or JSON.

#include <QJsonObject>
#include <string>
#include <vector>

#include "protocol/node.h"

namespace tally::cli {

// One node with readable field names: address, mac, firmware, mode, multiMode, channel, receivers,
// inputs (receivers 1..20), dhcp, switcher, configuredAddress, testMode.
QJsonObject recordJson(const NodeRecord& record);

// A header line and one line per node, sorted by address, columns aligned.
std::string recordTable(std::vector<NodeRecord> records);

// Prints the records on standard output: a table, or JSON (an array when `asArray`, else the one
// object).
void printRecords(const std::vector<NodeRecord>& records, bool json, bool asArray);

// Rows of text as aligned columns, two blanks apart; the last column is not padded.
std::string alignedColumns(const std::vector<std::vector<std::string>>& rows);

}  // namespace tally::cli
