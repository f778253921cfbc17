#include "rules/plan_from_poll.h"

#include <algorithm>
#include <set>

#include "protocol/frame.h"

namespace tally {

namespace {

// Equal apart from who saved it and when.
bool sameSettings(NodeConfig a, const NodeConfig& b) {
    a.toolVersion = b.toolVersion;
    a.savedAt = b.savedAt;
    return a == b;
}

std::string freshName(const std::set<std::string>& taken, int& next) {
    std::string name;
    do {
        name = "Node " + std::to_string(next++);
    } while (taken.count(name) != 0);
    return name;
}

}  // namespace

PlanFromPoll planFromPoll(StudioPlan plan, const std::vector<NodeRecord>& answered,
                          const std::string& savedBy, const std::string& savedAt,
                          const std::map<std::array<std::string, 2>, std::string>& namesForNew) {
    PlanFromPoll result;
    std::set<std::array<std::string, 2>> heard;
    std::set<std::string> names;
    for (const PlanEntry& entry : plan.entries) names.insert(entry.name);
    int next = 1;
    // New nodes are named and added in the order of their addresses, as an operator reads them.
    std::vector<NodeRecord> byAddress = answered;
    std::stable_sort(byAddress.begin(), byAddress.end(),
                     [](const NodeRecord& a, const NodeRecord& b) {
                         return addressBytes(a.addr.value_or("")) <
                                addressBytes(b.addr.value_or(""));
                     });
    for (const NodeRecord& record : byAddress) {
        if (!record.addr) continue;  // the placeholder: no node
        heard.insert(record.MACad);
        const ConfigRead config = configOf(record, savedBy, savedAt);
        const auto held =
            std::find_if(plan.entries.begin(), plan.entries.end(),
                         [&](const PlanEntry& e) { return e.config.mac == record.MACad; });
        if (!config.config) {
            result.refused.push_back({record, config.problem, held != plan.entries.end()});
            continue;
        }
        if (held != plan.entries.end()) {
            if (!sameSettings(held->config, *config.config)) held->config = *config.config;
            continue;
        }
        std::string name;
        if (const auto given = namesForNew.find(record.MACad); given != namesForNew.end()) {
            if (!given->second.empty() && names.count(given->second) == 0) name = given->second;
        }
        if (name.empty()) name = freshName(names, next);
        names.insert(name);
        plan.entries.push_back({name, *config.config});
        ++result.added;
    }
    for (const PlanEntry& entry : plan.entries) {
        if (heard.count(entry.config.mac) == 0) result.silent.push_back(entry);
    }
    result.plan = std::move(plan);
    return result;
}

}  // namespace tally
