// The inputs map dialog: its gate, twenty receivers preset from the record, which lists are read,
// and the 22 entries of the receiver settings command.

#include "dialogs/inputs_map.h"

#include <gtest/gtest.h>

#include "dialogs/handlers.h"
#include "tests/dialogs/dialog_world.h"

namespace tally {
namespace {

using testing::DialogWorld;
using testing::pressWithShownValues;
using testing::ScriptedPort;

const std::string kApply = " Применить изменения ";
const Opcode kReceiverSettingsOpcode{0x00, 0x60};

const ui::Notice kGateNotice{"Tally not found",
                             {" Эта функция только для микшера BlackMagic ",
                              " в vMix перетащите иконку входа на нужный порядковый номер "},
                             true,
                             16,
                             "Ok",
                             12};
const ui::Notice kErrorNotice{"Error", {" Не корректные данные "}, false, 10, " Cancel ", 0};

std::string cam(int n) {
    return "-Cam" + std::to_string(n) + "-";
}
std::string uni(int n) {
    return "-Uni" + std::to_string(n) + "-";
}

// Receivers 1..20 on inputs 1..20, except receiver 3 (none) and receiver 7 (input 25).
sim::NodeState mappedNode(int receiverCount) {
    sim::NodeState node = testing::blackMagicNode();
    node.receiverCount = static_cast<std::uint8_t>(receiverCount);
    node.inputs[2] = 0;
    node.inputs[6] = 25;
    return node;
}

TEST(InputsMapGate, OnlyBlackMagicNodesOpenTheDialog) {
    for (int mixerType : {1, 2, 3}) {
        DialogWorld world;
        sim::NodeState node = mappedNode(20);
        node.mixerType = static_cast<std::uint8_t>(mixerType);
        world.know(node);
        world.port.answerDialog(pressWithShownValues(kApply));
        onInputs(world.app);
        EXPECT_TRUE(world.port.dialogs.empty()) << mixerType;
        EXPECT_EQ(world.port.notices, std::vector<ui::Notice>{kGateNotice}) << mixerType;
        EXPECT_TRUE(world.net.sent.empty()) << mixerType;
    }
    DialogWorld placeholder;
    onInputs(placeholder.app);
    EXPECT_TRUE(placeholder.port.dialogs.empty());
    EXPECT_EQ(placeholder.port.notices, std::vector<ui::Notice>{kGateNotice});
}

TEST(InputsMapDialog, ShowsTwentyReceiversPresetFromTheRecord) {
    DialogWorld world;
    world.know(mappedNode(9));
    onInputs(world.app);
    ASSERT_EQ(world.port.dialogs.size(), 1u);
    const std::vector<std::string> lines = testing::describe(world.port.dialogs[0]);

    const std::string offered = " entries 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20";
    const std::vector<std::string> firstBlock{
        "title [Переназначение входов]",
        "1 Label [Tally Recivers ]",
        "1 CheckBox [Cam1] key -Cam1- ticked",
        "1 CheckBox [Cam2] key -Cam2- ticked",
        "1 CheckBox [Cam3] key -Cam3- unticked",
        "1 CheckBox [Cam4] key -Cam4- ticked",
        "1 CheckBox [Cam5] key -Cam5- ticked",
        "2 Label [ATEM Inputs    ]",
        "2 Combo [] key -Uni1- 6x10 preset [1]" + offered,
        "2 Combo [] key -Uni2- 6x10 preset [2]" + offered,
        "2 Combo [] key -Uni3- 6x10 preset [0]" + offered,
        "2 Combo [] key -Uni4- 6x10 preset [4]" + offered,
        "2 Combo [] key -Uni5- 6x10 preset [5]" + offered,
        "3 Label []",
        "4 Label [Tally Recivers ]",
        "4 CheckBox [Cam6] key -Cam6- ticked",
        "4 CheckBox [Cam7] key -Cam7- ticked",
    };
    ASSERT_GE(lines.size(), firstBlock.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + firstBlock.size()),
              firstBlock);
    EXPECT_NE(
        std::find(lines.begin(), lines.end(), "5 Combo [] key -Uni7- 6x10 preset [25]" + offered),
        lines.end());
    // All twenty receivers, even on a node with nine: the last block and the button row.
    const std::vector<std::string> tail{
        "11 Label [ATEM Inputs    ]",
        "11 Combo [] key -Uni16- 6x10 preset [16]" + offered,
        "11 Combo [] key -Uni17- 6x10 preset [17]" + offered,
        "11 Combo [] key -Uni18- 6x10 preset [18]" + offered,
        "11 Combo [] key -Uni19- 6x10 preset [19]" + offered,
        "11 Combo [] key -Uni20- 6x10 preset [20]" + offered,
        "12 Label []",
        "13 Label [] 23x1 right",
        "13 Button [ Применить изменения ]",
        "13 Button [ Cancel ]",
    };
    EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<long>(tail.size()), lines.end()),
              tail);
    EXPECT_EQ(world.port.dialogs[0].rows.size(), 13u);
    EXPECT_EQ(lines.size(), 1u + 4u * (6u + 6u + 1u) + 3u);
}

struct MapCase {
    const char* name;
    int receiverCount;
    std::function<void(ui::Event&)> change;
    Payload payload;
};

class InputsMapSend : public ::testing::TestWithParam<MapCase> {};

TEST_P(InputsMapSend, SendsTheTwentyTwoEntries) {
    const MapCase& c = GetParam();
    DialogWorld world;
    world.know(mappedNode(c.receiverCount));
    world.nodeSilent();
    world.port.answerDialog(pressWithShownValues(kApply, c.change));
    onInputs(world.app);

    EXPECT_TRUE(world.port.notices.empty());
    ASSERT_EQ(world.net.sent.size(), 1u);
    EXPECT_EQ(world.net.sent[0].opcode, kReceiverSettingsOpcode);
    EXPECT_EQ(world.net.sent[0].host, "127.0.0.2");
    EXPECT_EQ(world.net.sent[0].payload, c.payload);
}

INSTANTIATE_TEST_SUITE_P(
    Maps, InputsMapSend,
    ::testing::Values(
        // Input 25 is not offered, yet goes back unchanged; channel 3 goes out as code 40.
        MapCase{"twenty_as_shown", 20, {}, {20, 1,  2,  0,  4,  5,  6,  25, 8,  9,  10,
                                            11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 40}},
        MapCase{"nine_zeroes_receivers_above_nine",
                9,
                [](ui::Event& e) {
                    e.ticks[cam(12)] = true;
                    e.texts[uni(12)] = "3";
                },
                {9, 1, 2, 0, 4, 5, 6, 25, 8, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40}},
        MapCase{"ticked_zero_sends_zero",
                20,
                [](ui::Event& e) { e.texts[uni(1)] = "0"; },
                {20, 0, 2, 0, 4, 5, 6, 25, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 40}},
        MapCase{"newly_ticked_receiver",
                20,
                [](ui::Event& e) {
                    e.ticks[cam(3)] = true;
                    e.texts[uni(3)] = "7";
                },
                {20, 1, 2, 7, 4, 5, 6, 25, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 40}},
        MapCase{"unticked_sends_zero_whatever_its_list",
                20,
                [](ui::Event& e) {
                    e.ticks[cam(2)] = false;
                    e.ticks[cam(15)] = false;
                    e.texts[uni(15)] = "abc";
                },
                {20, 1, 0, 0, 4, 5, 6, 25, 8, 9, 10, 11, 12, 13, 14, 0, 16, 17, 18, 19, 20, 40}},
        MapCase{"lists_above_nine_unread_on_nine",
                9,
                [](ui::Event& e) { e.texts[uni(15)] = "not a number"; },
                {9, 1, 2, 0, 4, 5, 6, 25, 8, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40}},
        MapCase{
            "typed_byte_values",
            20,
            [](ui::Event& e) {
                e.texts[uni(4)] = "255";
                e.texts[uni(5)] = " 21 ";
            },
            {20, 1, 2, 0, 255, 21, 6, 25, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 40}}),
    [](const ::testing::TestParamInfo<MapCase>& info) { return std::string(info.param.name); });

TEST(InputsMapSend, ChannelNumberGoesOutAsItsCode) {
    const std::vector<std::pair<std::uint8_t, int>> channels{{0, 0}, {120, 120}, {60, 60}};
    for (const auto& [code, expected] : channels) {
        DialogWorld world;
        sim::NodeState node = mappedNode(20);
        node.channelCode = code;
        world.know(node);
        world.port.answerDialog(pressWithShownValues(kApply));
        onInputs(world.app);
        ASSERT_EQ(world.net.sent.size(), 1u);
        EXPECT_EQ(world.net.sent[0].payload.back(), expected);
        EXPECT_EQ(world.state.Node[0].Channel, expected / 20 + 1);
    }
}

TEST(InputsMapSend, ReadListThatIsNoByteRefusesTheWholeDialog) {
    for (const std::string text : {"abc", "", "256", "-1", "7.5", "99999999999999999999"}) {
        DialogWorld world;
        world.know(mappedNode(20));
        world.nodeAnswersWith(mappedNode(20));
        world.port.answerDialog(
            pressWithShownValues(kApply, [text](ui::Event& e) { e.texts[uni(18)] = text; }));
        onInputs(world.app);
        EXPECT_TRUE(world.net.sent.empty()) << text;
        EXPECT_EQ(world.port.notices, std::vector<ui::Notice>{kErrorNotice}) << text;
        EXPECT_FALSE(world.refreshed()) << text;
    }
}

TEST(InputsMapSend, ReplyRefreshesAndSilenceDoesNot) {
    for (const bool answers : {true, false}) {
        DialogWorld world;
        world.know(mappedNode(20));
        sim::NodeState after = mappedNode(20);
        after.inputs[2] = 7;
        if (answers) {
            world.nodeAnswersWith(after);
        } else {
            world.nodeSilent();
        }
        world.port.answerDialog(pressWithShownValues(kApply, [](ui::Event& e) {
            e.ticks[cam(3)] = true;
            e.texts[uni(3)] = "7";
        }));
        onInputs(world.app);
        ASSERT_EQ(world.net.sent.size(), 1u);
        EXPECT_EQ(world.refreshed(), answers);
        EXPECT_EQ(world.state.Node[0].Tally_Ren[3], answers ? 7 : 0);
        EXPECT_EQ(world.state.MsgCount, answers ? 1 : 0);
    }
}

TEST(InputsMapSend, CancelAndCloseSendNothing) {
    for (const ui::Event& event :
         {ScriptedPort::press(" Cancel ", {}, {{"-Cam1-", true}}), ScriptedPort::closeButton()}) {
        DialogWorld world;
        world.know(mappedNode(20));
        world.port.answerDialog(event);
        onInputs(world.app);
        EXPECT_EQ(world.port.dialogs.size(), 1u);
        EXPECT_TRUE(world.net.sent.empty());
        EXPECT_TRUE(world.port.notices.empty());
    }
}

}  // namespace
}  // namespace tally
