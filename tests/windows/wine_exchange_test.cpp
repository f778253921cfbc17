// The exchange as the Windows build runs it (Winsock through wine, the reply port held with
// SO_EXCLUSIVEADDRUSE), against Linux emulated nodes. ./test-windows starts them and names them:
//   TALLY_WINE_NODE    a node that answers (firmware 43.5)
//   TALLY_WINE_SILENT  a node that never answers
// Wine binds only 127.0.0.1 of the loopback range, so every case uses it as the own address and
// the cases run one at a time (CTest lock own_port_127_0_0_1).

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QUdpSocket>
#include <cstdlib>
#include <string>

#include "protocol/exchange.h"

namespace tally {
namespace {

constexpr const char* kTool = "127.0.0.1";

std::string fromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

struct WineCase {
    const char* name;
    const char* tool;     // own address, distinct per case
    const char* nodeVar;  // which emulated node the request goes to
    Opcode opcode;
    int datagrams;  // replies the collection takes
    int msgCount;
    bool answered;  // the node's record reaches the table
};

void PrintTo(const WineCase& c, std::ostream* os) {
    *os << c.name;
}

class WineExchange : public ::testing::TestWithParam<WineCase> {};

TEST_P(WineExchange, AgainstTheLinuxEmulator) {
    const WineCase& c = GetParam();
    const std::string node = fromEnvironment(c.nodeVar);
    if (node.empty()) GTEST_SKIP() << c.nodeVar << " is not set: ./test-windows starts the nodes";
    NodeTable Node = placeholderTable();
    int MsgCount = 0;

    const ExchangeReport report = writefile(c.tool, node, c.opcode, {}, Node, MsgCount);

    EXPECT_TRUE(report.frameBuilt);
    EXPECT_TRUE(report.listening);
    EXPECT_TRUE(report.sent);
    EXPECT_EQ(report.datagrams, c.datagrams);
    EXPECT_EQ(MsgCount, c.msgCount);
    if (!c.answered) {
        EXPECT_EQ(Node, placeholderTable());
        return;
    }
    ASSERT_EQ(Node.size(), 1u);
    EXPECT_EQ(Node[0].addr, std::optional<std::string>(node));
    EXPECT_EQ(Node[0].FW_NAMBER, (std::array<std::string, 2>{"43", "5"}));

    // The endpoint was closed: a second exchange from the same address binds it again.
    MsgCount = 0;
    const ExchangeReport again = writefile(c.tool, node, opcode::Poll, {}, Node, MsgCount);
    EXPECT_TRUE(again.listening);
    EXPECT_EQ(MsgCount, 1);
}

INSTANTIATE_TEST_SUITE_P(Loopback, WineExchange,
                         ::testing::Values(WineCase{"PollIsAnswered", kTool, "TALLY_WINE_NODE",
                                                    opcode::Poll, 1, 1, true},
                                           WineCase{"TestCommandIsAnswered", kTool,
                                                    "TALLY_WINE_NODE", opcode::Test, 1, 1, true},
                                           WineCase{"SilentNodeLeavesTheTable", kTool,
                                                    "TALLY_WINE_SILENT", opcode::Poll, 0, 0,
                                                    false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The test command reaches the node: each one flips the test flag the node reports.
TEST(WineExchangeCommand, TestCommandFlipsTheTestFlag) {
    const std::string node = fromEnvironment("TALLY_WINE_NODE");
    if (node.empty()) GTEST_SKIP() << "TALLY_WINE_NODE is not set: ./test-windows starts the nodes";
    int flags[2] = {-1, -1};
    for (int& flag : flags) {
        NodeTable Node = placeholderTable();
        int MsgCount = 0;
        writefile(kTool, node, opcode::Test, {}, Node, MsgCount);
        ASSERT_EQ(MsgCount, 1);
        ASSERT_EQ(Node.size(), 1u);
        flag = Node[0].testmode;
    }
    EXPECT_NE(flags[0], flags[1]);
}

// The reply port is the tool's alone: while another socket holds the own address and port 5454,
// the exchange reports that it could not listen and sends nothing.
TEST(WineExchangePort, BusyReplyPortIsReported) {
    const std::string node = fromEnvironment("TALLY_WINE_NODE");
    if (node.empty()) GTEST_SKIP() << "TALLY_WINE_NODE is not set: ./test-windows starts the nodes";
    QUdpSocket holder;
    ASSERT_TRUE(holder.bind(QHostAddress(QString::fromLatin1(kTool)), kPort,
                            QAbstractSocket::DontShareAddress));
    NodeTable Node = placeholderTable();
    int MsgCount = 0;

    const ExchangeReport report = writefile(kTool, node, opcode::Poll, {}, Node, MsgCount);

    EXPECT_FALSE(report.listening);
    EXPECT_EQ(MsgCount, 0);
    EXPECT_EQ(Node, placeholderTable());
}

}  // namespace
}  // namespace tally
