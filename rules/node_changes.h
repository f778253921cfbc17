#pragma once
// What changed between two polls of the same network: nodes that appeared, stopped answering or
// answered again, and fields whose value changed. Nodes are matched by their MAC pair. tally-cli
// watch prints these; the overview can keep its rows by the same rule.

#include <string>
#include <utility>
#include <vector>

#include "protocol/node.h"
#include "rules/preshow_check.h"

namespace tally {

// A node as the last polls left it: its latest record, and whether it answered the latest poll.
struct WatchedNode {
    NodeRecord record;
    bool answering = true;
    bool operator==(const WatchedNode&) const = default;
};

enum class ChangeKind {
    Appeared,          // a MAC pair not seen before
    StoppedAnswering,  // answered the poll before, not this one
    AnsweredAgain,     // had stopped, answers again
    FieldChanged,      // one field of an answering node has another value
};

struct NodeChange {
    ChangeKind kind = ChangeKind::Appeared;
    FindingNode node;    // the node's latest address and its MAC pair
    std::string field;   // FieldChanged: the field's name (as recordFields gives it)
    std::string before;  // FieldChanged: the old value's text
    std::string after;   // FieldChanged: the new value's text
    bool operator==(const NodeChange&) const = default;
};

struct WatchStep {
    std::vector<WatchedNode> nodes;  // known nodes, in the order first seen
    std::vector<NodeChange> changes;
};

// Folds one poll's answers into the known nodes. A node that does not answer stays, marked as not
// answering; it is never dropped. The placeholder record is ignored.
WatchStep watchStep(const std::vector<WatchedNode>& known, const std::vector<NodeRecord>& answered);

// The fields a change can name, in this order, with their values as texts: address, firmware
// ("43.5"), mode ("BlackMagic", or the number of a mode without name), multiMode (yes/no),
// channel, receivers, inputs ("1,2,...,20"), dhcp (on/off), switcher, configuredAddress,
// testMode (on/off). The names are those of tally-cli's JSON records.
std::vector<std::pair<std::string, std::string>> recordFields(const NodeRecord& record);

// "appeared", "stopped-answering", "answered-again", "changed": for JSON and scripts.
std::string changeId(ChangeKind kind);

}  // namespace tally
