// The node table: the placeholder and the merge by MAC pair.

#include <gtest/gtest.h>

#include <random>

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

// The indexed merge of a collection must give exactly what mergeRecord's scan gives, for every
// start table (the placeholder alone, an empty table, pairs a caller already holds twice, the
// placeholder ahead of real records) and every order of arrival.
struct IndexedCase {
    const char* name;
    NodeTable start;
    std::vector<NodeRecord> arrivals;
    std::vector<std::string> addrs;  // of the table afterwards
};

void PrintTo(const IndexedCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<IndexedCase> indexedCases() {
    NodeTable withPlaceholderAhead = placeholderTable();
    withPlaceholderAhead.push_back(nodeWith("10.0.0.2", "0x1a", "0x2"));
    return {
        {"PlaceholderTakesTheFirstWhateverItsPair",
         placeholderTable(),
         {nodeWith("10.0.0.1", "0x00", "0x00"), nodeWith("10.0.0.5", "0x00", "0x00"),
          nodeWith("10.0.0.2", "0x1a", "0x2")},
         {"10.0.0.5", "10.0.0.2"}},
        {"EmptyTableAppends", {}, {nodeWith("10.0.0.1", "0x1a", "0x1")}, {"10.0.0.1"}},
        {"FirstOfTwoEqualPairsIsReplaced",
         {nodeWith("10.0.0.1", "0x1a", "0x1"), nodeWith("10.0.0.2", "0x1a", "0x2"),
          nodeWith("10.0.0.3", "0x1a", "0x1")},
         {nodeWith("10.0.0.9", "0x1a", "0x1")},
         {"10.0.0.9", "10.0.0.2", "10.0.0.3"}},
        {"PlaceholderAheadOfRecords",
         withPlaceholderAhead,
         {nodeWith("10.0.0.7", "0x1a", "0x7"), nodeWith("10.0.0.8", "0x1a", "0x2"),
          nodeWith("10.0.0.9", "0x1a", "0x7")},
         {"10.0.0.9", "10.0.0.8"}},
    };
}

class IndexedMergeMatchesTheScan : public ::testing::TestWithParam<IndexedCase> {};

TEST_P(IndexedMergeMatchesTheScan, AfterEveryArrival) {
    const IndexedCase& c = GetParam();
    NodeTable scanned = c.start;
    NodeTable indexed = c.start;
    IndexedMerge merge(indexed);
    for (const NodeRecord& record : c.arrivals) {
        mergeRecord(scanned, record);
        merge.merge(record);
        ASSERT_EQ(indexed, scanned);
    }
    ASSERT_EQ(indexed.size(), c.addrs.size());
    for (std::size_t i = 0; i < c.addrs.size(); ++i) EXPECT_EQ(indexed[i].addr, c.addrs[i]);
}

INSTANTIATE_TEST_SUITE_P(Tables, IndexedMergeMatchesTheScan, ::testing::ValuesIn(indexedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IndexedMerge, MatchesTheScanOverThousandsOfRandomArrivals) {
    std::mt19937 random(5454);
    std::uniform_int_distribution<int> pairOf(0, 299);
    NodeTable scanned = placeholderTable();
    NodeTable indexed = placeholderTable();
    IndexedMerge merge(indexed);
    for (int i = 0; i < 5000; ++i) {
        const int pair = pairOf(random);
        const std::string addr = "10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250);
        const NodeRecord record = nodeWith(addr.c_str(), pair < 150 ? "0x1a" : "0x1b",
                                           std::to_string(pair % 150).c_str(), i % 7 + 1);
        mergeRecord(scanned, record);
        merge.merge(record);
    }
    EXPECT_EQ(indexed, scanned);
    EXPECT_EQ(indexed.size(), 300u);
}

}  // namespace
}  // namespace tally
