#pragma once
// What one emulated node does with a request frame: whether it takes the frame, and how the
// command changes its state. No sockets, so the rules can be checked by tables.

#include <array>
#include <cstdint>
#include <optional>

#include "protocol/frame.h"
#include "sim/status_reply.h"

namespace tally::sim {

// A node's whole state: what its status reply reports, plus what a real node keeps for its
// receivers without reporting it.
struct NodeMemory {
    NodeState status;
    std::array<std::uint8_t, 20> brightness{};  // last level per receiver (10 means auto)
    int selectedReceiver = 0;                   // last receiver asked to light up
    std::array<int, 2> renumbered{};            // last renumbering: receiver, new number

    bool operator==(const NodeMemory&) const = default;
};

// The opcode of a frame the node takes: it carries the identifier, its opcode is one the tool
// sends, and it is long enough for that opcode's payload. Anything else gets no answer.
std::optional<std::uint16_t> acceptedOpcode(const Bytes& frame);

// The frame's own-address field (offsets 10..13): where the reply goes.
AddressBytes replyAddress(const Bytes& frame);

// Applies an accepted frame to the node's state (the poll changes nothing; the test command
// toggles test mode).
void applyCommand(NodeMemory& node, const Bytes& frame);

}  // namespace tally::sim
