// The collector's handling of one datagram, apart from the socket so that it can be tested and
// fuzzed with any bytes.

#include <algorithm>

#include "protocol/exchange.h"

namespace tally {

void collectDatagram(std::span<const std::uint8_t> datagram, std::string_view senderText,
                     std::string_view ownText, NodeTable& Node, int& MsgCount) {
    if (datagram.size() < kFrameId.size()) return;
    if (!std::equal(kFrameId.begin(), kFrameId.end(), datagram.begin())) return;
    // The own broadcast poll may come back to the receiving endpoint.
    if (senderText == ownText) return;
    MsgCount = analize(statusBuffer(datagram, addressBytes(senderText)), Node);
}

}  // namespace tally
