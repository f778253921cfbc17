// The node table: the placeholder and the merge by MAC pair.

#include <gtest/gtest.h>

#include "protocol/node.h"

namespace tally {
namespace {

NodeRecord nodeWith(const char* addr, const char* macHigh, const char* macLow, int channel = 1) {
    NodeRecord record;
    record.addr = addr;
    record.MACad = {macHigh, macLow};
    record.Channel = channel;
    return record;
}

TEST(Placeholder, HoldsTheNoNodeValues) {
    const NodeRecord p = placeholderRecord();
    EXPECT_FALSE(p.addr.has_value());
    EXPECT_EQ(p.MACad, (std::array<std::string, 2>{"0x00", "0x00"}));
    EXPECT_EQ(p.IP_ATEM, "0.0.0.0");
    EXPECT_EQ(p.addrEPP, "0.0.0.0");
    EXPECT_EQ(p.FW_NAMBER, (std::array<std::string, 2>{"0", "0"}));
    EXPECT_EQ(p.Mixer_type, 4);
    EXPECT_EQ(p.Channel, 0);
    EXPECT_EQ(p.Multi_Mode, 0);
    for (int v : p.Tally_Ren) EXPECT_EQ(v, 0);

    const NodeTable table = placeholderTable();
    ASSERT_EQ(table.size(), 1u);
    EXPECT_TRUE(isPlaceholder(table, 0));
    EXPECT_FALSE(isPlaceholder({nodeWith("0.0.0.0", "0x0", "0x0")}, 0));  // a real address
}

TEST(Merge, FirstReplyReplacesThePlaceholderWhateverItsPair) {
    NodeTable table = placeholderTable();
    mergeRecord(table, nodeWith("10.0.0.7", "0x00", "0x00"));  // even the placeholder's own pair
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].addr, "10.0.0.7");
    EXPECT_FALSE(isPlaceholder(table, 0));
}

TEST(Merge, SamePairReplacedInPlaceNewPairAppended) {
    NodeTable table = placeholderTable();
    mergeRecord(table, nodeWith("10.0.0.1", "0x1a", "0x1", 1));
    mergeRecord(table, nodeWith("10.0.0.2", "0x1a", "0x2", 2));
    mergeRecord(table, nodeWith("10.0.0.3", "0x1a", "0x3", 3));
    mergeRecord(table, nodeWith("10.0.0.9", "0x1a", "0x2", 5));  // node 2 moved and changed

    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0].addr, "10.0.0.1");
    EXPECT_EQ(table[1].addr, "10.0.0.9");
    EXPECT_EQ(table[1].Channel, 5);
    EXPECT_EQ(table[2].addr, "10.0.0.3");
}

TEST(Merge, PairMatchesOnBothTexts) {
    NodeTable table = {nodeWith("10.0.0.1", "0x1a", "0x1")};
    mergeRecord(table, nodeWith("10.0.0.2", "0x1", "0x1a"));  // same texts, other order
    mergeRecord(table, nodeWith("10.0.0.3", "0x1a", "0x2"));
    EXPECT_EQ(table.size(), 3u);
}

}  // namespace
}  // namespace tally
