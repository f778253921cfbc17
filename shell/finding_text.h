#pragma once
// How the windows word a finding of the pre-show check: a source text of the overview's context,
// with the nodes and values it names.

#include "rules/preshow_check.h"
#include "ui/text_template.h"

namespace tally {

// "127.0.0.2 (0x1a:0x1)": a node as the findings name it.
std::string findingNodeText(const FindingNode& node);

ui::TextTemplate findingText(const Finding& finding);

}  // namespace tally
