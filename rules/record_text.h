#pragma once
// A node record's fields as text, written once for every view: tally-cli's tables, JSON and watch
// lines, the overview's rows and the pre-show check's values. A second wording of a field would
// let two views disagree about one node.

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "protocol/node.h"

namespace tally {

// Test mode is on only when the node reports 1; any other byte (2 included) is off, as the main
// window's test button shows it. Every view and check asks here.
bool testModeOn(const NodeRecord& record);

// "0x1a:0x1": a MAC pair as one text.
std::string macText(const std::array<std::string, 2>& MACad);
// "43.5".
std::string firmwareText(const NodeRecord& record);
// The mode's name ("BlackMagic"), or its number when it has none (a newer firmware's mode).
std::string modeText(const NodeRecord& record);
// The switcher inputs of receivers 1..20, "1,2,...,20".
std::string inputsText(const NodeRecord& record);
// "on" / "off" for a flag that any value but 0 turns on (DHCP).
std::string onOff(int value);

// The fields a change can name, in this order, with their values as texts: address, firmware,
// mode, multiMode (yes/no), channel, receivers, inputs, dhcp (on/off), switcher,
// configuredAddress, testMode (on/off). The names are those of tally-cli's JSON records.
std::vector<std::pair<std::string, std::string>> recordFields(const NodeRecord& record);

}  // namespace tally
