// The four settings dialogs against an emulated node: each command reaches the node byte for byte,
// each answer refreshes the main window, and a mixer mode change ends the tool.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "tests/e2e/e2e_world.h"

namespace tally::testing {
namespace {

const std::string kApply = " Применить изменения ";

bool showsRed(QWidget& window, const char* key) {
    return OperatorDriver::byKey<QPushButton>(window, key)
        ->styleSheet()
        .contains("background-color: #ff0000");
}

TEST(SettingsEndToEnd, EveryDialogReachesTheNodeAndTheAnswerRefreshesTheWindow) {
    E2eWorld world("127.0.3.21");
    sim::NodeState base;
    base.firmwareMajor = 43;
    base.firmwareMinor = 5;
    base.mixerType = 0;
    base.multiMode = 1;
    base.receiverCount = 20;
    for (std::uint8_t k = 0; k < 20; ++k) base.inputs[k] = static_cast<std::uint8_t>(k + 1);
    base.channelCode = 40;
    base.switcherAddress = {127, 0, 9, 9};
    sim::Emulator& node = world.addNodes("127.0.3.22", 0x4a, base);

    world.chooseOwnAddress();
    world.driver.onMain(
        "the node shown",
        [&] {
            return OperatorDriver::labelText(*world.windows.mainWindow(), "-NodeIP-") ==
                   "  Tally IP: 127.0.3.22";
        },
        [](QWidget& window) { OperatorDriver::click(window, "-SetLight-"); });
    world.driver.onDialog("Установка яркости огней талли", [&](QWidget& dialog) {
        OperatorDriver::type(dialog, "-CamI-", "7");
        OperatorDriver::type(dialog, "-CamD-", "10");
        // Test mode switched on at the node: the answer must turn the test button red.
        sim::NodeState changed = node.state(0);
        changed.testmode = 1;
        node.setState(0, changed);
        OperatorDriver::buttonWithText(dialog, kApply)->click();
    });
    world.driver.onMain(
        "the answer to the brightness command", [&] { return !framesWith(node, 0xfc).empty(); },
        [](QWidget& window) {
            EXPECT_TRUE(showsRed(window, "-test-"));
            OperatorDriver::click(window, "-inputs-");
        });
    world.driver.onDialog("Переназначение входов", [&](QWidget& dialog) {
        OperatorDriver::type(dialog, "-Uni3-", "7");
        OperatorDriver::byKey<QCheckBox>(dialog, "-Cam20-")->click();  // untick receiver 20
        OperatorDriver::buttonWithText(dialog, kApply)->click();
    });
    world.driver.onMain(
        "the answer to the inputs map", [&] { return !framesWith(node, 0x60).empty(); },
        [](QWidget& window) { OperatorDriver::click(window, "-SettingsIP-"); });
    world.driver.onDialog("Сетевые настройки Node", [](QWidget& dialog) {
        auto* entry = OperatorDriver::byKey<QLineEdit>(dialog, "-NewATEMIP-");
        EXPECT_EQ(entry->text(), "127.0.9.9");
        entry->setText("127.0.9.10");
        OperatorDriver::buttonWithText(dialog, kApply)->click();
    });
    world.driver.onMain(
        "the answer to the network settings", [&] { return !framesWith(node, 0xf8).empty(); },
        [](QWidget& window) {
            EXPECT_EQ(OperatorDriver::labelText(window, "-ATEMIP-"), "  Switcher IP: 127.0.9.10");
            OperatorDriver::click(window, "-ChanMix-");
        });
    world.driver.onDialog("Выбор микшера", [](QWidget& dialog) {
        OperatorDriver::type(dialog, "-MixMode-", "vMix");
        OperatorDriver::buttonWithText(dialog, "Применить")->click();
    });
    world.driver.onDialog("Tally not found", [&](QWidget& notice) {
        // The refresh comes before the restart notice.
        EXPECT_EQ(OperatorDriver::labelText(*world.windows.mainWindow(), "-Mixer_type-"),
                  "Switcher: vMix");
        OperatorDriver::buttonWithText(notice, "Ok")->click();
    });
    world.run();  // ends by itself after the restart notice

    const std::string own = "7f 00 03 15 36 36 ";
    const std::string head = "51 75 6f 72 62 79 6e 01 00 ";
    EXPECT_EQ(framesWith(node, 0xfc),
              std::vector<Bytes>{hex(head + "fc " + own + "00 28 29 07 09 28 29")});
    EXPECT_EQ(framesWith(node, 0x60),
              std::vector<Bytes>{hex(head + "60 " + own +
                                     "14 01 02 07 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 10 11 12 13 "
                                     "00 28")});
    EXPECT_EQ(framesWith(node, 0xf8),
              std::vector<Bytes>{hex(head + "f8 " + own + "7f 00 03 16 00 29 7f 00 09 0a 28 29")});
    EXPECT_EQ(framesWith(node, 0xf7),
              std::vector<Bytes>{hex(head + "f7 " + own + "00 00 00 00 01 28 29")});
    EXPECT_EQ(world.state.ButtonCancel, 1);
    EXPECT_EQ(node.memory(0).brightness[6], 9);
}

}  // namespace
}  // namespace tally::testing
