// tally-cli save --all: one poll to the loopback broadcast address, one file per node that
// answered, named by its MAC pair. Shares the scan test's binary and locks.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "rules/node_config.h"
#include "tests/cli/cli_world.h"

namespace tally {
namespace {

using testing::args;
using testing::cliNode;
using testing::CliRun;
using testing::kOwn;
using testing::plainNode;
using testing::runCli;

TEST(CliSaveAll, WritesOneFilePerNodeNamedByMacPair) {
    constexpr int k = 129;
    sim::EmulatorOptions options;
    options.firstAddress = cliNode(k);
    options.count = 2;
    options.listenBroadcast = true;
    options.base = plainNode();
    options.base.channelCode = 60;
    options.macFirst = 0x5d;
    sim::Emulator nodes(options);
    std::string error;
    ASSERT_TRUE(nodes.start(&error)) << error;
    QTemporaryDir dir;
    const QString folder = dir.filePath("studio");  // made by the command

    const CliRun run = runCli(args({"save", "--all", folder.toStdString(), "--from", kOwn}));

    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{"0x5d-0x1.json", "0x5d-0x2.json"}));
    for (int n = 0; n < 2; ++n) {
        const ConfigRead read = readConfigFile(QDir(folder).filePath(
            QString::fromStdString("0x5d-0x" + std::to_string(n + 1) + ".json")));
        ASSERT_TRUE(read.config) << read.problem.field << " " << read.problem.reason;
        EXPECT_EQ(read.config->configuredAddress, cliNode(k, n));
        EXPECT_EQ(read.config->channel, 4);
    }
    // One poll, to the broadcast address, and nothing else.
    const std::vector<sim::ReceivedFrame> frames = nodes.received();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].node, "127.255.255.255");
}

}  // namespace
}  // namespace tally
