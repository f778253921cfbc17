// The mixer mode dialog: its gate, the firmware gate before the no-change test, the command and
// the restart after an answered change.

#include "dialogs/mixer_mode.h"

#include <gtest/gtest.h>

#include "dialogs/handlers.h"
#include "tests/dialogs/dialog_world.h"

namespace tally {
namespace {

using testing::DialogWorld;
using testing::ScriptedPort;

const Opcode kMixerOpcode{0x00, 0xF7};

const ui::Notice kGateNotice{
    "Tally not found", {" Ваше устройство не поддерживает эту функцию "}, true, 11, "Ok", 12};
const ui::Notice kFirmwareNotice{
    "Ошибка", {" Ваше устройство не поддерживает эту функцию "}, true, 11, "Ok", 12};
const ui::Notice kRestartNotice{"Tally not found",
                                {" Сетевые настройки изменились ", "   перезапустите программу "},
                                true,
                                5,
                                "Ok",
                                12};
const ui::Notice kErrorNotice{"Error", {" Не корректные данные "}, false, 10, " Cancel ", 0};

sim::NodeState nodeWith(int mixerType, int major, int minor, int multiMode = 1) {
    sim::NodeState node = testing::blackMagicNode();
    node.mixerType = static_cast<std::uint8_t>(mixerType);
    node.firmwareMajor = static_cast<std::uint8_t>(major);
    node.firmwareMinor = static_cast<std::uint8_t>(minor);
    node.multiMode = static_cast<std::uint8_t>(multiMode);
    return node;
}

ui::Event choose(const std::string& name) {
    return ScriptedPort::press("Применить", {{"-MixMode-", name}});
}

TEST(MixerModeGate, RefusesNodesThatCannotChangeModeWithoutOpeningTheDialog) {
    for (int multiMode : {0, 2, 255}) {
        DialogWorld world;
        world.know(nodeWith(0, 43, 5, multiMode));
        world.port.answerDialog(choose("vMix"));
        onChanMix(world.app);
        EXPECT_TRUE(world.port.dialogs.empty()) << multiMode;
        EXPECT_EQ(world.port.notices, std::vector<ui::Notice>{kGateNotice}) << multiMode;
        EXPECT_TRUE(world.net.sent.empty()) << multiMode;
    }
}

TEST(MixerModeGate, PlaceholderShowsTheGateNotice) {
    DialogWorld world;
    onChanMix(world.app);
    EXPECT_TRUE(world.port.dialogs.empty());
    EXPECT_EQ(world.port.notices, std::vector<ui::Notice>{kGateNotice});
}

TEST(MixerModeDialog, ShowsItsRowsWithTheCurrentModePreset) {
    DialogWorld world;
    world.know(nodeWith(1, 43, 5));
    onChanMix(world.app);
    ASSERT_EQ(world.port.dialogs.size(), 1u);
    const std::vector<std::string> expected{
        "title [Выбор микшера]",
        "1 Label [Выберите Режим работы:]",
        "2 Label [] 20x1",
        "2 Combo [] key -MixMode- 13x4 preset [vMix] entries BlackMagic vMix NetRepiter AirRepiter",
        "3 Label []",
        "4 Label [] 23x1 right",
        "4 Button [Применить] 12x1",
        "4 Button [ Cancel ]",
    };
    EXPECT_EQ(testing::describe(world.port.dialogs[0]), expected);
}

TEST(MixerModeDialog, PresetNamesTheRecordsMode) {
    const std::vector<std::pair<int, std::string>> presets{
        {0, "BlackMagic"}, {1, "vMix"}, {2, "NetRepiter"}, {3, "AirRepiter"}, {7, ""}};
    for (const auto& [mixerType, name] : presets) {
        DialogWorld world;
        world.know(nodeWith(mixerType, 43, 5));
        onChanMix(world.app);
        ASSERT_EQ(world.port.dialogs.size(), 1u);
        EXPECT_EQ(world.port.dialogs[0].rows[1][1].preset, name) << mixerType;
    }
}

struct ChoiceCase {
    const char* name;
    int major;
    int minor;
    int current;
    std::string chosen;
    std::optional<int> sentMode;        // nothing: no frame
    std::optional<ui::Notice> refusal;  // the notice that stops it, if any
};

class MixerChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(MixerChoice, SendsOnlyAnAllowedChange) {
    const ChoiceCase& c = GetParam();
    DialogWorld world;
    world.know(nodeWith(c.current, c.major, c.minor));
    world.nodeSilent();
    world.port.answerDialog(choose(c.chosen));
    onChanMix(world.app);

    if (c.sentMode) {
        ASSERT_EQ(world.net.sent.size(), 1u);
        EXPECT_EQ(world.net.sent[0].opcode, kMixerOpcode);
        EXPECT_EQ(world.net.sent[0].host, "127.0.0.2");
        EXPECT_EQ(world.net.sent[0].payload, (Payload{0, 0, 0, 0, *c.sentMode, 40, 41}));
    } else {
        EXPECT_TRUE(world.net.sent.empty());
    }
    if (c.refusal) {
        EXPECT_EQ(world.port.notices, std::vector<ui::Notice>{*c.refusal});
    } else {
        EXPECT_TRUE(world.port.notices.empty());
    }
    EXPECT_EQ(world.state.ButtonCancel, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, MixerChoice,
    ::testing::Values(
        ChoiceCase{"net_repeater_on_43_3", 43, 3, 0, "NetRepiter", std::nullopt, kFirmwareNotice},
        ChoiceCase{"air_repeater_on_42_9", 42, 9, 0, "AirRepiter", std::nullopt, kFirmwareNotice},
        ChoiceCase{"net_repeater_on_43_4", 43, 4, 0, "NetRepiter", 2, std::nullopt},
        ChoiceCase{"air_repeater_on_44_0", 44, 0, 1, "AirRepiter", 3, std::nullopt},
        ChoiceCase{"air_repeater_on_43_10", 43, 10, 0, "AirRepiter", 3, std::nullopt},
        ChoiceCase{"blackmagic_on_40_0", 40, 0, 1, "BlackMagic", 0, std::nullopt},
        ChoiceCase{"vmix_on_40_0", 40, 0, 0, "vMix", 1, std::nullopt},
        ChoiceCase{"unchanged", 43, 5, 1, "vMix", std::nullopt, std::nullopt},
        ChoiceCase{"firmware_gate_before_no_change", 43, 3, 2, "NetRepiter", std::nullopt,
                   kFirmwareNotice},
        ChoiceCase{"unknown_name", 43, 5, 0, "vmix", std::nullopt, kErrorNotice},
        ChoiceCase{"name_with_blank", 43, 5, 0, " vMix", std::nullopt, kErrorNotice},
        ChoiceCase{"empty_name", 43, 5, 0, "", std::nullopt, kErrorNotice}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

TEST(MixerModeDialog, AnsweredChangeRefreshesThenAsksForRestartAndEnds) {
    DialogWorld world;
    world.know(nodeWith(0, 43, 5));
    world.nodeAnswersWith(nodeWith(1, 43, 5));
    world.port.answerDialog(choose("vMix"));
    onChanMix(world.app);

    ASSERT_EQ(world.net.sent.size(), 1u);
    EXPECT_EQ(world.port.notices, std::vector<ui::Notice>{kRestartNotice});
    ASSERT_EQ(world.updatesAtNotice.size(), 1u);
    EXPECT_GT(world.updatesAtNotice[0], 0u) << "the refresh comes before the restart notice";
    EXPECT_EQ(world.state.Node[0].Mixer_type, 1);
    EXPECT_EQ(world.state.ButtonCancel, 1);
}

TEST(MixerModeDialog, SilentNodeLeavesEverythingAsItWas) {
    DialogWorld world;
    world.know(nodeWith(0, 43, 5));
    world.nodeSilent();
    world.port.answerDialog(choose("AirRepiter"));
    onChanMix(world.app);
    ASSERT_EQ(world.net.sent.size(), 1u);
    EXPECT_TRUE(world.port.notices.empty());
    EXPECT_FALSE(world.refreshed());
    EXPECT_EQ(world.state.ButtonCancel, 0);
}

TEST(MixerModeDialog, CancelAndCloseSendNothing) {
    for (const ui::Event& event :
         {ScriptedPort::press(" Cancel ", {{"-MixMode-", "vMix"}}), ScriptedPort::closeButton()}) {
        DialogWorld world;
        world.know(nodeWith(0, 43, 5));
        world.nodeAnswersWith(nodeWith(1, 43, 5));
        world.port.answerDialog(event);
        onChanMix(world.app);
        EXPECT_TRUE(world.net.sent.empty());
        EXPECT_TRUE(world.port.notices.empty());
        EXPECT_EQ(world.state.ButtonCancel, 0);
    }
}

}  // namespace
}  // namespace tally
