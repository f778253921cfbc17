#include "rules/studio_apply.h"

#include <algorithm>

#include "rules/address_guard.h"

namespace tally {

namespace {

bool holds(const PlanEntry& entry, const NodeRecord& record) {
    return entry.config.mac == record.MACad;
}

}  // namespace

Plan entryPlan(const PlanEntry& entry, const NodeRecord& record,
               const std::vector<NodeRecord>& answered, const InterfaceScope& scope) {
    Plan plan = planConfig(entry.config, record, kStudioPlanOptions);
    // A studio plan never forces an address: the holder is a live node of the studio.
    guardAddress(plan, entry.config, record, kStudioPlanOptions, scope, answered, false);
    return plan;
}

std::vector<StudioNodePlan> studioPlans(const StudioPlan& plan,
                                        const std::vector<NodeRecord>& answered,
                                        const InterfaceScope& scope) {
    std::vector<StudioNodePlan> parts;
    for (std::size_t i = 0; i < plan.entries.size(); ++i) {
        const auto it = std::find_if(answered.begin(), answered.end(), [&](const NodeRecord& r) {
            return holds(plan.entries[i], r);
        });
        if (it == answered.end()) continue;
        parts.push_back({i, *it, entryPlan(plan.entries[i], *it, answered, scope)});
    }
    return parts;
}

std::vector<std::size_t> missingEntries(const StudioPlan& plan,
                                        const std::vector<NodeRecord>& answered) {
    std::vector<std::size_t> missing;
    for (std::size_t i = 0; i < plan.entries.size(); ++i) {
        const bool found = std::any_of(answered.begin(), answered.end(), [&](const NodeRecord& r) {
            return holds(plan.entries[i], r);
        });
        if (!found) missing.push_back(i);
    }
    return missing;
}

std::vector<NodeRecord> sparesFor(const StudioPlan& plan, const std::vector<NodeRecord>& answered) {
    std::vector<NodeRecord> spares;
    for (const NodeRecord& record : answered) {
        const bool planned = std::any_of(plan.entries.begin(), plan.entries.end(),
                                         [&](const PlanEntry& e) { return holds(e, record); });
        if (!planned) spares.push_back(record);
    }
    return spares;
}

PlanEntry replacedEntry(const PlanEntry& entry, const NodeRecord& spare) {
    PlanEntry replaced = entry;
    replaced.config.mac = spare.MACad;
    return replaced;
}

}  // namespace tally
