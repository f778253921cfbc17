#include "rules/plan_check.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <string_view>
#include <unordered_map>

#include "rules/config_plan.h"
#include "rules/node_commands.h"
#include "rules/record_text.h"

namespace tally {

namespace {

constexpr int kBlackMagic = 0;

using MacPair = std::array<std::string, 2>;

struct MacHash {
    std::size_t operator()(const MacPair& mac) const {
        const std::hash<std::string> text;
        return text(mac[0]) * 31 + text(mac[1]);
    }
};
template <typename Value>
using ByMac = std::unordered_map<MacPair, Value, MacHash>;

std::string onOff(bool on) {
    return on ? "on" : "off";
}

std::string modeText(int mixerType) {
    const std::string name = modeName(mixerType);
    return name.empty() ? std::to_string(mixerType) : name;
}

FindingNode entryNode(const PlanEntry& entry, const std::string& address) {
    return {address, entry.config.mac, entry.name};
}

FindingNode recordNode(const NodeRecord& record) {
    return {record.addr.value_or(""), record.MACad, {}};
}

// Where the node differs from its entry, one change per field, as the node reports it (from)
// and as the plan holds it (to). Values are compared first and worded only when they differ: a
// studio of a thousand nodes is compared on every check.
std::vector<FieldChange> drift(const NodeConfig& plan, const NodeRecord& record) {
    std::vector<FieldChange> changes;
    auto add = [&](ConfigField field, std::string node, std::string planned, int receiver = 0) {
        changes.push_back({field, receiver, std::move(node), std::move(planned)});
    };
    if (record.Mixer_type != plan.mode) {
        add(ConfigField::Mode, modeText(record.Mixer_type), modeText(plan.mode));
    }
    if (record.Channel != plan.channel) {
        add(ConfigField::Channel, std::to_string(record.Channel), std::to_string(plan.channel));
    }
    if (plan.mode == kBlackMagic) {
        for (int n = kFirstReceiver; n <= kLastReceiver; ++n) {
            const int reported = record.Tally_Ren[static_cast<std::size_t>(n)];
            const int wanted = plan.inputs[static_cast<std::size_t>(n - 1)];
            if (reported == wanted || !receiverServed(record, n)) continue;
            add(ConfigField::Input, std::to_string(reported), std::to_string(wanted), n);
        }
    }
    if ((record.DHCP != 0) != plan.dhcp) {
        add(ConfigField::Dhcp, onOff(record.DHCP != 0), onOff(plan.dhcp));
    }
    // A node on DHCP takes its address from the server; the entry's address is only its fallback.
    if (!plan.dhcp && record.addrEPP != plan.configuredAddress) {
        add(ConfigField::ConfiguredAddress, record.addrEPP, plan.configuredAddress);
    }
    if (record.IP_ATEM != plan.switcher) add(ConfigField::Switcher, record.IP_ATEM, plan.switcher);
    return changes;
}

std::vector<std::string> driftValues(const FieldChange& change) {
    std::vector<std::string> values{configFieldName(change.field), change.from, change.to};
    if (change.field == ConfigField::Input) values.push_back(std::to_string(change.receiver));
    return values;
}

bool isPlanKind(FindingKind kind) {
    return kind == FindingKind::PlanMissing || kind == FindingKind::PlanDrift ||
           kind == FindingKind::PlanAddressTaken || kind == FindingKind::NotInPlan;
}

}  // namespace

std::vector<Finding> planFindings(const StudioPlan& plan, const std::vector<CheckedNode>& nodes) {
    ByMac<const NodeRecord*> answering;
    std::unordered_map<std::string_view, std::vector<const NodeRecord*>> answeringAt;
    ByMac<const NodeRecord*> stopped;
    for (const CheckedNode& node : nodes) {
        if (!node.record.addr) continue;  // the placeholder: no node
        if (node.answering) {
            answering.try_emplace(node.record.MACad, &node.record);
            answeringAt[*node.record.addr].push_back(&node.record);
        } else {
            stopped.try_emplace(node.record.MACad, &node.record);
        }
    }
    ByMac<const PlanEntry*> planned;
    for (const PlanEntry& entry : plan.entries) planned.try_emplace(entry.config.mac, &entry);

    std::vector<Finding> missing;
    std::vector<Finding> drifted;
    std::vector<Finding> taken;
    for (const PlanEntry& entry : plan.entries) {
        const auto found = answering.find(entry.config.mac);
        if (found == answering.end()) {
            // Named where it was last heard, else where the plan puts it.
            const auto last = stopped.find(entry.config.mac);
            const std::string address = last != stopped.end() ? last->second->addr.value_or("")
                                                              : entry.config.configuredAddress;
            missing.push_back(
                {Severity::Problem, FindingKind::PlanMissing, {entryNode(entry, address)}, {}});
        } else {
            const NodeRecord& record = *found->second;
            const FindingNode named = entryNode(entry, *record.addr);
            for (const FieldChange& change : drift(entry.config, record)) {
                drifted.push_back(
                    {Severity::Problem, FindingKind::PlanDrift, {named}, driftValues(change)});
            }
            if (testModeOn(record)) {
                drifted.push_back({Severity::Problem,
                                   FindingKind::PlanDrift,
                                   {named},
                                   {"testMode", "on", "off"}});
            }
        }
        if (entry.config.dhcp) continue;
        const auto at = answeringAt.find(entry.config.configuredAddress);
        if (at == answeringAt.end()) continue;
        const std::string& address = entry.config.configuredAddress;
        const std::string entryAddress = found != answering.end() ? *found->second->addr : address;
        for (const NodeRecord* holder : at->second) {
            if (holder->MACad == entry.config.mac) continue;
            FindingNode other = recordNode(*holder);
            if (const auto plannedHolder = planned.find(other.MACad);
                plannedHolder != planned.end()) {
                other.name = plannedHolder->second->name;
            }
            taken.push_back({Severity::Problem,
                             FindingKind::PlanAddressTaken,
                             {entryNode(entry, entryAddress), std::move(other)},
                             {address}});
        }
    }

    std::vector<Finding> findings = std::move(missing);
    findings.insert(findings.end(), drifted.begin(), drifted.end());
    findings.insert(findings.end(), taken.begin(), taken.end());
    for (const CheckedNode& node : nodes) {
        if (!node.record.addr || !node.answering) continue;
        if (planned.count(node.record.MACad) != 0) continue;
        findings.push_back({Severity::Note, FindingKind::NotInPlan, {recordNode(node.record)}, {}});
    }
    return findings;
}

std::vector<Finding> planCheck(const StudioPlan& plan, const std::vector<CheckedNode>& nodes,
                               const InterfaceScope& scope,
                               const std::vector<SameMacSenders>& sameMac) {
    ByMac<std::string_view> names;
    for (const PlanEntry& entry : plan.entries) names.try_emplace(entry.config.mac, entry.name);

    std::vector<Finding> findings;
    for (Finding& finding : preShowCheck(nodes, scope, sameMac)) {
        const bool planned = finding.nodes.size() == 1 && names.count(finding.nodes[0].MACad);
        // Said once, by the plan: as drift ("test mode on, plan off") and as missing.
        if (planned && (finding.kind == FindingKind::TestMode ||
                        finding.kind == FindingKind::StoppedAnswering)) {
            continue;
        }
        findings.push_back(std::move(finding));
    }
    std::vector<Finding> own = planFindings(plan, nodes);
    findings.insert(findings.end(), std::make_move_iterator(own.begin()),
                    std::make_move_iterator(own.end()));
    // Problems first, each group in the order its kinds are declared: the check's, then the plan's.
    std::stable_partition(findings.begin(), findings.end(),
                          [](const Finding& f) { return f.severity == Severity::Problem; });
    for (Finding& finding : findings) {
        if (isPlanKind(finding.kind)) continue;  // named already
        for (FindingNode& node : finding.nodes) {
            if (const auto name = names.find(node.MACad); name != names.end()) {
                node.name = std::string(name->second);
            }
        }
    }
    return findings;
}

}  // namespace tally
