#include "sim/node_behaviour.h"

#include <algorithm>

namespace tally::sim {

namespace {

constexpr std::size_t kPayload = kHeaderLength;

std::uint16_t opcodeValue(const Opcode& op) {
    return op[0] | (op[1] << 8);
}

// The shortest frame each command of the tool needs.
std::optional<std::size_t> requiredLength(std::uint16_t value) {
    struct Entry {
        Opcode opcode;
        std::size_t length;
    };
    static constexpr std::array<Entry, 9> kCommands{{
        {opcode::Poll, 43},
        {opcode::ReceiverSettings, 38},
        {opcode::MixerMode, 23},
        {opcode::NetworkSettings, 28},
        {opcode::SelectReceiver, 22},
        {opcode::RenumberReceiver, 23},
        {opcode::ReceiverBrightness, 23},
        {opcode::AllBrightness, 23},
        {opcode::Test, 43},
    }};
    for (const Entry& entry : kCommands) {
        if (opcodeValue(entry.opcode) == value) return entry.length;
    }
    return std::nullopt;
}

bool isReceiver(int number) {
    return number >= 1 && number <= 20;
}

}  // namespace

std::optional<std::uint16_t> acceptedOpcode(const Bytes& frame) {
    if (frame.size() < kHeaderLength) return std::nullopt;
    if (!std::equal(kFrameId.begin(), kFrameId.end(), frame.begin())) return std::nullopt;
    const std::uint16_t value = frame[8] | (frame[9] << 8);
    const std::optional<std::size_t> length = requiredLength(value);
    if (!length || frame.size() < *length) return std::nullopt;
    return value;
}

AddressBytes replyAddress(const Bytes& frame) {
    AddressBytes address{};
    if (frame.size() >= 14) std::copy_n(frame.begin() + 10, 4, address.begin());
    return address;
}

void applyCommand(NodeMemory& node, const Bytes& frame) {
    const std::optional<std::uint16_t> value = acceptedOpcode(frame);
    if (!value) return;
    const auto payload = frame.begin() + kPayload;
    NodeState& status = node.status;
    if (*value == opcodeValue(opcode::ReceiverSettings)) {
        status.receiverCount = payload[0];
        std::copy_n(payload + 1, status.inputs.size(), status.inputs.begin());
        status.channelCode = payload[21];
    } else if (*value == opcodeValue(opcode::MixerMode)) {
        status.mixerType = payload[4];
    } else if (*value == opcodeValue(opcode::NetworkSettings)) {
        std::copy_n(payload, 4, status.configuredAddress.begin());
        status.dhcp = payload[4];
        std::copy_n(payload + 6, 4, status.switcherAddress.begin());
    } else if (*value == opcodeValue(opcode::SelectReceiver)) {
        node.selectedReceiver = payload[3];
    } else if (*value == opcodeValue(opcode::RenumberReceiver)) {
        node.renumbered = {payload[3], payload[4]};
    } else if (*value == opcodeValue(opcode::ReceiverBrightness)) {
        if (isReceiver(payload[3])) node.brightness[payload[3] - 1] = payload[4];
    } else if (*value == opcodeValue(opcode::AllBrightness)) {
        node.brightness.fill(payload[4]);
    } else if (*value == opcodeValue(opcode::Test)) {
        status.testmode = status.testmode == 0 ? 1 : 0;
    }
}

}  // namespace tally::sim
