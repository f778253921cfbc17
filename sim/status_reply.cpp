#include "sim/status_reply.h"

#include <algorithm>

namespace tally::sim {

Bytes statusReply(const NodeState& node, std::size_t length) {
    Bytes reply(std::max(length, kStatusReplyLength), 0);
    std::copy(kFrameId.begin(), kFrameId.end(), reply.begin());
    reply[7] = kVersionByte;
    reply[8] = opcode::StatusReply[0];
    reply[9] = opcode::StatusReply[1];
    std::copy(node.configuredAddress.begin(), node.configuredAddress.end(), reply.begin() + 10);
    reply[14] = node.dhcp;
    reply[15] = node.testmode;
    reply[16] = node.mac[0];
    reply[17] = node.mac[1];
    std::copy(node.switcherAddress.begin(), node.switcherAddress.end(), reply.begin() + 20);
    reply[26] = node.receiverCount;
    std::copy(node.inputs.begin(), node.inputs.end(), reply.begin() + 29);
    reply[51] = node.channelCode;
    reply[54] = node.firmwareMajor;
    reply[55] = node.firmwareMinor;
    reply[58] = node.mixerType;
    reply[59] = node.multiMode;
    reply.resize(length);
    return reply;
}

}  // namespace tally::sim
