#include "shell/node_overview.h"

#include <algorithm>

namespace tally {

std::string rowId(const std::array<std::string, 2>& MACad) {
    return MACad[0] + ":" + MACad[1];
}

void NodeOverview::takePoll(const NodeTable& polled, const std::string& timeOfDay) {
    for (OverviewNode& node : nodes_) node.answering = false;
    for (const NodeRecord& record : polled) {
        if (!record.addr) continue;  // the placeholder: nobody answered
        const auto same = std::find_if(nodes_.begin(), nodes_.end(), [&](const OverviewNode& node) {
            return node.record.MACad == record.MACad;
        });
        if (same == nodes_.end()) {
            nodes_.push_back({record, true, timeOfDay});
        } else {
            *same = {record, true, timeOfDay};
        }
    }
}

const OverviewNode* NodeOverview::find(const std::string& id) const {
    for (const OverviewNode& node : nodes_) {
        if (rowId(node.record.MACad) == id) return &node;
    }
    return nullptr;
}

int NodeOverview::answering() const {
    return static_cast<int>(std::count_if(nodes_.begin(), nodes_.end(),
                                          [](const OverviewNode& node) { return node.answering; }));
}

}  // namespace tally
