// tally-cli scan: one poll to the loopback broadcast address, every node that answers. The nodes
// share the 127.255.255.255:5454 listener, so this test holds the loopback_broadcast lock (and
// tally_cli_own_port, like every test that runs tally-cli --from kOwn).

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "tests/cli/cli_world.h"

namespace tally {
namespace {

using testing::args;
using testing::CliRun;
using testing::kOwn;
using testing::plainNode;
using testing::runCli;

// Two nodes at 127.4.200.9 and 127.4.200.10: as texts .10 sorts first, as addresses .9 does.
sim::EmulatorOptions broadcastNodes() {
    sim::EmulatorOptions options;
    options.firstAddress = "127.4.200.9";
    options.count = 2;
    options.listenBroadcast = true;
    options.base = plainNode();
    options.macFirst = 0x4c;
    options.answerOnlyTo = kOwn;  // a demo's broadcast polls are not this test's
    return options;
}

TEST(CliScan, ListsEveryNodeSortedByAddress) {
    sim::Emulator nodes(broadcastNodes());
    std::string error;
    ASSERT_TRUE(nodes.start(&error)) << error;

    const CliRun run = runCli(args({"scan", "--from", kOwn}));

    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string inputs = "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20";
    EXPECT_EQ(run.out,
              "ADDRESS       MAC       FIRMWARE  MODE        MULTI  CHANNEL  RECEIVERS  DHCP  "
              "SWITCHER       CONFIGURED    TEST  INPUTS\n"
              "127.4.200.9   0x4c:0x1  43.5      BlackMagic  yes    1        20         off   "
              "192.168.1.240  127.4.200.9   off   " +
                  inputs +
                  "\n"
                  "127.4.200.10  0x4c:0x2  43.5      BlackMagic  yes    1        20         off   "
                  "192.168.1.240  127.4.200.10  off   " +
                  inputs + "\n");
    // One poll, to the broadcast address (the nodes' shared listener took it once).
    const std::vector<sim::ReceivedFrame> frames = nodes.received();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].node, "127.255.255.255");
}

TEST(CliScan, JsonIsAnArrayOfOneObjectPerNode) {
    sim::Emulator nodes(broadcastNodes());
    ASSERT_TRUE(nodes.start());

    const CliRun run = runCli(args({"scan", "--from", kOwn, "--json"}));

    ASSERT_EQ(run.exitCode, 0) << run.err;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(run.out));
    ASSERT_TRUE(document.isArray()) << run.out;
    const QJsonArray array = document.array();
    ASSERT_EQ(array.size(), 2);
    EXPECT_EQ(array[0].toObject()["address"].toString(), "127.4.200.9");
    EXPECT_EQ(array[1].toObject()["address"].toString(), "127.4.200.10");
    EXPECT_EQ(array[1].toObject()["mac"].toString(), "0x4c:0x2");
    EXPECT_EQ(array[0].toObject()["inputs"].toArray().size(), 20);
}

TEST(CliScan, NoNodeAnsweringEndsWithExitOne) {
    const CliRun run = runCli(args({"scan", "--from", kOwn}));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "tally-cli: no node answered the poll to 127.255.255.255\n");
}

}  // namespace
}  // namespace tally
