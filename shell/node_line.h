#pragma once
// One node record as one line of the node selection list.

#include <string>

#include "protocol/node.h"

namespace tally {

// The whole record on one readable line, its address first, e.g.
// "10.0.0.7  MAC 0x1a:0x5  FW 43.5  BlackMagic  channel 3  20 receivers  inputs 1,2,0,...".
// Every field is shown and no field text holds a blank, so two records give the same line only
// when they are equal in every field: the operator's chosen line names exactly one record.
std::string nodeLine(const NodeRecord& record);

}  // namespace tally
