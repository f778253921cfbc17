#pragma once
// The pre-show check's findings as tally-cli prints them: one English line each, or JSON.

#include <QJsonArray>
#include <string>
#include <vector>

#include "rules/preshow_check.h"

namespace tally::cli {

// What the finding says, without the nodes: "test mode is on".
std::string findingText(const Finding& finding);

// "problem: 10.0.0.5 (0x1a:0x1): test mode is on"; several nodes are listed with ", ". A node of a
// studio plan is named first: "problem: Cam 3 (10.0.0.5, 0x1a:0x1): channel 2, plan 4".
std::string findingLine(const Finding& finding);

// One object per finding: severity ("problem" or "note"), kind (findingId), nodes
// [{address, mac, and name for a node of a studio plan}], text (findingText) and values (Finding::values).
QJsonArray findingsJson(const std::vector<Finding>& findings);

}  // namespace tally::cli
