#pragma once
// A poll compared with a studio plan: which planned nodes did not answer, which differ from their
// entries (one finding per field), which answering nodes the plan does not hold, and which entry's
// address another node answers from. Pure functions, like the pre-show check whose findings they
// join.

#include <vector>

#include "rules/preshow_check.h"
#include "rules/studio_plan.h"

namespace tally {

// The plan's own findings for these nodes: problems (missing in plan order, drift in plan order
// and field order, address taken), then notes (not in the plan, in the nodes' order). A node that
// did not answer the latest poll counts as missing when planned and is ignored otherwise.
//
// Drift compares what a configuration diff compares: mode, channel, the inputs of the receivers
// the node serves when the entry is in BlackMagic (the only mode that uses the map), DHCP, the
// switcher, the configured address when the entry takes no address from DHCP, and test mode on.
std::vector<Finding> planFindings(const StudioPlan& plan, const std::vector<CheckedNode>& nodes);

// The pre-show check with the plan's findings added, problems first, and every node that the plan
// holds named by its entry's name. The plan's drift says "test mode on", so the check's own test
// mode finding is left out for a planned node; a planned node that stopped answering is missing,
// not also stopped.
std::vector<Finding> planCheck(const StudioPlan& plan, const std::vector<CheckedNode>& nodes,
                               const InterfaceScope& scope,
                               const std::vector<SameMacSenders>& sameMac);

}  // namespace tally
