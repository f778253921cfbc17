#pragma once
// A studio plan brought up to date with one poll: what "save the plan" writes in both front ends.
// An entry keeps its name and position; a node that answered updates its entry with what it
// reports (an unchanged node keeps its entry byte for byte, so an unchanged studio saves to the
// same file); a planned node that did not answer keeps its entry as it was; an answering node the
// plan does not hold becomes a new entry at the end, named by the caller or "Node 1", "Node 2"...
// (the first number no entry uses yet), new nodes in the order of their addresses.

#include <array>
#include <map>
#include <string>
#include <vector>

#include "protocol/node.h"
#include "rules/studio_plan.h"

namespace tally {

// A node whose report no plan can hold (a mode without a name...): its entry, if any, is kept.
struct UnplannableNode {
    NodeRecord record;
    ConfigProblem problem;
    bool planned = false;  // it has an entry, kept as it was
};

struct PlanFromPoll {
    StudioPlan plan;
    int added = 0;
    std::vector<UnplannableNode> refused;
    std::vector<PlanEntry> silent;  // planned entries whose node did not answer, in plan order
};

// `answered`: the records of the nodes that answered, in the poll's order. `namesForNew`: names the
// operator gave nodes the plan does not hold yet, by MAC pair; a name already taken in the plan is
// not used twice (the node is then named "Node N").
PlanFromPoll planFromPoll(
    StudioPlan plan, const std::vector<NodeRecord>& answered, const std::string& savedBy,
    const std::string& savedAt,
    const std::map<std::array<std::string, 2>, std::string>& namesForNew = {});

}  // namespace tally
