// The main window: its layout and WindowUPD's two displays and colour rules.

#include "shell/main_window.h"

#include <gtest/gtest.h>

#include "tests/shell/shell_harness.h"

namespace tally::testing {
namespace {

using ui::ElementKind;
using ui::Justify;
using K = ElementKind;
using J = Justify;

const ui::ColorPair kPair0{"black", "#fdcb52"};
const ui::ColorPair kPair1{"yellow", "red"};
const ui::ColorPair kPair2{"grey", "#fdcb52"};

struct Expected {
    int row;  // 1-based, as the operator counts
    K kind;
    const char* text;
    const char* key;
    int width;
    int height;
    J justify;
    int fontPoints;  // 0: default font
    bool pairZero;   // false: theme colours
    int entryCount;  // for lists
};

// Every element of the seventeen rows, left to right.
const std::vector<Expected> kLayout = {
    {1, K::Label, "", "-NodeMac-", 0, 0, J::None, 0, false, 0},
    {1, K::Label, " ", "", 0, 0, J::None, 0, false, 0},
    {1, K::Label, "", "-FW_NAMBER-", 0, 0, J::None, 0, false, 0},
    {1, K::Label, "    ", "", 0, 0, J::None, 0, false, 0},
    {1, K::Label, "", "-Mixer_type-", 0, 0, J::None, 0, false, 0},
    {2, K::Button, " Выбрать другое ", "-ChanGadjet-", 16, 1, J::None, 8, true, 0},
    {2, K::Label, "", "", 27, 1, J::Right, 0, false, 0},
    {2, K::Button, " Изменить микшер ", "-ChanMix-", 16, 1, J::None, 8, true, 0},
    {3, K::Label, "", "", 0, 0, J::None, 0, false, 0},
    {4, K::Label, "", "-DHCP-", 0, 0, J::None, 0, false, 0},
    {4, K::Label, "IP адрес", "-NodeIP-", 0, 0, J::None, 0, false, 0},
    {4, K::Label, "   Switcher IP: ", "-ATEMIP-", 0, 0, J::None, 0, false, 0},
    {5, K::Label, "", "", 41, 1, J::Right, 0, false, 0},
    {5, K::Button, " Изменить IP ", "-SettingsIP-", 16, 1, J::None, 8, true, 0},
    {6, K::Label, "", "", 0, 0, J::None, 0, false, 0},
    {7, K::Label, "Настройка системы:", "", 0, 0, J::None, 0, false, 0},
    {8, K::Button, " тест ", "-test-", 16, 1, J::None, 8, true, 0},
    {8, K::Label, "", "", 8, 1, J::Right, 0, false, 0},
    {8, K::Label, "Radio Channel:", "", 0, 0, J::None, 0, false, 0},
    {8, K::Combo, "", "-ChanID-", 3, 10, J::None, 0, false, 7},
    {8, K::Button, " Применить ", "-sendSettings-", 16, 1, J::None, 8, true, 0},
    {9, K::Label, "", "", 2, 1, J::Right, 0, false, 0},
    {9, K::Label, "", "-test_mode-", 0, 0, J::None, 0, false, 0},
    {10, K::Label, "Настройка приемников:", "", 0, 0, J::None, 0, false, 0},
    {11, K::Label, "Приемник", "", 0, 0, J::None, 0, false, 0},
    {11, K::Combo, "", "-CamI-", 2, 10, J::None, 0, false, 20},
    {11, K::Button, " Выбрать ", "-Cam-", 0, 0, J::None, 8, false, 0},
    {11, K::Label, "    изменить на", "", 0, 0, J::None, 0, false, 0},
    {11, K::Combo, "", "-CamD-", 4, 10, J::None, 0, false, 20},
    {11, K::Button, " Применить ", "-SetCam-", 16, 1, J::None, 8, false, 0},
    {12, K::Label, "", "", 0, 0, J::None, 0, false, 0},
    {13, K::Label, "", "", 5, 1, J::Right, 0, false, 0},
    {13, K::Button, "inputs map", "-inputs-", 16, 1, J::None, 8, true, 0},
    {13, K::Label, "", "", 2, 1, J::Right, 0, false, 0},
    {13, K::Button, " Яркость ", "-SetLight-", 16, 1, J::None, 8, true, 0},
    {14, K::Label, "", "", 0, 0, J::None, 0, false, 0},
    {15, K::Label, "", "", 23, 1, J::Right, 0, false, 0},
    {15, K::Button, "Обновить", "-sendUpdate-", 16, 1, J::None, 8, false, 0},
    {15, K::Label, "", "", 2, 1, J::Right, 0, false, 0},
    {15, K::Button, "Выход", "-Exit-", 16, 1, J::None, 8, false, 0},
    {16, K::Label, "", "", 0, 0, J::None, 0, false, 0},
    {17, K::Label, "", "-SW-", 0, 0, J::None, 7, false, 0},
};

TEST(MainWindowLayout, SeventeenRowsExactlyAsDrawn) {
    const State state;
    const ui::WindowSpec windowSpec = mainWindowLayout(state);
    EXPECT_EQ(windowSpec.title, "Настройка Tally");
    ASSERT_EQ(windowSpec.rows.size(), 17u);

    std::size_t index = 0;
    for (std::size_t row = 0; row < windowSpec.rows.size(); ++row) {
        for (const ui::Element& element : windowSpec.rows[row]) {
            ASSERT_LT(index, kLayout.size()) << "extra element in row " << row + 1;
            const Expected& want = kLayout[index++];
            SCOPED_TRACE(::testing::Message() << "row " << row + 1 << " key '" << want.key
                                              << "' text '" << want.text << "'");
            EXPECT_EQ(static_cast<int>(row + 1), want.row);
            EXPECT_EQ(element.kind, want.kind);
            EXPECT_EQ(element.text, want.text);
            EXPECT_EQ(element.key, want.key);
            EXPECT_EQ(element.width, want.width);
            if (want.width != 0) {
                EXPECT_EQ(element.height, want.height);
            }
            EXPECT_EQ(element.justify, want.justify);
            if (want.fontPoints == 0) {
                EXPECT_FALSE(element.font.has_value());
            } else {
                EXPECT_EQ(element.font, (ui::Font{"Helvetica", want.fontPoints}));
            }
            if (want.pairZero) {
                EXPECT_EQ(element.colors, kPair0);
            } else {
                EXPECT_FALSE(element.colors.has_value());
            }
            ASSERT_EQ(element.entries.size(), static_cast<std::size_t>(want.entryCount));
            for (int i = 0; i < want.entryCount; ++i) {
                EXPECT_EQ(element.entries[static_cast<std::size_t>(i)], std::to_string(i + 1));
            }
            EXPECT_EQ(element.preset, "");
        }
    }
    EXPECT_EQ(index, kLayout.size());
}

const std::vector<std::string> kGreyedWithoutNode = {
    "-ChanMix-", "-SettingsIP-", "-test-",     "-sendSettings-", "-Cam-",
    "-SetCam-",  "-inputs-",     "-SetLight-", "-sendUpdate-"};

TEST(WindowUPD, NoNodeDisplay) {
    Harness h;
    h.chooseLoopback();
    WindowUPD(h.app, 0);

    EXPECT_EQ(h.port.textOf("-NodeMac-"), "  в сети:");
    EXPECT_EQ(h.port.textOf("-FW_NAMBER-"), kBroadcast);
    EXPECT_EQ(h.port.textOf("-Mixer_type-"), "Устройства не найдены");
    EXPECT_EQ(h.port.textOf("-NodeIP-"), " ");
    EXPECT_EQ(h.port.textOf("-ATEMIP-"), " ");
    EXPECT_EQ(h.port.textOf("-ChanGadjet-"), " Сканировать сеть ");
    EXPECT_EQ(h.port.colorsOf("-ChanGadjet-"), kPair0);
    for (const std::string& key : kGreyedWithoutNode)
        EXPECT_EQ(h.port.colorsOf(key), kPair2) << key;
    for (const char* key : {"-Exit-", "-DHCP-", "-ChanID-", "-SW-", "-CamI-", "-CamD-"}) {
        EXPECT_EQ(h.port.view.count(key), 0u) << key << " must not be written";
    }
}

TEST(WindowUPD, NodeDisplayTexts) {
    Harness h;
    sim::NodeState state = nodeState(0x05);
    state.dhcp = 1;
    h.knowNodes({{"127.0.0.7", state}});
    WindowUPD(h.app, 0);

    EXPECT_EQ(h.port.textOf("-NodeIP-"), "  Tally IP: 127.0.0.7");
    EXPECT_EQ(h.port.textOf("-NodeMac-"), "MAC: 0x1a :0x5");
    EXPECT_EQ(h.port.textOf("-ATEMIP-"), "  Switcher IP: 10.1.1.2");
    EXPECT_EQ(h.port.textOf("-ChanID-"), "3");
    EXPECT_EQ(h.port.textOf("-DHCP-"), "DHCP");
    EXPECT_EQ(h.port.textOf("-FW_NAMBER-"), "FW: 43,5M");
    EXPECT_EQ(h.port.textOf("-Mixer_type-"), "Switcher: BlackMagic");
    EXPECT_EQ(h.port.textOf("-SW-"), "v: 43,5,2022");
    for (const char* key : {"-SettingsIP-", "-sendSettings-", "-Cam-", "-SetCam-", "-inputs-",
                            "-sendUpdate-", "-ChanGadjet-"}) {
        EXPECT_EQ(h.port.colorsOf(key), kPair0) << key;
    }
    for (const char* key : {"-Exit-", "-CamI-", "-CamD-", "-test_mode-"}) {
        EXPECT_EQ(h.port.view.count(key), 0u) << key << " must not be written";
    }
}

struct FirmwareCase {
    const char* name;
    std::uint8_t major;
    std::uint8_t minor;
    std::uint8_t testmode;
    ui::ColorPair setLight;
    ui::ColorPair test;
};

// Test names show the case, not its bytes.
void PrintTo(const FirmwareCase& c, std::ostream* os) {
    *os << c.name;
}

class FirmwareColours : public ::testing::TestWithParam<FirmwareCase> {};

TEST_P(FirmwareColours, LightAndTestButtons) {
    const FirmwareCase& c = GetParam();
    Harness h;
    sim::NodeState state = nodeState(0x05, c.major, c.minor);
    state.testmode = c.testmode;
    h.knowNodes({{"127.0.0.7", state}});
    WindowUPD(h.app, 0);
    EXPECT_EQ(h.port.colorsOf("-SetLight-"), c.setLight);
    EXPECT_EQ(h.port.colorsOf("-test-"), c.test);
}

INSTANTIATE_TEST_SUITE_P(Gates, FirmwareColours,
                         ::testing::Values(FirmwareCase{"Fw43_4TestOn", 43, 4, 1, kPair2, kPair2},
                                           FirmwareCase{"Fw43_5TestOn", 43, 5, 1, kPair0, kPair1},
                                           FirmwareCase{"Fw43_5TestOff", 43, 5, 0, kPair0, kPair0},
                                           FirmwareCase{"Fw43_5Test2", 43, 5, 2, kPair0, kPair0},
                                           FirmwareCase{"Fw44_0TestOn", 44, 0, 1, kPair0, kPair1},
                                           FirmwareCase{"Fw44_0TestOff", 44, 0, 0, kPair0, kPair0},
                                           FirmwareCase{"Fw42_9TestOn", 42, 9, 1, kPair2, kPair2}),
                         [](const auto& info) { return std::string(info.param.name); });

struct MultiModeCase {
    std::uint8_t multiMode;
    const char* firmwareLabel;
    ui::ColorPair chanMix;
};

// Test names show the case, not its bytes.
void PrintTo(const MultiModeCase& c, std::ostream* os) {
    *os << "Multi_Mode " << int(c.multiMode);
}

class MultiMode : public ::testing::TestWithParam<MultiModeCase> {};

TEST_P(MultiMode, SuffixAndMixerButton) {
    Harness h;
    sim::NodeState state = nodeState(0x05);
    state.multiMode = GetParam().multiMode;
    h.knowNodes({{"127.0.0.7", state}});
    WindowUPD(h.app, 0);
    EXPECT_EQ(h.port.textOf("-FW_NAMBER-"), GetParam().firmwareLabel);
    EXPECT_EQ(h.port.colorsOf("-ChanMix-"), GetParam().chanMix);
}

INSTANTIATE_TEST_SUITE_P(Values, MultiMode,
                         ::testing::Values(MultiModeCase{0, "FW: 43,5S", kPair2},
                                           MultiModeCase{1, "FW: 43,5M", kPair0},
                                           MultiModeCase{2, "FW: 43,5S", kPair0}));

TEST(WindowUPD, MixerNamesAndAnUnknownModeKeepsTheLabel) {
    Harness h;
    h.knowNodes({{"127.0.0.7", nodeState(0x05)}});
    const std::vector<std::pair<int, std::string>> shown = {{0, "Switcher: BlackMagic"},
                                                            {1, "Switcher: vMix"},
                                                            {2, "NetRepiter"},
                                                            {3, "AirRepiter"},
                                                            {7, "AirRepiter"}};
    for (const auto& [mode, label] : shown) {
        h.state.Node[0].Mixer_type = mode;
        WindowUPD(h.app, 0);
        EXPECT_EQ(h.port.textOf("-Mixer_type-"), label) << "mode " << mode;
    }
}

TEST(WindowUPD, MixerTypeFourInARealReplyGivesTheNoNodeDisplay) {
    Harness h;
    sim::NodeState state = nodeState(0x05);
    h.knowNodes({{"127.0.0.7", state}});
    WindowUPD(h.app, 0);
    h.state.Node[0].Mixer_type = 4;
    WindowUPD(h.app, 0);
    EXPECT_EQ(h.port.textOf("-Mixer_type-"), "Устройства не найдены");
    EXPECT_EQ(h.port.textOf("-NodeMac-"), "  в сети:");
    // The no-node display leaves the earlier node's DHCP, channel and version in place.
    EXPECT_EQ(h.port.textOf("-ChanID-"), "3");
    EXPECT_EQ(h.port.textOf("-SW-"), "v: 43,5,2022");
    EXPECT_EQ(h.port.colorsOf("-sendUpdate-"), kPair2);
}

TEST(WindowUPD, DhcpOnThenOff) {
    Harness h;
    sim::NodeState state = nodeState(0x05);
    state.dhcp = 7;  // any value above 0 means on
    h.knowNodes({{"127.0.0.7", state}});
    WindowUPD(h.app, 0);
    EXPECT_EQ(h.port.textOf("-DHCP-"), "DHCP");

    state.dhcp = 0;
    collectDatagram(sim::statusReply(state), "127.0.0.7", kOwn, h.state.Node, h.state.MsgCount);
    WindowUPD(h.app, 0);
    EXPECT_EQ(h.port.textOf("-DHCP-"), "");
    ASSERT_TRUE(h.port.view.count("-DHCP-"));
}

TEST(WindowUPD, SearchButtonCaptionFollowsTheTableSize) {
    Harness one;
    one.knowNodes({{"127.0.0.7", nodeState(0x05)}});
    WindowUPD(one.app, 0);
    EXPECT_EQ(one.port.textOf("-ChanGadjet-"), " Сканировать сеть ");

    Harness two;
    two.knowNodes({{"127.0.0.7", nodeState(0x05)}, {"127.0.0.8", nodeState(0x06)}}, 1);
    WindowUPD(two.app, 1);
    EXPECT_EQ(two.port.textOf("-ChanGadjet-"), " Изменить устройство ");
    EXPECT_EQ(two.port.textOf("-NodeIP-"), "  Tally IP: 127.0.0.8");
}

}  // namespace
}  // namespace tally::testing
