// The device search: ChangeNode, the "-ChanGadjet-" handler and the selection dialog.

#include "shell/device_search.h"

#include <gtest/gtest.h>

#include <set>

#include "shell/node_line.h"
#include "tests/shell/shell_harness.h"

namespace tally::testing {
namespace {

const ui::Notice kNoDevices{"Поиск устройств",
                            {"            Устройства Tally в этой сети не обнаружены",
                             "Отключите фаервол, проверьте соединение сетевых кабелей.", " "},
                            false,
                            17,
                            "отмена",
                            8};

std::vector<EmulatedNode> threeNodes() {
    return {{"127.0.0.7", nodeState(0x05)},
            {"127.0.0.8", nodeState(0x06)},
            {"127.0.0.9", nodeState(0x07)}};
}

ui::Event chooseLine(const std::string& line) {
    return ScriptedPort::press("-NewNode-", {{"-NewNode-", line}});
}

TEST(ChangeNode, NoAnswerShowsTheNoticeAndKeepsEverything) {
    Harness h;
    h.chooseLoopback();
    h.state.MsgCount = 1;  // a stale flag must not hide the silence: the search clears it itself
    ChangeNode(h.app);
    ASSERT_EQ(h.port.notices.size(), 1u);
    EXPECT_EQ(h.port.notices[0], kNoDevices);
    EXPECT_TRUE(h.port.dialogs.empty());
    EXPECT_EQ(h.state.ButtonCancel, 0);
    EXPECT_EQ(h.state.Node, placeholderTable());
    ASSERT_EQ(h.net.sent.size(), 1u);
    EXPECT_EQ(h.net.sent[0].host, kBroadcast);
    EXPECT_EQ(h.net.sent[0].opcode, opcode::Poll);
}

TEST(ChangeNode, OneAnswerSelectsItWithoutADialog) {
    Harness h;
    h.chooseLoopback();
    h.nodes = {{"127.0.0.7", nodeState(0x05)}};
    ChangeNode(h.app);
    EXPECT_TRUE(h.port.shownTitles.empty());
    EXPECT_EQ(h.state.num, 0);
    ASSERT_EQ(h.state.Node.size(), 1u);
    EXPECT_EQ(h.state.Node[0].addr, "127.0.0.7");
}

TEST(ChangeNode, ThreeAnswersListedInTableOrderAndTheThirdChosen) {
    Harness h;
    h.chooseLoopback();
    h.nodes = threeNodes();
    h.port.answerDialog([](const ui::WindowSpec& windowSpec) {
        return chooseLine(windowSpec.rows.at(1).at(0).entries.at(2));
    });

    ChangeNode(h.app);

    ASSERT_EQ(h.port.dialogs.size(), 1u);
    const ui::WindowSpec& dialog = h.port.dialogs[0];
    EXPECT_EQ(dialog.title, "Tally ");
    ASSERT_EQ(dialog.rows.size(), 3u);
    EXPECT_EQ(dialog.rows[0].at(0).text, "Выберете устройство");
    const ui::Element& list = dialog.rows[1].at(0);
    EXPECT_EQ(list.kind, ui::ElementKind::ListBox);
    EXPECT_EQ(list.key, "-NewNode-");
    EXPECT_EQ(list.width, 23);
    EXPECT_EQ(list.height, 10);
    ASSERT_EQ(list.entries.size(), 3u);
    EXPECT_EQ(list.entries[0].rfind("127.0.0.7 ", 0), 0u);
    EXPECT_EQ(list.entries[1].rfind("127.0.0.8 ", 0), 0u);
    EXPECT_EQ(list.entries[2].rfind("127.0.0.9 ", 0), 0u);
    ASSERT_EQ(dialog.rows[2].size(), 2u);
    EXPECT_EQ(dialog.rows[2][0].width, 3);
    EXPECT_EQ(dialog.rows[2][0].justify, ui::Justify::Right);
    EXPECT_EQ(dialog.rows[2][1].eventName(), "Cancel");
    EXPECT_EQ(dialog.rows[2][1].width, 12);

    EXPECT_EQ(h.state.num, 2);
    EXPECT_EQ(h.state.ButtonCancel, 0);
}

struct RefusalCase {
    const char* name;
    ui::Event answer;
};

// Test names show the case, not its bytes.
void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class ChoiceRefused : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ChoiceRefused, SetsTheEndFlagAndKeepsNum) {
    Harness h;
    h.chooseLoopback();
    h.nodes = threeNodes();
    h.port.answerDialog(GetParam().answer);
    ChangeNode(h.app);
    EXPECT_EQ(h.state.ButtonCancel, 1);
    EXPECT_EQ(h.state.num, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Events, ChoiceRefused,
    ::testing::Values(RefusalCase{"CloseButton", ScriptedPort::closeButton()},
                      RefusalCase{"Cancel", ScriptedPort::press("Cancel")},
                      RefusalCase{"NoRowSelected", chooseLine("")},
                      RefusalCase{"UnknownLine", chooseLine("127.0.0.200  BlackMagic  FW 43.5")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChangeNode, OnlyTheSecondPollsFlagDecidesTheNotice) {
    Harness h;
    h.chooseLoopback();
    h.nodes = {{"127.0.0.7", nodeState(0x05)}};
    // A status reply followed by a frame with the identifier and another opcode: the record is
    // merged, but the last qualifying datagram was no status reply.
    h.net.replies = [](const SentFrame&) {
        Bytes foreign = sim::statusReply(nodeState(0x09));
        foreign[9] = 0x20;
        return std::vector<FakeNetwork::Datagram>{{"127.0.0.7", sim::statusReply(nodeState(0x05))},
                                                  {"127.0.0.8", foreign}};
    };
    ChangeNode(h.app);
    EXPECT_EQ(h.port.shownTitles, std::vector<std::string>{"Поиск устройств"});
    EXPECT_EQ(h.state.Node.size(), 1u);
}

TEST(SearchHandler, NoAnswerShowsNoNoticeAndTheNoNodeDisplay) {
    Harness h;
    h.knowNodes({{"127.0.0.7", nodeState(0x05), 0}, {"127.0.0.8", nodeState(0x06), 0}}, 1);

    onChanGadjet(h.app);

    EXPECT_TRUE(h.port.shownTitles.empty());
    EXPECT_EQ(h.state.Node, placeholderTable());
    EXPECT_EQ(h.state.num, 0);
    EXPECT_EQ(h.net.sent.size(), 1u) << "no second poll without an answer to the first";
    EXPECT_EQ(h.port.textOf("-Mixer_type-"), "Устройства не найдены");
    EXPECT_EQ(h.port.textOf("-FW_NAMBER-"), kBroadcast);
}

TEST(SearchHandler, StartsFromAnEmptiedTable) {
    Harness h;
    h.knowNodes({{"127.0.0.7", nodeState(0x05), 0}, {"127.0.0.8", nodeState(0x06)}}, 0);

    onChanGadjet(h.app);

    // The silent node is gone; the one answering node is selected without a dialog.
    ASSERT_EQ(h.state.Node.size(), 1u);
    EXPECT_EQ(h.state.Node[0].addr, "127.0.0.8");
    EXPECT_EQ(h.state.num, 0);
    EXPECT_EQ(h.net.sent.size(), 2u);
    EXPECT_TRUE(h.port.shownTitles.empty());
    EXPECT_EQ(h.port.textOf("-NodeIP-"), "  Tally IP: 127.0.0.8");
    EXPECT_EQ(h.port.textOf("-ChanGadjet-"), " Сканировать сеть ");
}

TEST(SearchHandler, AnswerToTheFirstPollOnlyShowsTheNoticeThenRecordZero) {
    Harness h;
    h.chooseLoopback();
    h.nodes = {{"127.0.0.7", nodeState(0x05), 1}};
    onChanGadjet(h.app);
    EXPECT_EQ(h.port.shownTitles, std::vector<std::string>{"Поиск устройств"});
    EXPECT_EQ(h.port.textOf("-NodeIP-"), "  Tally IP: 127.0.0.7");
}

TEST(SearchHandler, RefusedChoiceStillRefreshesTheWindow) {
    Harness h;
    h.chooseLoopback();
    h.nodes = threeNodes();
    h.port.answerDialog(ScriptedPort::closeButton());
    onChanGadjet(h.app);
    EXPECT_EQ(h.state.ButtonCancel, 1);
    EXPECT_EQ(h.port.textOf("-NodeIP-"), "  Tally IP: 127.0.0.7");
    EXPECT_EQ(h.port.textOf("-ChanGadjet-"), " Изменить устройство ");
}

TEST(NodeLine, ShowsTheAddressFirstAndTellsEveryFieldApart) {
    NodeRecord base;
    base.addr = "10.0.0.7";
    base.MACad = {"0x1a", "0x5"};
    base.IP_ATEM = "10.0.0.1";
    base.Tally_Ren[0] = 20;
    base.Channel = 3;
    base.FW_NAMBER = {"43", "5"};
    base.Mixer_type = 0;
    base.Multi_Mode = 1;
    base.addrEPP = "10.0.0.7";

    EXPECT_EQ(nodeLine(base).rfind("10.0.0.7 ", 0), 0u);

    // Records that differ from the base in one field each, including pairs that a careless
    // rendering would merge (43.51 vs 435.1, MAC halves swapped across the separator).
    std::vector<NodeRecord> records{base};
    auto vary = [&](auto change) {
        NodeRecord record = base;
        change(record);
        records.push_back(record);
    };
    vary([](NodeRecord& r) { r.addr = "10.0.0.8"; });
    vary([](NodeRecord& r) { r.MACad = {"0x1a", "0x6"}; });
    vary([](NodeRecord& r) { r.MACad = {"0x5", "0x1a"}; });
    vary([](NodeRecord& r) { r.IP_ATEM = "10.0.0.2"; });
    vary([](NodeRecord& r) { r.Tally_Ren[0] = 9; });
    for (std::size_t k = 1; k <= 20; ++k) {
        vary([k](NodeRecord& r) { r.Tally_Ren[k] = 1; });
    }
    vary([](NodeRecord& r) { r.Channel = 4; });
    vary([](NodeRecord& r) { r.DHCP = 1; });
    vary([](NodeRecord& r) { r.FW_NAMBER = {"43", "51"}; });
    vary([](NodeRecord& r) { r.FW_NAMBER = {"435", "1"}; });
    vary([](NodeRecord& r) { r.Mixer_type = 1; });
    vary([](NodeRecord& r) { r.Mixer_type = 7; });
    vary([](NodeRecord& r) { r.Multi_Mode = 0; });
    vary([](NodeRecord& r) { r.addrEPP = "10.0.0.9"; });
    vary([](NodeRecord& r) { r.testmode = 1; });

    std::set<std::string> lines;
    for (const NodeRecord& record : records) {
        const std::string line = nodeLine(record);
        EXPECT_EQ(line.find('\n'), std::string::npos);
        lines.insert(line);
    }
    EXPECT_EQ(lines.size(), records.size());
}

}  // namespace
}  // namespace tally::testing
