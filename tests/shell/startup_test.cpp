// Start-up: the choice of interface, the two polls and the hand-over to the main window.

#include "tool/startup.h"

#include <gtest/gtest.h>

#include "tests/shell/shell_harness.h"

namespace tally::testing {
namespace {

// A poll from 127.0.0.1: identifier, version 1, opcode 0x2000 low byte first, own address, 54 54,
// 27 bytes of 0.
const Bytes kPollFromOwn = {'Q', 'u', 'o', 'r', 'b', 'y', 'n', 1, 0x00, 0x20, 127, 0, 0, 1, 54,
                            54,  0,   0,   0,   0,   0,   0,   0, 0,    0,    0,   0, 0, 0, 0,
                            0,   0,   0,   0,   0,   0,   0,   0, 0,    0,    0,   0, 0};

ui::Event chooseRow(const std::string& text) {
    return ScriptedPort::press("-LB-", {{"-LB-", text}});
}

// Refusals and missing interfaces: the tool ends without a datagram, builds the main window and
// closes it without filling it or reading an event from it.
struct EndingCase {
    const char* name;
    std::vector<AddressEntry> entries;
    std::optional<ui::Event> answer;  // none: no dialog expected
    const char* shown;                // the dialog or notice title shown
};

// Test names show the case, not its bytes.
void PrintTo(const EndingCase& c, std::ostream* os) {
    *os << c.name;
}

class StartupEnds : public ::testing::TestWithParam<EndingCase> {};

TEST_P(StartupEnds, SendsNothingAndClosesTheMainWindowAtOnce) {
    const EndingCase& c = GetParam();
    Harness h;
    h.net.entries = c.entries;
    if (c.answer) h.port.answerDialog(*c.answer);
    h.port.pushMainEvent(ScriptedPort::press("-Exit-"));

    runTool(h.app);

    EXPECT_EQ(h.state.ButtonCancel, 1);
    EXPECT_TRUE(h.net.sent.empty());
    ASSERT_EQ(h.port.shownTitles, std::vector<std::string>{c.shown});
    ASSERT_TRUE(h.port.mainWindow.has_value());
    EXPECT_EQ(h.port.mainWindow->title, "Настройка Tally");
    EXPECT_TRUE(h.port.mainClosed);
    EXPECT_TRUE(h.port.updates.empty());
    EXPECT_EQ(h.port.mainEvents.size(), 1u) << "no event may be read from the main window";
}

const AddressEntry kLoopback{kOwn, kBroadcast};
const AddressEntry kPointToPoint{"127.0.0.9", std::nullopt};

INSTANTIATE_TEST_SUITE_P(
    Refusals, StartupEnds,
    ::testing::Values(
        EndingCase{"NoAddressAtAll", {}, std::nullopt, "Other Window"},
        EndingCase{"OnlyEntriesWithoutBroadcast", {kPointToPoint}, std::nullopt, "Other Window"},
        EndingCase{"CloseButton", {kLoopback}, ScriptedPort::closeButton(), "Net interface"},
        EndingCase{"Cancel", {kLoopback}, ScriptedPort::press("Cancel"), "Net interface"},
        EndingCase{"CancelWithARowSelected",
                   {kLoopback},
                   ScriptedPort::press("Cancel", {{"-LB-", kOwn}}),
                   "Net interface"},
        EndingCase{"NoRowSelected", {kLoopback}, chooseRow(""), "Net interface"},
        EndingCase{"RowNotOffered", {kLoopback}, chooseRow("127.0.0.99"), "Net interface"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Startup, NoInterfaceNoticeReadsExactly) {
    Harness h;
    runTool(h.app);
    ASSERT_EQ(h.port.notices.size(), 1u);
    EXPECT_EQ(
        h.port.notices[0],
        (ui::Notice{"Other Window", {"Сетевые интерфейсы не обнаружены"}, false, 4, "Cancel", 8}));
}

TEST(Startup, DialogOffersEveryEntryWithABroadcastInPlatformOrder) {
    Harness h;
    h.net.entries = {{"127.0.0.1", "127.255.255.255"},
                     kPointToPoint,
                     {"127.0.0.2", "127.255.255.255"},
                     {"127.0.0.1", "127.0.0.255"}};
    runTool(h.app);  // the scripted dialog is closed

    ASSERT_EQ(h.port.dialogs.size(), 1u);
    const ui::WindowSpec& dialog = h.port.dialogs[0];
    EXPECT_EQ(dialog.title, "Net interface");
    ASSERT_EQ(dialog.rows.size(), 3u);
    ASSERT_EQ(dialog.rows[0].size(), 1u);
    EXPECT_EQ(dialog.rows[0][0].kind, ui::ElementKind::Label);
    EXPECT_EQ(dialog.rows[0][0].text, "Выберете сетевой интерфейс");
    ASSERT_EQ(dialog.rows[1].size(), 1u);
    const ui::Element& list = dialog.rows[1][0];
    EXPECT_EQ(list.kind, ui::ElementKind::ListBox);
    EXPECT_EQ(list.key, "-LB-");
    EXPECT_EQ(list.width, 23);
    EXPECT_EQ(list.height, 3);
    EXPECT_EQ(list.entries, (std::vector<std::string>{"127.0.0.1", "127.0.0.2", "127.0.0.1"}));
    ASSERT_EQ(dialog.rows[2].size(), 2u);
    EXPECT_EQ(dialog.rows[2][0].kind, ui::ElementKind::Label);
    EXPECT_EQ(dialog.rows[2][0].text, "");
    EXPECT_EQ(dialog.rows[2][0].width, 3);
    EXPECT_EQ(dialog.rows[2][0].justify, ui::Justify::Right);
    EXPECT_EQ(dialog.rows[2][1].kind, ui::ElementKind::Button);
    EXPECT_EQ(dialog.rows[2][1].eventName(), "Cancel");
    EXPECT_EQ(dialog.rows[2][1].width, 12);
    EXPECT_EQ(h.state.interface.size(), 3u);
}

TEST(Startup, TwoPollsToTheChosenBroadcastLeaveBeforeTheMainWindow) {
    Harness h;
    h.net.entries = {{"127.0.0.1", "127.255.255.255"}, {"127.0.0.1", "127.0.0.255"}};
    h.port.answerDialog(chooseRow("127.0.0.1"));
    int sentBeforeMainWindow = 0;
    h.net.replies = [&](const SentFrame&) {
        if (!h.port.mainWindow) ++sentBeforeMainWindow;
        return std::vector<FakeNetwork::Datagram>{};
    };

    runTool(h.app);

    // Same text twice: the first entry, with its own broadcast address.
    EXPECT_EQ(h.state.NetData, (AddressEntry{"127.0.0.1", "127.255.255.255"}));
    ASSERT_EQ(h.net.sent.size(), 2u);
    EXPECT_EQ(sentBeforeMainWindow, 2);
    for (const SentFrame& poll : h.net.sent) {
        EXPECT_EQ(poll.host, "127.255.255.255");
        EXPECT_EQ(poll.own, "127.0.0.1");
        EXPECT_EQ(poll.frame, kPollFromOwn);
    }
}

TEST(Startup, NodesThatAnswerOnlyTheFirstPollStayAndTheSearchReportsNoAnswer) {
    Harness h;
    h.net.entries = {kLoopback};
    h.port.answerDialog(chooseRow(kOwn));
    h.nodes = {{"127.0.0.7", nodeState(0x05), 1}, {"127.0.0.8", nodeState(0x06), 1}};

    runTool(h.app);

    EXPECT_EQ(h.port.shownTitles, (std::vector<std::string>{"Net interface", "Поиск устройств"}));
    ASSERT_EQ(h.state.Node.size(), 2u);
    EXPECT_EQ(h.state.num, 0);
    EXPECT_EQ(h.state.ButtonCancel, 0);
    // The loop ran: the window shows record 0 and was closed by the scripted close button.
    EXPECT_EQ(h.port.textOf("-NodeIP-"), "  Tally IP: 127.0.0.7");
    EXPECT_TRUE(h.port.mainClosed);
}

TEST(Startup, OneAnsweringNodeIsShownAndTheLoopReadsEvents) {
    Harness h;
    h.net.entries = {kLoopback};
    h.port.answerDialog(chooseRow(kOwn));
    h.nodes = {{"127.0.0.7", nodeState(0x05)}};
    h.port.pushMainEvent(ScriptedPort::press("-sendUpdate-"));

    runTool(h.app);

    EXPECT_EQ(h.port.shownTitles, std::vector<std::string>{"Net interface"});
    EXPECT_EQ(h.port.textOf("-NodeMac-"), "MAC: 0x1a :0x5");
    // Two broadcast polls, then the update's poll to the node itself.
    ASSERT_EQ(h.net.sent.size(), 3u);
    EXPECT_EQ(h.net.sent[2].host, "127.0.0.7");
    EXPECT_TRUE(h.port.mainEvents.empty());
    EXPECT_TRUE(h.port.mainClosed);
}

TEST(Startup, RefusedChoiceOfNodeEndsWithoutReadingEvents) {
    Harness h;
    h.net.entries = {kLoopback};
    h.port.answerDialog(chooseRow(kOwn));
    h.port.answerDialog(ScriptedPort::press("Cancel"));
    h.nodes = {{"127.0.0.7", nodeState(0x05)}, {"127.0.0.8", nodeState(0x06)}};
    h.port.pushMainEvent(ScriptedPort::press("-sendUpdate-"));

    runTool(h.app);

    EXPECT_EQ(h.port.shownTitles, (std::vector<std::string>{"Net interface", "Tally "}));
    EXPECT_EQ(h.state.ButtonCancel, 1);
    EXPECT_TRUE(h.port.mainWindow.has_value());
    EXPECT_TRUE(h.port.updates.empty());
    EXPECT_TRUE(h.port.mainClosed);
    EXPECT_EQ(h.port.mainEvents.size(), 1u);
    EXPECT_EQ(h.net.sent.size(), 2u);
}

}  // namespace
}  // namespace tally::testing

namespace tally::testing {
namespace {

class FakeRemembered : public RememberedInterface {
  public:
    std::optional<std::string> last;
    int writes = 0;
    std::optional<std::string> lastInterface() const override { return last; }
    void setLastInterface(const std::string& addr) override {
        last = addr;
        ++writes;
    }
};

// The first dialog's focus starts on the card chosen last time; nothing is chosen for the
// operator, and the choice that is made is what the next run remembers.
struct RememberedCase {
    const char* name;
    std::optional<std::string> last;
    int focusRow;
};

void PrintTo(const RememberedCase& c, std::ostream* os) {
    *os << c.name;
}

class RememberedInterfaceFocus : public ::testing::TestWithParam<RememberedCase> {};

const std::vector<AddressEntry> kThreeCards = {{"127.0.0.1", "127.255.255.255"},
                                               {"127.0.0.9", std::nullopt},
                                               {"127.0.0.2", "127.255.255.255"},
                                               {"127.0.0.3", "127.255.255.255"},
                                               {"127.0.0.2", "127.0.0.255"}};

TEST_P(RememberedInterfaceFocus, StartsOnTheLastChoiceAndChoosesNothing) {
    const RememberedCase& c = GetParam();
    Harness h;
    FakeRemembered remembered;
    remembered.last = c.last;
    h.app.remembered = &remembered;
    h.net.entries = kThreeCards;

    runTool(h.app);  // the scripted dialog is closed: no row chosen

    ASSERT_EQ(h.port.dialogs.size(), 1u);
    const ui::Element& list = h.port.dialogs[0].rows[1][0];
    EXPECT_EQ(list.key, "-LB-");
    EXPECT_EQ(list.entries,
              (std::vector<std::string>{"127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.2"}));
    EXPECT_EQ(list.focusRow, c.focusRow);
    EXPECT_EQ(h.state.ButtonCancel, 1);
    EXPECT_TRUE(h.net.sent.empty());
    EXPECT_EQ(remembered.writes, 0);
    EXPECT_EQ(remembered.last, c.last);
}

INSTANTIATE_TEST_SUITE_P(
    Remembered, RememberedInterfaceFocus,
    ::testing::Values(RememberedCase{"Nothing", std::nullopt, -1},
                      RememberedCase{"ThirdRow", "127.0.0.3", 2},
                      // The same text twice: the first row, as a choice of that text takes it.
                      RememberedCase{"FirstOfTwoSameTexts", "127.0.0.2", 1},
                      // A card that is gone, or one that is no longer offered.
                      RememberedCase{"NoLongerPresent", "192.0.2.7", -1},
                      RememberedCase{"NotOffered", "127.0.0.9", -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RememberedInterfaceFocus, TheChoiceMadeIsRemembered) {
    Harness h;
    FakeRemembered remembered;
    remembered.last = "127.0.0.3";
    h.app.remembered = &remembered;
    h.net.entries = kThreeCards;
    h.port.answerDialog(chooseRow("127.0.0.2"));

    runTool(h.app);

    EXPECT_EQ(h.state.NetData, (AddressEntry{"127.0.0.2", "127.255.255.255"}));
    EXPECT_EQ(remembered.last, "127.0.0.2");
    EXPECT_EQ(remembered.writes, 1);
}

}  // namespace
}  // namespace tally::testing
