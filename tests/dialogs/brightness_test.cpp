// The brightness dialog: its firmware gate, its layout, and the command each pair of texts sends.

#include "dialogs/brightness.h"

#include <gtest/gtest.h>

#include "dialogs/handlers.h"
#include "tests/dialogs/dialog_world.h"

namespace tally {
namespace {

using testing::DialogWorld;
using testing::ScriptedPort;

const std::string kApply = " Применить изменения ";
const Opcode kOneReceiver{0x00, 0xFC};
const Opcode kAllReceivers{0x00, 0xFD};

const ui::Notice kOldFirmwareNotice{
    "Old FrimWare", {" Ваша прошивка не поддерживает эту функцию "}, false, 14, "   Ok   ", 0};
const ui::Notice kErrorNotice{"Error", {" Не корректные данные "}, false, 10, " Cancel ", 0};

sim::NodeState nodeOnFirmware(int major, int minor) {
    sim::NodeState node = testing::blackMagicNode();
    node.firmwareMajor = static_cast<std::uint8_t>(major);
    node.firmwareMinor = static_cast<std::uint8_t>(minor);
    return node;
}

ui::Event choose(const std::string& receiver, const std::string& level) {
    return ScriptedPort::press(kApply, {{"-CamI-", receiver}, {"-CamD-", level}});
}

TEST(BrightnessGate, OpensOnlyOnFirmware43_5OrLater) {
    const std::vector<std::tuple<int, int, bool>> firmwares{
        {43, 4, false}, {42, 9, false}, {43, 5, true}, {43, 10, true}, {44, 0, true}};
    for (const auto& [major, minor, opens] : firmwares) {
        DialogWorld world;
        world.know(nodeOnFirmware(major, minor));
        world.port.answerDialog(choose("All", "auto"));
        onSetLight(world.app);
        EXPECT_EQ(world.port.dialogs.size(), opens ? 1u : 0u) << major << "." << minor;
        EXPECT_EQ(world.net.sent.size(), opens ? 1u : 0u) << major << "." << minor;
        if (!opens) {
            EXPECT_EQ(world.port.notices, std::vector<ui::Notice>{kOldFirmwareNotice});
        }
    }
}

TEST(BrightnessGate, PlaceholderShowsOldFirmware) {
    DialogWorld world;
    onSetLight(world.app);
    EXPECT_TRUE(world.port.dialogs.empty());
    EXPECT_EQ(world.port.notices, std::vector<ui::Notice>{kOldFirmwareNotice});
}

TEST(BrightnessDialog, ShowsItsRowWithPresetsAllAndAuto) {
    DialogWorld world;
    world.know(nodeOnFirmware(43, 5));
    onSetLight(world.app);
    ASSERT_EQ(world.port.dialogs.size(), 1u);
    const std::vector<std::string> expected{
        "title [Установка яркости огней талли]",
        "1 Label [Приемник]",
        "1 Combo [] key -CamI- 3x10 preset [All] entries All 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 "
        "16 17 18 19 20",
        "1 Label [] 2x1",
        "1 Label [изменить яркость]",
        "1 Combo [] key -CamD- 4x11 preset [auto] entries auto 1 2 3 4 5 6 7 8 9 10",
        "2 Label []",
        "3 Label [] 23x1 right",
        "3 Button [ Применить изменения ]",
        "3 Button [ Cancel ]",
    };
    EXPECT_EQ(testing::describe(world.port.dialogs[0]), expected);
}

struct PairCase {
    const char* name;
    std::string receiver;
    std::string level;
    Opcode opcode;
    Payload payload;
    std::uint8_t receiverCount = 20;
};

class BrightnessPairs : public ::testing::TestWithParam<PairCase> {};

TEST_P(BrightnessPairs, SendOneCommand) {
    const PairCase& c = GetParam();
    DialogWorld world;
    sim::NodeState node = nodeOnFirmware(43, 5);
    node.receiverCount = c.receiverCount;
    world.know(node);
    world.nodeSilent();
    world.port.answerDialog(choose(c.receiver, c.level));
    onSetLight(world.app);
    EXPECT_TRUE(world.port.notices.empty());
    ASSERT_EQ(world.net.sent.size(), 1u);
    EXPECT_EQ(world.net.sent[0].host, "127.0.0.2");
    EXPECT_EQ(world.net.sent[0].opcode, c.opcode);
    EXPECT_EQ(world.net.sent[0].payload, c.payload);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, BrightnessPairs,
    ::testing::Values(
        PairCase{"all_auto", "All", "auto", kAllReceivers, {0, 40, 41, 0, 10, 40, 41}},
        PairCase{"all_1", "All", "1", kAllReceivers, {0, 40, 41, 0, 0, 40, 41}},
        PairCase{"r7_10", "7", "10", kOneReceiver, {0, 40, 41, 7, 9, 40, 41}},
        PairCase{"r20_auto", "20", "auto", kOneReceiver, {0, 40, 41, 20, 10, 40, 41}},
        PairCase{"r1_5", "1", "5", kOneReceiver, {0, 40, 41, 1, 4, 40, 41}},
        PairCase{"typed_with_blanks", " 12 ", "03", kOneReceiver, {0, 40, 41, 12, 2, 40, 41}},
        // Receivers above nine go out as chosen, whatever the node's receiver count: the
        // nine-receiver rule belongs to selecting and renumbering only.
        PairCase{"nine_r10_auto", "10", "auto", kOneReceiver, {0, 40, 41, 10, 10, 40, 41}, 9},
        PairCase{"nine_r20_3", "20", "3", kOneReceiver, {0, 40, 41, 20, 2, 40, 41}, 9},
        PairCase{"nine_all_2", "All", "2", kAllReceivers, {0, 40, 41, 0, 1, 40, 41}, 9}),
    [](const ::testing::TestParamInfo<PairCase>& info) { return std::string(info.param.name); });

TEST(BrightnessRefusals, TypedTextsOutsideTheOfferedValuesSendNothing) {
    const std::vector<std::pair<std::string, std::string>> refused{
        {"all", "auto"}, {"ALL", "1"},
        {"0", "auto"},   {"21", "auto"},
        {"", "auto"},    {"-1", "auto"},
        {"7", "Auto"},   {"7", "0"},
        {"7", "11"},     {"7", ""},
        {"7", "-3"},     {"x", "y"},
        {"1.5", "2"},    {"99999999999999999999", "auto"}};
    for (const auto& [receiver, level] : refused) {
        DialogWorld world;
        world.know(nodeOnFirmware(43, 5));
        world.port.answerDialog(choose(receiver, level));
        onSetLight(world.app);
        EXPECT_TRUE(world.net.sent.empty()) << receiver << " / " << level;
        EXPECT_EQ(world.port.notices, std::vector<ui::Notice>{kErrorNotice})
            << receiver << " / " << level;
    }
}

TEST(BrightnessDialog, ReplyRefreshesAndSilenceDoesNot) {
    for (const bool answers : {true, false}) {
        DialogWorld world;
        world.know(nodeOnFirmware(43, 5));
        if (answers) {
            world.nodeAnswersWith(nodeOnFirmware(43, 5));
        } else {
            world.nodeSilent();
        }
        world.port.answerDialog(choose("3", "4"));
        onSetLight(world.app);
        ASSERT_EQ(world.net.sent.size(), 1u);
        EXPECT_EQ(world.refreshed(), answers);
        EXPECT_TRUE(world.port.notices.empty());
    }
}

TEST(BrightnessDialog, CancelAndCloseSendNothing) {
    for (const ui::Event& event :
         {ScriptedPort::press(" Cancel ", {{"-CamI-", "All"}, {"-CamD-", "auto"}}),
          ScriptedPort::closeButton()}) {
        DialogWorld world;
        world.know(nodeOnFirmware(43, 5));
        world.nodeAnswersWith(nodeOnFirmware(43, 5));
        world.port.answerDialog(event);
        onSetLight(world.app);
        EXPECT_TRUE(world.net.sent.empty());
        EXPECT_FALSE(world.refreshed());
        EXPECT_TRUE(world.port.notices.empty());
    }
}

}  // namespace
}  // namespace tally
