// The emulated node's rules: which frames it takes, what each command does to its state, and that
// it never binds or answers outside loopback.

#include "sim/node_behaviour.h"

#include <gtest/gtest.h>
#include <poll.h>

#include "sim/emulator.h"
#include "sim/loopback.h"
#include "tests/exchange/loopback_plan.h"

namespace tally::sim {
namespace {

Bytes frameOf(const Command& command) {
    return *requestFrame("127.0.0.1", command.opcode, command.payload);
}

struct LengthCase {
    const char* name;
    Command command;
    std::size_t shortest;
    std::uint16_t opcode;
};

void PrintTo(const LengthCase& c, std::ostream* os) {
    *os << c.name;
}

class AcceptedLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(AcceptedLength, TakesTheFrameOnlyWithItsWholePayload) {
    const LengthCase& c = GetParam();
    Bytes frame = frameOf(c.command);
    ASSERT_EQ(frame.size(), c.shortest);
    EXPECT_EQ(acceptedOpcode(frame), std::optional<std::uint16_t>(c.opcode));
    frame.pop_back();
    EXPECT_EQ(acceptedOpcode(frame), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, AcceptedLength,
    ::testing::Values(LengthCase{"Poll", pollCommand(), 43, 0x2000},
                      LengthCase{"Test", testCommand(), 43, 0xFE00},
                      LengthCase{"ReceiverSettings", receiverSettingsCommand({}), 38, 0x6000},
                      LengthCase{"MixerMode", mixerModeCommand(1), 23, 0xF700},
                      LengthCase{"NetworkSettings", networkSettingsCommand({}), 28, 0xF800},
                      LengthCase{"Select", selectReceiverCommand(3), 22, 0xFA00},
                      LengthCase{"Renumber", renumberReceiverCommand(3, 4), 23, 0xFB00},
                      LengthCase{"Brightness", receiverBrightnessCommand(3, 5), 23, 0xFC00},
                      LengthCase{"AllBrightness", allBrightnessCommand(10), 23, 0xFD00}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AcceptedOpcode, RefusesFramesTheToolNeverSends) {
    Bytes reply = statusReply(NodeState{});
    EXPECT_EQ(acceptedOpcode(reply), std::nullopt);  // another node's status reply
    Bytes poll = frameOf(pollCommand());
    poll[6] = 'N';
    EXPECT_EQ(acceptedOpcode(poll), std::nullopt);  // no identifier
    EXPECT_EQ(acceptedOpcode(Bytes{}), std::nullopt);
}

TEST(ApplyCommand, EachCommandChangesItsOwnPart) {
    NodeMemory node;
    node.status.configuredAddress = {127, 0, 0, 2};

    std::array<int, 22> tallyRen{};
    tallyRen[0] = 9;
    tallyRen[1] = 4;
    tallyRen[20] = 7;
    tallyRen[21] = 100;
    applyCommand(node, frameOf(receiverSettingsCommand(tallyRen)));
    EXPECT_EQ(node.status.receiverCount, 9);
    EXPECT_EQ(node.status.inputs[0], 4);
    EXPECT_EQ(node.status.inputs[19], 7);
    EXPECT_EQ(node.status.channelCode, 100);

    applyCommand(node, frameOf(mixerModeCommand(3)));
    EXPECT_EQ(node.status.mixerType, 3);

    applyCommand(node,
                 frameOf(networkSettingsCommand({10, 1, 2, 3, 1, 41, 10, 1, 2, 240, 40, 41})));
    EXPECT_EQ(node.status.configuredAddress, (AddressBytes{10, 1, 2, 3}));
    EXPECT_EQ(node.status.dhcp, 1);
    EXPECT_EQ(node.status.switcherAddress, (AddressBytes{10, 1, 2, 240}));

    applyCommand(node, frameOf(selectReceiverCommand(5)));
    EXPECT_EQ(node.selectedReceiver, 5);
    applyCommand(node, frameOf(renumberReceiverCommand(5, 6)));
    EXPECT_EQ(node.renumbered, (std::array<int, 2>{5, 6}));

    applyCommand(node, frameOf(allBrightnessCommand(10)));
    applyCommand(node, frameOf(receiverBrightnessCommand(2, 0)));
    EXPECT_EQ(node.brightness[0], 10);
    EXPECT_EQ(node.brightness[1], 0);
    EXPECT_EQ(node.brightness[19], 10);

    applyCommand(node, frameOf(testCommand()));
    EXPECT_EQ(node.status.testmode, 1);
    applyCommand(node, frameOf(testCommand()));
    EXPECT_EQ(node.status.testmode, 0);

    const NodeMemory before = node;
    applyCommand(node, frameOf(pollCommand()));
    applyCommand(node, frameOf(receiverBrightnessCommand(21, 3)));  // no receiver 21
    EXPECT_EQ(node, before);
}

TEST(NodeAddresses, SkipNetworkAndBroadcastLikeEndingsAndStayInLoopback) {
    EXPECT_EQ(nodeAddresses({127, 1, 20, 254}, 3),
              (std::vector<AddressBytes>{{127, 1, 20, 254}, {127, 1, 21, 1}, {127, 1, 21, 2}}));
    EXPECT_TRUE(nodeAddresses({10, 0, 0, 1}, 1).empty());
    EXPECT_TRUE(nodeAddresses({127, 255, 255, 254}, 2).empty());  // would run past 127/8
}

TEST(LoopbackOnly, RefusesToBindOrSendOutside127) {
    std::string error;
    EXPECT_FALSE(LoopbackSocket::bind({10, 0, 0, 1}, 0, false, &error).has_value());
    EXPECT_NE(error.find("127.0.0.0/8"), std::string::npos);

    auto socket = LoopbackSocket::bind({127, 1, 51, 1}, 0, false, &error);
    ASSERT_TRUE(socket.has_value()) << error;
    EXPECT_FALSE(socket->sendTo({1, 2, 3}, {192, 0, 2, 1}, kPort));

    EmulatorOptions options;
    options.firstAddress = "192.168.1.50";
    options.listenBroadcast = false;
    Emulator emulator(options);
    EXPECT_FALSE(emulator.start(&error));
    EXPECT_NE(error.find("127.0.0.0/8"), std::string::npos);
}

// The reply goes to the frame's own-address field; one that points outside loopback gets none.
TEST(EmulatorReply, GoesToTheOwnAddressFieldAndNeverLeavesLoopback) {
    constexpr int k = 50;
    Emulator emulator(tally::testing::nodesFor(k));
    std::string error;
    ASSERT_TRUE(emulator.start(&error)) << error;
    auto tool = LoopbackSocket::bind({127, 1, 50, 1}, kPort, false, &error);
    auto other = LoopbackSocket::bind({127, 1, 50, 2}, 0, false, &error);
    ASSERT_TRUE(tool && other) << error;

    const AddressBytes node{127, 1, 50, 10};
    const Bytes outside = *requestFrame("192.0.2.1", opcode::Poll, {});
    const Bytes inside = *requestFrame("127.1.50.1", opcode::Poll, {});
    // Sent from another address than the one in the frame: the field decides, not the sender.
    ASSERT_TRUE(other->sendTo(outside, node, kPort));
    ASSERT_TRUE(other->sendTo(inside, node, kPort));

    pollfd watched{tool->descriptor(), POLLIN, 0};
    ASSERT_EQ(::poll(&watched, 1, 5000), 1);
    const std::optional<Datagram> reply = tool->receive();
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->sender, node);
    EXPECT_EQ(reply->senderPort, kPort);
    EXPECT_EQ(reply->bytes, statusReply(emulator.state(0)));
    // Frames are handled in order, so the first one was already refused.
    EXPECT_EQ(emulator.received().size(), 2u);
    EXPECT_EQ(emulator.sentCount(), 1u);
}

// A long run counts frames without keeping them, so its memory stays flat.
TEST(EmulatorFrames, CountedButNotKeptWhenAskedNotTo) {
    constexpr int k = 51;
    EmulatorOptions options = tally::testing::nodesFor(k);
    options.keepFrames = false;
    Emulator emulator(options);
    std::string error;
    ASSERT_TRUE(emulator.start(&error)) << error;
    auto sender = LoopbackSocket::bind({127, 1, 51, 2}, 0, false, &error);
    ASSERT_TRUE(sender) << error;

    const Bytes poll = *requestFrame("127.1.51.1", opcode::Poll, {});
    ASSERT_TRUE(sender->sendTo(poll, {127, 1, 51, 10}, kPort));
    ASSERT_TRUE(sender->sendTo(poll, {127, 1, 51, 10}, kPort));

    EXPECT_TRUE(emulator.waitForFrames(2, std::chrono::seconds(5)));
    EXPECT_TRUE(emulator.received().empty());
}

// A demo's nodes answer only the demo's tool: frames whose own address is another one are not
// taken at all, so tests that poll beside a running demo never hear its nodes.
TEST(EmulatorAnswerOnlyTo, IgnoresFramesForAnotherOwnAddress) {
    constexpr int k = 52;
    EmulatorOptions options = tally::testing::nodesFor(k);
    options.answerOnlyTo = "127.1.52.1";
    Emulator emulator(options);
    std::string error;
    ASSERT_TRUE(emulator.start(&error)) << error;
    auto tool = LoopbackSocket::bind({127, 1, 52, 1}, kPort, false, &error);
    auto sender = LoopbackSocket::bind({127, 1, 52, 2}, 0, false, &error);
    ASSERT_TRUE(tool && sender) << error;

    const AddressBytes node{127, 1, 52, 10};
    ASSERT_TRUE(sender->sendTo(*requestFrame("127.1.52.3", opcode::Test, {}), node, kPort));
    ASSERT_TRUE(sender->sendTo(*requestFrame("127.1.52.1", opcode::Poll, {}), node, kPort));

    pollfd watched{tool->descriptor(), POLLIN, 0};
    ASSERT_EQ(::poll(&watched, 1, 5000), 1);
    ASSERT_TRUE(tool->receive().has_value());
    // Frames are handled in order: the test command for 127.1.52.3 came first and left no trace.
    EXPECT_EQ(emulator.received().size(), 1u);
    EXPECT_EQ(emulator.sentCount(), 1u);
    EXPECT_EQ(emulator.state(0).testmode, 0);
}

}  // namespace
}  // namespace tally::sim
