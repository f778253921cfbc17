// Two nodes that report the same MAC pair answer the start-up polls on the loopback broadcast
// address. The table keys records by MAC pair, so they share one record, which holds the later
// reply. Holds the loopback broadcast lock; case K = 90 (fault_world.h).

#include <gtest/gtest.h>

#include <chrono>

#include "tests/faults/fault_world.h"
#include "tool/startup.h"

namespace tally {
namespace {

using namespace std::chrono_literals;
using testing::chooseAddress;
using testing::faultNode;
using testing::faultNodeOptions;
using testing::faultTool;
using testing::FaultWorld;
using testing::healthyNode;
using testing::noticeText;

TEST(SameMacPair, TwoNodesShareOneRecordHoldingTheLaterReply) {
    constexpr int k = 90;
    FaultWorld world(k);
    world.net.entries = {{faultTool(k), "127.255.255.255"}};

    sim::EmulatorOptions first = faultNodeOptions(k);
    first.listenBroadcast = true;
    first.answerOnlyTo = faultTool(k);  // a demo's broadcast polls are not this test's
    sim::Emulator early(first);

    sim::NodeState laterState = healthyNode();
    laterState.channelCode = 100;  // channel 6, so the later reply is recognisable
    sim::EmulatorOptions second = faultNodeOptions(k, laterState);
    second.firstAddress = faultNode(k, 1);
    second.listenBroadcast = true;
    second.answerOnlyTo = faultTool(k);
    second.replyDelay = 100ms;  // always the later of the two replies
    sim::Emulator late(second);

    std::string error;
    ASSERT_TRUE(early.start(&error)) << error;
    ASSERT_TRUE(late.start(&error)) << error;
    ASSERT_EQ(early.state(0).mac, late.state(0).mac);
    world.port.answerDialog(chooseAddress(faultTool(k)));

    runTool(world.app);

    // Both nodes heard both polls and answered each.
    EXPECT_EQ(early.received().size(), 2u);
    EXPECT_EQ(late.received().size(), 2u);
    ASSERT_EQ(world.net.calls.size(), 2u);
    for (const auto& call : world.net.calls) EXPECT_EQ(call.report.datagrams, 2);

    ASSERT_EQ(world.state.Node.size(), 1u);
    EXPECT_EQ(world.state.Node[0].addr, std::optional<std::string>(faultNode(k, 1)));
    EXPECT_EQ(world.state.Node[0].Channel, 6);
    // One record: no choice of node, and the window shows the later node.
    ASSERT_EQ(world.port.dialogs.size(), 1u);
    EXPECT_EQ(world.port.dialogs[0].title, "Net interface");
    EXPECT_TRUE(world.port.notices.empty()) << noticeText(world.port.notices);
    EXPECT_EQ(world.port.textOf("-NodeIP-"), "  Tally IP: " + faultNode(k, 1));
    EXPECT_EQ(world.port.textOf("-ChanID-"), "6");
    EXPECT_EQ(world.port.textOf("-ChanGadjet-"), " Сканировать сеть ");
}

}  // namespace
}  // namespace tally
