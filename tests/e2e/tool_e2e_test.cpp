// Start-up finds three nodes, the operator picks one, refreshes it and changes its radio channel.

#include <QComboBox>
#include <QListWidget>
#include <QTest>

#include "tests/e2e/e2e_world.h"

namespace tally::testing {
namespace {

sim::NodeState nodeState(std::uint8_t major, std::uint8_t minor, std::uint8_t mixer,
                         std::uint8_t receivers) {
    sim::NodeState state;
    state.firmwareMajor = major;
    state.firmwareMinor = minor;
    state.mixerType = mixer;
    state.multiMode = 1;
    state.receiverCount = receivers;
    for (std::uint8_t k = 0; k < 20; ++k) state.inputs[k] = static_cast<std::uint8_t>(k + 1);
    state.channelCode = 0;
    return state;
}

TEST(OperatorEndToEnd, FindsThreeNodesPicksOneAndSetsItsRadioChannel) {
    E2eWorld world("127.0.3.1");
    world.addNodes("127.0.3.2", 0x1a, nodeState(43, 5, 0, 20));
    world.addNodes("127.0.3.3", 0x2a, nodeState(43, 4, 1, 9));
    sim::Emulator& chosen = world.addNodes("127.0.3.4", 0x3a, nodeState(44, 0, 0, 20));

    world.chooseOwnAddress();
    world.driver.onDialog("Tally ", [](QWidget& dialog) {
        auto* list = OperatorDriver::byKey<QListWidget>(dialog, "-NewNode-");
        ASSERT_EQ(list->count(), 3);
        const auto rows = list->findItems("127.0.3.4 ", Qt::MatchStartsWith);
        ASSERT_EQ(rows.size(), 1);
        list->setCurrentItem(rows.front());
        QTest::keyClick(list, Qt::Key_Return);  // a highlighted row is no choice yet
    });
    world.driver.onMain(
        "the chosen node shown",
        [&] {
            return OperatorDriver::labelText(*world.windows.mainWindow(), "-NodeIP-") ==
                   "  Tally IP: 127.0.3.4";
        },
        [&](QWidget& window) {
            EXPECT_EQ(OperatorDriver::labelText(window, "-NodeMac-"), "MAC: 0x3a :0x1");
            EXPECT_EQ(OperatorDriver::labelText(window, "-FW_NAMBER-"), "FW: 44,0M");
            EXPECT_EQ(OperatorDriver::labelText(window, "-Mixer_type-"), "Switcher: BlackMagic");
            EXPECT_EQ(OperatorDriver::byKey<QPushButton>(window, "-ChanGadjet-")->text(),
                      " Изменить устройство ");
            // The node moves to channel 5 behind the tool's back; "Обновить" must show it.
            sim::NodeState moved = chosen.state(0);
            moved.channelCode = 80;
            chosen.setState(0, moved);
            OperatorDriver::click(window, "-sendUpdate-");
        });
    world.driver.onMain(
        "the refresh after Обновить",
        [&] {
            return OperatorDriver::byKey<QComboBox>(*world.windows.mainWindow(), "-ChanID-")
                       ->currentText() == "5";
        },
        [](QWidget& window) {
            OperatorDriver::type(window, "-ChanID-", "3");
            OperatorDriver::click(window, "-sendSettings-");
        });
    world.driver.onMain(
        "the node's answer to the radio channel", [&] { return !framesWith(chosen, 0x60).empty(); },
        [&](QWidget& window) {
            EXPECT_EQ(OperatorDriver::byKey<QComboBox>(window, "-ChanID-")->currentText(), "3");
            EXPECT_EQ(chosen.state(0).channelCode, 40);
            window.close();
        });
    world.run();

    const std::vector<Bytes> channelFrames = framesWith(chosen, 0x60);
    ASSERT_EQ(channelFrames.size(), 1u);
    EXPECT_EQ(channelFrames[0],
              hex("51 75 6f 72 62 79 6e 01 00 60 7f 00 03 01 36 36 "
                  "14 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 10 11 12 13 14 28"));
    // Two polls to the broadcast address before the window, one to the node for "Обновить".
    std::size_t broadcastPolls = 0;
    for (const sim::ReceivedFrame& frame : chosen.received()) {
        if (frame.node == kLoopbackBroadcast && frame.bytes[9] == 0x20) ++broadcastPolls;
    }
    EXPECT_EQ(broadcastPolls, 2u);
    EXPECT_EQ(framesWith(chosen, 0x20).size(), 1u);
    EXPECT_EQ(world.state.Node[static_cast<std::size_t>(world.state.num)].addr, "127.0.3.4");
}

}  // namespace
}  // namespace tally::testing
