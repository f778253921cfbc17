// One datagram through the collector's filters into the table, and the reply flag rule.

#include <gtest/gtest.h>

#include "protocol/exchange.h"
#include "tests/support/hex.h"

namespace tally {
namespace {

using testing::hex;

const std::string kStatus =
    "51 75 6f 72 62 79 6e 01 00 21 0a 00 00 09 00 00 1a 05 00 00 "
    "0a 00 00 fe 00 00 09 00 00 01 02 03 04 05 06 07 08 09 00 00 "
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 2b 05 00 00";  // 58 bytes
const std::string kOwn = "10.0.0.1";

TEST(Collector, StatusReplySetsTheFlagAndFillsTheTable) {
    NodeTable table = placeholderTable();
    int MsgCount = 0;
    collectDatagram(hex(kStatus), "10.0.0.7", kOwn, table, MsgCount);
    EXPECT_EQ(MsgCount, 1);
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].addr, "10.0.0.7");
    EXPECT_EQ(table[0].MACad, (std::array<std::string, 2>{"0x1a", "0x5"}));
    EXPECT_EQ(table[0].Tally_Ren[0], 9);
    EXPECT_EQ(table[0].Mixer_type, 255);  // beyond the 58 bytes: the fill
    EXPECT_EQ(table[0].Multi_Mode, 255);
}

TEST(Collector, IgnoredDatagramsChangeNothing) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* sender;
    };
    std::vector<std::uint8_t> wrongId = hex(kStatus);
    wrongId[0] = 'q';
    const Case cases[] = {
        {"empty", {}, "10.0.0.7"},
        {"first five characters of the identifier", hex("51 75 6f 72 62"), "10.0.0.7"},
        {"six bytes", hex("51 75 6f 72 62 79"), "10.0.0.7"},
        {"identifier differs", wrongId, "10.0.0.7"},
        {"from the own address", hex(kStatus), "10.0.0.1"},
    };
    for (const Case& c : cases) {
        NodeTable table = placeholderTable();
        int MsgCount = 7;  // any value: ignored datagrams must leave it alone
        collectDatagram(c.bytes, c.sender, kOwn, table, MsgCount);
        EXPECT_EQ(MsgCount, 7) << c.what;
        EXPECT_EQ(table, placeholderTable()) << c.what;
    }
}

TEST(Collector, FlagFollowsTheLastQualifyingDatagram) {
    NodeTable table = placeholderTable();
    int MsgCount = 0;
    collectDatagram(hex(kStatus), "10.0.0.7", kOwn, table, MsgCount);
    // A poll from another computer: identifier, but opcode 0x2000.
    collectDatagram(hex("51 75 6f 72 62 79 6e 01 00 20 0a 00 00 02 36 36"), "10.0.0.2", kOwn, table,
                    MsgCount);
    EXPECT_EQ(MsgCount, 0);
    EXPECT_EQ(table.size(), 1u);  // the record stays merged

    collectDatagram(hex("00 01 02"), "10.0.0.3", kOwn, table, MsgCount);  // ignored
    EXPECT_EQ(MsgCount, 0);
    collectDatagram(hex(kStatus), "10.0.0.7", kOwn, table, MsgCount);
    EXPECT_EQ(MsgCount, 1);
}

TEST(Collector, SevenBytesOfIdentifierAloneAreNoStatusReply) {
    NodeTable table = placeholderTable();
    int MsgCount = 1;
    collectDatagram(hex("51 75 6f 72 62 79 6e"), "10.0.0.7", kOwn, table, MsgCount);
    EXPECT_EQ(MsgCount, 0);  // qualifying, but the filled opcode bytes are 0xff 0xff
    EXPECT_EQ(table, placeholderTable());
}

// A collection filters exactly like the single-datagram path and counts what each address sent.
TEST(Collection, IgnoresWhatTheSingleDatagramPathIgnores) {
    std::vector<std::uint8_t> wrongId = hex(kStatus);
    wrongId[0] = 'q';
    const std::vector<std::uint8_t> ignored[] = {
        {}, hex("51 75 6f 72 62"), hex("51 75 6f 72 62 79"), wrongId};
    NodeTable table = placeholderTable();
    int MsgCount = 7;
    Collection collection(kOwn, table, MsgCount);
    for (const auto& bytes : ignored) collection.take(bytes, {10, 0, 0, 7});
    collection.take(hex(kStatus), {10, 0, 0, 1});  // from the own address
    EXPECT_EQ(MsgCount, 7);
    EXPECT_EQ(table, placeholderTable());
    EXPECT_EQ(collection.datagrams(), 5);

    collection.take(hex(kStatus), {10, 0, 0, 7});
    EXPECT_EQ(MsgCount, 1);
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].addr, "10.0.0.7");
    EXPECT_EQ(table[0].MACad, (std::array<std::string, 2>{"0x1a", "0x5"}));
}

// The own address counts like any other sender (a second program on this computer arrives from
// it), though its status replies are never merged.
TEST(Collection, NamesTheBusiestSenderTheOwnAddressIncluded) {
    NodeTable table = placeholderTable();
    int MsgCount = 0;
    Collection collection(kOwn, table, MsgCount);
    EXPECT_EQ(collection.busiestSender(), "");
    const std::vector<std::uint8_t> noise = hex("00 01 02");
    collection.take(hex(kStatus), {10, 0, 0, 7});
    for (int i = 0; i < 3; ++i) collection.take(noise, {10, 0, 0, 3});
    for (int i = 0; i < 3; ++i) collection.take(noise, {10, 0, 0, 4});  // a tie: the first stays
    EXPECT_EQ(collection.busiestSender(), "10.0.0.3");
    EXPECT_EQ(collection.busiestSenderDatagrams(), 3);
    for (int i = 0; i < 4; ++i) collection.take(hex(kStatus), {10, 0, 0, 1});  // own echoes
    EXPECT_EQ(collection.busiestSender(), kOwn);
    EXPECT_EQ(collection.busiestSenderDatagrams(), 4);
    EXPECT_EQ(collection.datagrams(), 11);
    EXPECT_EQ(MsgCount, 1);
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].addr, "10.0.0.7");
}

// An early burst is not blamed once the last window has begun: the sender still sending then is.
TEST(Collection, JudgesTheBusiestSenderOnTheLastWindow) {
    NodeTable table = placeholderTable();
    int MsgCount = 0;
    Collection collection(kOwn, table, MsgCount);
    const std::vector<std::uint8_t> noise = hex("00 01 02");
    for (int i = 0; i < 50; ++i) collection.take(noise, {10, 0, 0, 3});  // the early burst
    for (int i = 0; i < 5; ++i) collection.take(noise, {10, 0, 0, 4});
    collection.startLastWindow();
    EXPECT_EQ(collection.busiestSender(), "10.0.0.3");  // nothing in the window yet
    collection.take(noise, {10, 0, 0, 3});
    for (int i = 0; i < 2; ++i) collection.take(noise, {10, 0, 0, 4});
    EXPECT_EQ(collection.busiestSender(), "10.0.0.4");
    EXPECT_EQ(collection.busiestSenderDatagrams(), 2);
    EXPECT_EQ(collection.datagrams(), 58);
}

// A status reply from `sender` with the second MAC byte `macLow` (the first is 0x1a).
struct Arrival {
    AddressBytes sender;
    std::uint8_t macLow = 5;
};

struct SameMacCase {
    const char* name;
    bool startsWithKnownNode;  // the table holds 0x1a 0x5 at 10.0.0.9 from an earlier collection
    std::vector<Arrival> arrivals;
    std::vector<SameMacSenders> expected;
};

void PrintTo(const SameMacCase& c, std::ostream* os) {
    *os << c.name;
}

class SameMacInOneCollection : public ::testing::TestWithParam<SameMacCase> {};

TEST_P(SameMacInOneCollection, IsFoundFromTheRepliesTaken) {
    const SameMacCase& c = GetParam();
    NodeTable table = placeholderTable();
    int MsgCount = 0;
    if (c.startsWithKnownNode) collectDatagram(hex(kStatus), "10.0.0.9", kOwn, table, MsgCount);
    Collection collection(kOwn, table, MsgCount);
    for (const Arrival& arrival : c.arrivals) {
        std::vector<std::uint8_t> reply = hex(kStatus);
        reply[17] = arrival.macLow;
        collection.take(reply, arrival.sender);
    }
    EXPECT_EQ(collection.sameMac(), c.expected);
}

const std::array<std::string, 2> kPair5{"0x1a", "0x5"};
const std::array<std::string, 2> kPair6{"0x1a", "0x6"};

INSTANTIATE_TEST_SUITE_P(
    Collections, SameMacInOneCollection,
    ::testing::Values(
        SameMacCase{"DistinctPairs", false, {{{10, 0, 0, 7}, 5}, {{10, 0, 0, 8}, 6}}, {}},
        // One node answering twice (a repeated poll) is one sender.
        SameMacCase{"OneNodeTwice", false, {{{10, 0, 0, 7}, 5}, {{10, 0, 0, 7}, 5}}, {}},
        SameMacCase{"TwoSenders",
                    false,
                    {{{10, 0, 0, 7}, 5}, {{10, 0, 0, 8}, 6}, {{10, 0, 0, 9}, 5}},
                    {{kPair5, {"10.0.0.7", "10.0.0.9"}}}},
        // Every address once, in order of arrival, however the replies alternate.
        SameMacCase{"ThreeSendersAlternating",
                    false,
                    {{{10, 0, 0, 7}, 5},
                     {{10, 0, 0, 8}, 5},
                     {{10, 0, 0, 7}, 5},
                     {{10, 0, 0, 9}, 5},
                     {{10, 0, 0, 8}, 5}},
                    {{kPair5, {"10.0.0.7", "10.0.0.8", "10.0.0.9"}}}},
        SameMacCase{
            "TwoPairsEachShared",
            false,
            {{{10, 0, 0, 7}, 6}, {{10, 0, 0, 8}, 5}, {{10, 0, 0, 9}, 5}, {{10, 0, 0, 10}, 6}},
            {{kPair5, {"10.0.0.8", "10.0.0.9"}}, {kPair6, {"10.0.0.7", "10.0.0.10"}}}},
        // The record from an earlier collection carries an older address: not this collection's.
        SameMacCase{"NodeMovedSinceTheLastCollection", true, {{{10, 0, 0, 7}, 5}}, {}},
        SameMacCase{"MovedThenSharedHere",
                    true,
                    {{{10, 0, 0, 7}, 5}, {{10, 0, 0, 8}, 5}},
                    {{kPair5, {"10.0.0.7", "10.0.0.8"}}}},
        // The own address is never merged, so it never shares a pair.
        SameMacCase{"OwnEcho", false, {{{10, 0, 0, 7}, 5}, {{10, 0, 0, 1}, 5}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tally
