// A poll to the loopback broadcast address, answered by several emulated nodes. These cases use
// the one shared 127.255.255.255:5454, so CTest runs them under the loopback_broadcast lock.

#include <gtest/gtest.h>

#include <mutex>

#include "protocol/exchange.h"
#include "sim/emulator.h"
#include "tests/exchange/loopback_plan.h"

namespace tally {
namespace {

using testing::nodeAddress;
using testing::toolAddress;

constexpr int kCase = 40;
constexpr const char* kBroadcast = "127.255.255.255";

TEST(ExchangeBroadcast, ThreeNodesAreMergedInOrderOfArrival) {
    sim::EmulatorOptions options;
    options.firstAddress = nodeAddress(kCase);
    options.count = 3;
    options.listenBroadcast = true;
    options.answerOnlyTo = toolAddress(kCase);  // a demo's broadcast polls are not this test's
    // The program prints what this hears: each node that took a frame, by its own address.
    std::mutex heardLock;
    std::vector<std::string> heardBy;
    options.onFrame = [&](const sim::ReceivedFrame&, const std::string& node) {
        std::lock_guard lock(heardLock);
        heardBy.push_back(node);
    };
    sim::Emulator emulator(options);
    std::string error;
    ASSERT_TRUE(emulator.start(&error)) << error;
    NodeTable Node = placeholderTable();
    int MsgCount = 0;

    const ExchangeReport report =
        writefile(toolAddress(kCase), kBroadcast, opcode::Poll, {}, Node, MsgCount);

    EXPECT_TRUE(report.sent);  // the sending socket may broadcast
    EXPECT_EQ(report.datagrams, 3);
    EXPECT_EQ(MsgCount, 1);
    // The emulator answers in node order, so that is the order of arrival.
    const std::vector<std::string> addrs{"127.1.40.10", "127.1.40.11", "127.1.40.12"};
    const std::vector<std::string> macLow{"0x1", "0x2", "0x3"};
    ASSERT_EQ(Node.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Node[i].addr, std::optional<std::string>(addrs[i]));
        EXPECT_EQ(Node[i].MACad[1], macLow[i]);
    }
    const std::vector<sim::ReceivedFrame> frames = emulator.received();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].node, kBroadcast);
    {
        std::lock_guard lock(heardLock);
        EXPECT_EQ(heardBy, addrs);  // one broadcast poll, heard by each node
    }

    // A command to the middle node: its record is replaced in place, the others keep their
    // places.
    MsgCount = 0;
    writefile(toolAddress(kCase), addrs[1], opcode::Test, {}, Node, MsgCount);
    EXPECT_EQ(MsgCount, 1);
    ASSERT_EQ(Node.size(), 3u);
    EXPECT_EQ(Node[0].testmode, 0);
    EXPECT_EQ(Node[1].testmode, 1);
    EXPECT_EQ(Node[1].addr, std::optional<std::string>(addrs[1]));
    EXPECT_EQ(Node[2].testmode, 0);
    std::lock_guard lock(heardLock);
    EXPECT_EQ(heardBy.back(), addrs[1]);  // a frame to one node: heard by that node alone
    EXPECT_EQ(heardBy.size(), 4u);
}

}  // namespace
}  // namespace tally
