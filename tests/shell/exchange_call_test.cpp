// What an exchange tells the operator beyond the replies: the host that kept sending (this
// computer among them) and the replies dropped at this computer, each once per run.

#include "shell/exchange_call.h"

#include <gtest/gtest.h>

#include "shell/direct_commands.h"
#include "tests/shell/shell_harness.h"

namespace tally::testing {
namespace {

struct NoisyCase {
    const char* name;
    std::string busiestSender;
    std::string firstLine;  // the notice's first line, filled
};

void PrintTo(const NoisyCase& c, std::ostream* os) {
    *os << c.name;
}

class NoisySenderNotice : public ::testing::TestWithParam<NoisyCase> {};

TEST_P(NoisySenderNotice, NamesTheSenderInWordsAndNeverAnEmptyAddress) {
    const NoisyCase& c = GetParam();
    Harness h;
    h.knowNodes({{"127.0.0.7", nodeState(7)}});
    h.net.noisySender = c.busiestSender;
    onSendUpdate(h.app);
    onSendUpdate(h.app);
    ASSERT_EQ(h.port.notices.size(), 1u);  // once per run
    const ui::Notice& notice = h.port.notices[0];
    EXPECT_EQ(notice.title, "Tally port noise");
    ASSERT_FALSE(notice.lines.empty());
    EXPECT_EQ(notice.lines[0], c.firstLine);
    EXPECT_EQ(notice.lines[0].find("  "), std::string::npos) << notice.lines[0];
    EXPECT_EQ(h.state.MsgCount, 1);  // the node's reply came before the cut
}

INSTANTIATE_TEST_SUITE_P(
    Senders, NoisySenderNotice,
    ::testing::Values(NoisyCase{"AnotherHost", "127.0.0.99",
                                " Адрес 127.0.0.99 непрерывно шлёт данные на порт 5454: "},
                      // A second program on this computer arrives from the own address.
                      NoisyCase{
                          "ThisComputer", kOwn,
                          " Этот компьютер, 127.0.0.1, непрерывно шлёт данные на порт 5454: "},
                      NoisyCase{"Unknown", "", " Кто-то непрерывно шлёт данные на порт 5454: "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DroppedReplies, ToldOncePerRunWithTheCountAndTheCure) {
    Harness h;
    h.knowNodes({{"127.0.0.7", nodeState(7)}});
    h.net.dropped = 0;
    onSendUpdate(h.app);
    EXPECT_TRUE(h.port.notices.empty());
    h.net.dropped = -1;  // the platform does not tell
    onSendUpdate(h.app);
    EXPECT_TRUE(h.port.notices.empty());
    h.net.dropped = 37;
    onSendUpdate(h.app);
    onSendUpdate(h.app);
    ASSERT_EQ(h.port.notices.size(), 1u);
    const ui::Notice& notice = h.port.notices[0];
    EXPECT_EQ(notice.title, "Tally replies lost");
    ASSERT_EQ(notice.lines.size(), 3u);
    EXPECT_NE(notice.lines[0].find(" 37 "), std::string::npos) << notice.lines[0];
    EXPECT_NE(notice.lines[2].find("net.core.rmem_max"), std::string::npos) << notice.lines[2];
}

}  // namespace
}  // namespace tally::testing
