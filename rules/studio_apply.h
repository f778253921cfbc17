#pragma once
// Putting a studio plan on the nodes: for a planned node that answers, the plan that puts its
// entry on it, with the address guard; for a position whose unit is gone, the entry that a spare
// takes over. A position keeps its address: the entry's address and DHCP go out too (the spare
// takes the address of the unit it replaces). Pure functions, for the windows and tally-cli.

#include <cstddef>
#include <vector>

#include "protocol/node.h"
#include "rules/config_plan.h"
#include "rules/preshow_check.h"
#include "rules/studio_plan.h"

namespace tally {

// The options every studio plan is made with: the entry's address and DHCP are applied.
inline constexpr PlanOptions kStudioPlanOptions{true};

// One planned node's part of a studio's plan.
struct StudioNodePlan {
    std::size_t entry = 0;  // index into StudioPlan::entries
    NodeRecord record;      // the node as it answered
    Plan plan;              // guarded; refused when the guard or a gate holds it back
};

// The plan that puts `entry` on the node `record` (a spare, or the unit that holds it), guarded
// against an address that another node among `answered` answers from.
Plan entryPlan(const PlanEntry& entry, const NodeRecord& record,
               const std::vector<NodeRecord>& answered, const InterfaceScope& scope);

// The studio's plan: one part for every entry whose MAC pair is among `answered` (in plan
// order), empty plans included. Entries that did not answer have no part.
std::vector<StudioNodePlan> studioPlans(const StudioPlan& plan,
                                        const std::vector<NodeRecord>& answered,
                                        const InterfaceScope& scope);

// The entries of `plan` that no node among `answered` holds (by MAC pair), in plan order.
std::vector<std::size_t> missingEntries(const StudioPlan& plan,
                                        const std::vector<NodeRecord>& answered);

// The answering nodes that hold no position of the plan: the spares, in their order.
std::vector<NodeRecord> sparesFor(const StudioPlan& plan, const std::vector<NodeRecord>& answered);

// The entry once `spare` holds the position: its MAC pair replaces the entry's; the name and the
// configuration stay.
PlanEntry replacedEntry(const PlanEntry& entry, const NodeRecord& spare);

}  // namespace tally
