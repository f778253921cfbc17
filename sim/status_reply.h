#pragma once
// The status reply a node sends: what the emulator answers and what tests feed the collector.

#include <array>
#include <cstdint>

#include "protocol/frame.h"

namespace tally::sim {

// A node's reported state, in wire terms.
struct NodeState {
    AddressBytes configuredAddress{};  // offsets 10..13
    std::uint8_t dhcp = 0;
    std::uint8_t testmode = 0;
    std::array<std::uint8_t, 2> mac{};
    AddressBytes switcherAddress{};
    std::uint8_t receiverCount = 20;
    std::array<std::uint8_t, 20> inputs{};  // receiver k's input at index k - 1
    std::uint8_t channelCode = 0;
    std::uint8_t firmwareMajor = 43;
    std::uint8_t firmwareMinor = 5;
    std::uint8_t mixerType = 0;
    std::uint8_t multiMode = 1;

    bool operator==(const NodeState&) const = default;
};

inline constexpr std::size_t kStatusReplyLength = 92;

// The reply's bytes, `length` long: a shorter reply is cut, a longer one padded with zeros.
Bytes statusReply(const NodeState& node, std::size_t length = kStatusReplyLength);

}  // namespace tally::sim
