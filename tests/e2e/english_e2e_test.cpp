// The same operator session in Russian and in English: a node chosen in the node choice and its
// radio channel set. The windows' language changes what the operator reads, never what the
// nodes receive.

#include <QComboBox>
#include <QListWidget>
#include <QTest>
#include <optional>
#include <utility>

#include "tests/e2e/e2e_world.h"
#include "tests/support/english_windows.h"

namespace tally::testing {
namespace {

sim::NodeState nodeState(std::uint8_t mixer) {
    sim::NodeState state;
    state.firmwareMajor = 43;
    state.firmwareMinor = 5;
    state.mixerType = mixer;
    state.multiMode = 1;
    state.receiverCount = 20;
    for (std::uint8_t k = 0; k < 20; ++k) state.inputs[k] = static_cast<std::uint8_t>(k + 1);
    state.channelCode = 0;
    return state;
}

// A window title or caption as the operator reads it in the loaded language.
std::string shown(const char* context, const char* source) {
    return QCoreApplication::translate(context, source).toStdString();
}

using Received = std::vector<std::pair<std::string, Bytes>>;

// Runs the session and returns every frame the chosen node received, where it received it.
Received chooseANodeAndSetItsChannel() {
    E2eWorld world("127.0.3.30");
    world.addNodes("127.0.3.31", 0x4a, nodeState(0));
    sim::Emulator& chosen = world.addNodes("127.0.3.32", 0x5a, nodeState(1));

    world.driver.onDialog(shown("Net interface", "Net interface"), [&world](QWidget& dialog) {
        auto* list = OperatorDriver::byKey<QListWidget>(dialog, "-LB-");
        const auto rows =
            list->findItems(QString::fromStdString(world.ownAddress), Qt::MatchExactly);
        ASSERT_EQ(rows.size(), 1);
        list->setCurrentItem(rows.front());
        QTest::keyClick(list, Qt::Key_Return);
    });
    world.driver.onDialog(shown("Node choice", "Tally "), [](QWidget& dialog) {
        auto* list = OperatorDriver::byKey<QListWidget>(dialog, "-NewNode-");
        const auto rows = list->findItems("127.0.3.32 ", Qt::MatchStartsWith);
        ASSERT_EQ(rows.size(), 1);
        list->setCurrentItem(rows.front());
        QTest::keyClick(list, Qt::Key_Return);
    });
    world.driver.onMain(
        "the chosen node shown",
        [&] {
            return OperatorDriver::labelText(*world.windows.mainWindow(), "-NodeIP-") ==
                   "  Tally IP: 127.0.3.32";
        },
        [](QWidget& window) {
            EXPECT_EQ(
                OperatorDriver::byKey<QPushButton>(window, "-ChanGadjet-")->text().toStdString(),
                shown("Main window", " Изменить устройство "));
            OperatorDriver::type(window, "-ChanID-", "3");
            OperatorDriver::click(window, "-sendSettings-");
        });
    world.driver.onMain(
        "the node's answer to the radio channel", [&] { return !framesWith(chosen, 0x60).empty(); },
        [](QWidget& window) { window.close(); });
    world.run();

    EXPECT_EQ(chosen.state(0).channelCode, 40);
    Received received;
    for (const sim::ReceivedFrame& frame : chosen.received())
        received.emplace_back(frame.node, frame.bytes);
    return received;
}

TEST(LanguageEndToEnd, EnglishWindowsSendTheSameFramesAsRussianOnes) {
    const Received russian = chooseANodeAndSetItsChannel();
    Received english;
    {
        EnglishWindows translation;
        // The session really runs in English.
        ASSERT_EQ(shown("Main window", " Изменить устройство "), " Change node ");
        english = chooseANodeAndSetItsChannel();
    }
    ASSERT_FALSE(russian.empty());
    EXPECT_EQ(english, russian);
    std::size_t channelFrames = 0;
    for (const auto& [where, bytes] : english) {
        if (where == "127.0.3.32" && bytes.size() > 9 && bytes[9] == 0x60) ++channelFrames;
    }
    EXPECT_EQ(channelFrames, 1u);
}

}  // namespace
}  // namespace tally::testing
