#include "rules/node_changes.h"

#include <map>

#include "rules/node_commands.h"

namespace tally {

namespace {

std::string onOff(int value) {
    return value != 0 ? "on" : "off";
}

FindingNode nodeOf(const NodeRecord& record) {
    return {record.addr.value_or(""), record.MACad};
}

}  // namespace

std::vector<std::pair<std::string, std::string>> recordFields(const NodeRecord& record) {
    const std::string mode = modeName(record.Mixer_type);
    std::string inputs;
    for (int receiver = kFirstReceiver; receiver <= kLastReceiver; ++receiver) {
        if (receiver > kFirstReceiver) inputs += ',';
        inputs += std::to_string(record.Tally_Ren[static_cast<std::size_t>(receiver)]);
    }
    return {
        {"address", record.addr.value_or("")},
        {"firmware", record.FW_NAMBER[0] + "." + record.FW_NAMBER[1]},
        {"mode", mode.empty() ? std::to_string(record.Mixer_type) : mode},
        {"multiMode", record.Multi_Mode == 1 ? "yes" : "no"},
        {"channel", std::to_string(record.Channel)},
        {"receivers", std::to_string(record.Tally_Ren[0])},
        {"inputs", inputs},
        {"dhcp", onOff(record.DHCP)},
        {"switcher", record.IP_ATEM},
        {"configuredAddress", record.addrEPP},
        {"testMode", onOff(record.testmode)},
    };
}

WatchStep watchStep(const std::vector<WatchedNode>& known,
                    const std::vector<NodeRecord>& answered) {
    WatchStep step;
    step.nodes = known;
    std::map<std::array<std::string, 2>, std::size_t> indexOf;
    for (std::size_t i = 0; i < step.nodes.size(); ++i) {
        indexOf.try_emplace(step.nodes[i].record.MACad, i);
    }
    std::vector<bool> heard(step.nodes.size(), false);
    for (const NodeRecord& record : answered) {
        if (!record.addr) continue;  // the placeholder: no node
        const auto found = indexOf.find(record.MACad);
        if (found == indexOf.end()) {
            indexOf.emplace(record.MACad, step.nodes.size());
            step.nodes.push_back({record, true});
            heard.push_back(true);
            step.changes.push_back({ChangeKind::Appeared, nodeOf(record), {}, {}, {}});
            continue;
        }
        WatchedNode& node = step.nodes[found->second];
        heard[found->second] = true;
        if (!node.answering) {
            step.changes.push_back({ChangeKind::AnsweredAgain, nodeOf(record), {}, {}, {}});
        }
        const auto before = recordFields(node.record);
        const auto after = recordFields(record);
        for (std::size_t f = 0; f < before.size(); ++f) {
            if (before[f].second != after[f].second) {
                step.changes.push_back({ChangeKind::FieldChanged, nodeOf(record), after[f].first,
                                        before[f].second, after[f].second});
            }
        }
        node = {record, true};
    }
    for (std::size_t i = 0; i < step.nodes.size(); ++i) {
        WatchedNode& node = step.nodes[i];
        if (heard[i] || !node.answering) continue;
        node.answering = false;
        step.changes.push_back({ChangeKind::StoppedAnswering, nodeOf(node.record), {}, {}, {}});
    }
    return step;
}

std::string changeId(ChangeKind kind) {
    switch (kind) {
        case ChangeKind::Appeared:
            return "appeared";
        case ChangeKind::StoppedAnswering:
            return "stopped-answering";
        case ChangeKind::AnsweredAgain:
            return "answered-again";
        case ChangeKind::FieldChanged:
            return "changed";
    }
    return "unknown";
}

}  // namespace tally
