#pragma once
// The studio plan put on the nodes from the overview. "Replace with a spare...": a planned node
// that does not answer is replaced by an answering node that the plan does not hold; its entry is
// shown as a plan, confirmed, applied, and once the closing poll matches, the entry holds the
// spare's MAC pair (in the plan's file too when the plan has one). "Bring the studio to the
// plan...": every planned node that answers gets its entry, in one plan confirmed once, through
// one apply whose restarts overlap, ending with one notice that lists each node's steps.

#include <vector>

#include "rules/config_apply.h"
#include "rules/studio_apply.h"
#include "rules/studio_plan.h"
#include "shell/state.h"

namespace tally {

void onOverviewReplace(App& app, const ui::Event& event);
void onOverviewBringToPlan(App& app, const ui::Event& event);

// The spare's choice: the answering nodes the plan does not hold (for tests and screenshots).
ui::WindowSpec spareDialog(const PlanEntry& entry, const std::vector<std::string>& spares);

// The studio's plan as one confirmation: each node's name and steps, then the planned nodes that
// did not answer and get nothing (for tests and screenshots).
ui::WindowSpec studioPlanDialog(const StudioPlan& plan, const std::vector<StudioNodePlan>& parts,
                                const std::vector<std::size_t>& missing);

// The notice at the end of a studio's apply: each node's name and address, then its three lists
// and what still differs, as a single node's notice tells them.
struct StudioNodeResult {
    std::string name;
    NodeRecord record;
    ApplyResult result;
};
ui::Notice studioOutcomeNotice(const std::vector<StudioNodeResult>& results);

}  // namespace tally
