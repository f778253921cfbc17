// The collector's handling of one datagram, apart from the socket so that it can be tested and
// fuzzed with any bytes.

#include <algorithm>

#include "protocol/exchange.h"

namespace tally {

namespace {

bool carriesFrameId(std::span<const std::uint8_t> datagram) {
    return datagram.size() >= kFrameId.size() &&
           std::equal(kFrameId.begin(), kFrameId.end(), datagram.begin());
}

std::uint32_t addressKey(const AddressBytes& address) {
    return (std::uint32_t{address[0]} << 24) | (std::uint32_t{address[1]} << 16) |
           (std::uint32_t{address[2]} << 8) | std::uint32_t{address[3]};
}

}  // namespace

void collectDatagram(std::span<const std::uint8_t> datagram, std::string_view senderText,
                     std::string_view ownText, NodeTable& Node, int& MsgCount) {
    if (!carriesFrameId(datagram)) return;
    // The own broadcast poll may come back to the receiving endpoint.
    if (senderText == ownText) return;
    MsgCount = analize(statusBuffer(datagram, addressBytes(senderText)), Node);
}

Collection::Collection(std::string_view ownText, NodeTable& Node, int& MsgCount)
    : own_(addressBytes(ownText)), merge_(Node), MsgCount_(MsgCount) {}

void Collection::take(std::span<const std::uint8_t> datagram, const AddressBytes& sender) {
    ++datagrams_;
    // The own broadcast poll may come back to the receiving endpoint.
    if (sender == own_) return;
    const int sent = ++perSender_[addressKey(sender)];
    if (sent > busiestCount_) {
        busiestCount_ = sent;
        busiest_ = sender;
    }
    if (!carriesFrameId(datagram)) return;
    MsgCount_ = analize(statusBuffer(datagram, sender), merge_);
}

std::string Collection::busiestSender() const {
    return busiestCount_ > 0 ? addressText(busiest_) : std::string();
}

}  // namespace tally
