// Status decoding and the merge: the input is one sender byte and then datagrams, each starting
// at the frame identifier, all merged in order into one table that starts with the placeholder.

#include <algorithm>
#include <string_view>
#include <vector>

#include "fuzzing/table_checks.h"

namespace {

using tally::fuzz::require;

constexpr std::size_t kMostDatagrams = 16;

// Splits at each frame identifier after the first byte, so seeds of whole replies stay whole.
std::vector<std::span<const std::uint8_t>> datagrams(std::span<const std::uint8_t> bytes) {
    std::vector<std::span<const std::uint8_t>> parts;
    const std::string_view id = tally::kFrameId;
    std::size_t start = 0;
    for (std::size_t at = 1; at + id.size() <= bytes.size() && parts.size() + 1 < kMostDatagrams;
         ++at) {
        if (std::equal(id.begin(), id.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at))) {
            parts.push_back(bytes.subspan(start, at - start));
            start = at;
        }
    }
    parts.push_back(bytes.subspan(start));
    return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t senderByte = data[0];
    tally::NodeTable Node = tally::placeholderTable();
    std::uint8_t index = 0;
    for (std::span<const std::uint8_t> datagram : datagrams({data + 1, size - 1})) {
        const tally::AddressBytes sender{10, 0, senderByte, index++};
        const tally::NodeTable before = Node;
        const int result = tally::analize(tally::statusBuffer(datagram, sender), Node);

        require(result == (tally::fuzz::acceptedReply(datagram) ? 1 : 0), "analize result wrong");
        tally::fuzz::checkTable(Node);
        tally::fuzz::checkPositionsKept(before, Node);
        if (result == 1) {
            tally::fuzz::checkMerged(Node, datagram, tally::addressText(sender));
        } else {
            require(Node == before, "a rejected buffer changed the table");
        }
    }
    return 0;
}
