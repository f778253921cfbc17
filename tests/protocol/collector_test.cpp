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

TEST(Collection, NamesTheBusiestSenderButNeverTheOwnAddress) {
    NodeTable table = placeholderTable();
    int MsgCount = 0;
    Collection collection(kOwn, table, MsgCount);
    EXPECT_EQ(collection.busiestSender(), "");
    const std::vector<std::uint8_t> noise = hex("00 01 02");
    for (int i = 0; i < 9; ++i) collection.take(hex(kStatus), {10, 0, 0, 1});  // own poll echoes
    collection.take(hex(kStatus), {10, 0, 0, 7});
    for (int i = 0; i < 3; ++i) collection.take(noise, {10, 0, 0, 3});
    for (int i = 0; i < 3; ++i) collection.take(noise, {10, 0, 0, 4});  // a tie: the first stays
    EXPECT_EQ(collection.busiestSender(), "10.0.0.3");
    EXPECT_EQ(collection.busiestSenderDatagrams(), 3);
    EXPECT_EQ(collection.datagrams(), 16);
    EXPECT_EQ(MsgCount, 1);
    EXPECT_EQ(table.size(), 1u);
}

}  // namespace
}  // namespace tally
