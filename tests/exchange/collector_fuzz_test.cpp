// The collector's handling of one datagram, walked through every length and random content: short
// and garbage datagrams never change the table, and the flag moves only when it should.

#include <gtest/gtest.h>

#include <random>

#include "protocol/exchange.h"
#include "sim/status_reply.h"

namespace tally {
namespace {

using namespace std::string_view_literals;

constexpr const char* kSender = "10.0.0.7";
constexpr const char* kOwn = "10.0.0.1";
constexpr int kUntouched = 7;  // a flag value the collector never writes

Bytes randomBytes(std::mt19937& random, std::size_t length) {
    std::uniform_int_distribution<int> byte(0, 255);
    Bytes bytes(length);
    for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(byte(random));
    return bytes;
}

// A table that already holds one real node, so any change to it shows.
NodeTable knownTable() {
    sim::NodeState state;
    state.mac = {0x0a, 0x0b};
    NodeTable Node = placeholderTable();
    EXPECT_EQ(analize(statusBuffer(sim::statusReply(state), {10, 0, 0, 9}), Node), 1);
    return Node;
}

void put(Bytes& bytes, std::string_view text) {
    std::copy(text.begin(), text.end(), bytes.begin());
}

TEST(CollectorFuzz, RandomDatagramsOfEveryLengthAreIgnored) {
    std::mt19937 random(5454);
    const NodeTable known = knownTable();
    for (std::size_t length = 0; length <= 1024; ++length) {
        Bytes datagram = randomBytes(random, length);
        if (length >= 1) datagram[0] = 'q';  // never the identifier's first character
        NodeTable Node = known;
        int MsgCount = kUntouched;
        collectDatagram(datagram, kSender, kOwn, Node, MsgCount);
        ASSERT_EQ(MsgCount, kUntouched) << "length " << length;
        ASSERT_EQ(Node, known) << "length " << length;
    }
}

TEST(CollectorFuzz, IdentifiedFramesOfAnotherOpcodeClearTheFlagOnly) {
    std::mt19937 random(43);
    const NodeTable known = knownTable();
    for (std::size_t length = 7; length <= 1024; ++length) {
        Bytes datagram = randomBytes(random, length);
        put(datagram, "Quorbyn");
        if (length >= 10 && datagram[8] == 0x00 && datagram[9] == 0x21) datagram[9] = 0x20;
        NodeTable Node = known;
        int MsgCount = kUntouched;
        collectDatagram(datagram, kSender, kOwn, Node, MsgCount);
        ASSERT_EQ(MsgCount, 0) << "length " << length;
        ASSERT_EQ(Node, known) << "length " << length;
    }
}

TEST(CollectorFuzz, StatusRepliesOfEveryLength) {
    std::mt19937 random(2022);
    sim::NodeState state;
    state.mac = {0x0a, 0x0b};  // the known node's pair: a taken reply replaces it in place
    state.channelCode = 60;
    const NodeTable known = knownTable();
    for (std::size_t length = 7; length <= 1024; ++length) {
        Bytes datagram = sim::statusReply(state, length);
        // Bytes past the fields the decoder reads are noise.
        if (length > 60) {
            const Bytes noise = randomBytes(random, length - 60);
            std::copy(noise.begin(), noise.end(), datagram.begin() + 60);
        }
        NodeTable Node = known;
        int MsgCount = kUntouched;
        collectDatagram(datagram, kSender, kOwn, Node, MsgCount);
        ASSERT_EQ(Node.size(), 1u);
        if (length <= 51) {
            // Cut before the channel code (0xFF fill there): not taken, table unchanged.
            ASSERT_EQ(MsgCount, 0) << "length " << length;
            ASSERT_EQ(Node, known) << "length " << length;
        } else {
            ASSERT_EQ(MsgCount, 1) << "length " << length;
            EXPECT_EQ(Node[0].addr, std::optional<std::string>(kSender));
            EXPECT_EQ(Node[0].Channel, 4);
            EXPECT_EQ(Node[0].Mixer_type, length <= 58 ? 255 : 0) << "length " << length;
        }
    }
}

struct Crafted {
    const char* name;
    Bytes datagram;
    const char* sender;
    int MsgCount;  // after the call, starting from kUntouched
};

void PrintTo(const Crafted& c, std::ostream* os) {
    *os << c.name;
}

class CraftedDatagrams : public ::testing::TestWithParam<Crafted> {};

TEST_P(CraftedDatagrams, LeaveTheTableAlone) {
    const Crafted& c = GetParam();
    const NodeTable known = knownTable();
    NodeTable Node = known;
    int MsgCount = kUntouched;
    collectDatagram(c.datagram, c.sender, kOwn, Node, MsgCount);
    EXPECT_EQ(MsgCount, c.MsgCount);
    EXPECT_EQ(Node, known);
}

Bytes text(std::string_view t) {
    return Bytes(t.begin(), t.end());
}

Bytes validReply() {
    sim::NodeState state;
    state.mac = {0x01, 0x02};
    return sim::statusReply(state);
}

Bytes lowerCaseReply() {
    Bytes reply = validReply();
    reply[0] = 'q';
    return reply;
}

Bytes swappedOpcode() {
    Bytes reply = validReply();
    std::swap(reply[8], reply[9]);  // 0x21, 0x00
    return reply;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CraftedDatagrams,
    ::testing::Values(Crafted{"Empty", {}, kSender, kUntouched},
                      Crafted{"OneByte", text("Q"), kSender, kUntouched},
                      Crafted{"FiveBytesOfTheIdentifier", text("Quorb"), kSender, kUntouched},
                      Crafted{"SixBytesOfTheIdentifier", text("Quorby"), kSender, kUntouched},
                      Crafted{"IdentifierAlone", text("Quorbyn"), kSender, 0},
                      Crafted{"LowerCaseIdentifier", lowerCaseReply(), kSender, kUntouched},
                      Crafted{"ValidReplyFromOwnAddress", validReply(), kOwn, kUntouched},
                      Crafted{"OpcodeBytesSwapped", swappedOpcode(), kSender, 0},
                      Crafted{"PollFromAnotherComputer",
                              text("Quorbyn\x01\x00\x20\x0a\x00\x00\x02\x36\x36"sv), kSender, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tally
