// tally-cli save NODE FILE: a file saved from another node is that node's known-good copy and is
// replaced only with --force; a file that cannot be written is exit 8, not bad usage.
// Cases K = 160..169 (nodes at 127.4.K.10 and up); every case binds kOwn, port 5454.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "rules/node_config.h"
#include "tests/cli/cli_world.h"

namespace tally::testing {
namespace {

constexpr int kRefused = 3;
constexpr int kNotSaved = 8;

QStringList save(int k, int node, const std::string& file, bool force = false) {
    QStringList list = args({"save", cliNode(k, node), file, "--from", kOwn});
    if (force) list << "--force";
    return list;
}

// The MAC pair of the node the file was saved from, "" when it is no configuration.
std::string savedMac(const std::string& file) {
    const ConfigRead read = readConfigFile(QString::fromStdString(file));
    return read.config ? read.config->mac[0] + ":" + read.config->mac[1] : "";
}

// Two nodes, MAC pairs 0x1a:0x1 at 127.4.K.10 and 0x1a:0x2 at 127.4.K.11.
TEST(CliSave, ReplacesAFileFromAnotherNodeOnlyWithForce) {
    constexpr int k = 160;
    CliNodes nodes(k, plainNode(), 2);
    ASSERT_TRUE(nodes.started);
    QTemporaryDir dir;
    const std::string file = dir.filePath("studio-a.json").toStdString();
    ASSERT_EQ(runCli(save(k, 0, file)).exitCode, 0);

    // The same node again: its own file is brought up to date.
    const CliRun again = runCli(save(k, 0, file));
    EXPECT_EQ(again.exitCode, 0) << again.err;

    const CliRun other = runCli(save(k, 1, file));
    EXPECT_EQ(other.exitCode, kRefused);
    EXPECT_EQ(other.out, "");
    EXPECT_EQ(other.err.rfind(
                  "tally-cli: refused: " + file + " was saved from another node (0x1a:0x1, on ", 0),
              0u)
        << other.err;
    EXPECT_NE(other.err.find("; node " + cliNode(k, 1) +
                             " (0x1a:0x2) not saved (--force replaces the file)\n"),
              std::string::npos)
        << other.err;
    EXPECT_EQ(savedMac(file), "0x1a:0x1");

    const CliRun forced = runCli(save(k, 1, file, true));
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_EQ(savedMac(file), "0x1a:0x2");
}

TEST(CliSave, KeepsAFileThatIsNoConfigurationUnlessForced) {
    constexpr int k = 161;
    CliNodes nodes(k);
    ASSERT_TRUE(nodes.started);
    QTemporaryDir dir;
    const QString path = dir.filePath("notes.json");
    {
        QFile notes(path);
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("the rig's notes\n");
    }

    const CliRun kept = runCli(save(k, 0, path.toStdString()));
    EXPECT_EQ(kept.exitCode, kRefused);
    EXPECT_NE(kept.err.find(path.toStdString() + " exists and is not a node's configuration"),
              std::string::npos)
        << kept.err;
    QFile notes(path);
    ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
    EXPECT_EQ(notes.readAll(), QByteArray("the rig's notes\n"));

    EXPECT_EQ(runCli(save(k, 0, path.toStdString(), true)).exitCode, 0);
    EXPECT_EQ(savedMac(path.toStdString()), "0x1a:0x1");
}

// A file that cannot be written is no usage error: the command line was right.
TEST(CliSave, AFileThatCannotBeWrittenIsExitEight) {
    constexpr int k = 162;
    CliNodes nodes(k);
    ASSERT_TRUE(nodes.started);
    QTemporaryDir dir;
    const std::string missingFolder = dir.filePath("no-such-folder/node.json").toStdString();

    const CliRun run = runCli(save(k, 0, missingFolder));

    EXPECT_EQ(run.exitCode, kNotSaved) << run.err;
    EXPECT_EQ(run.err.rfind("tally-cli: cannot write " + missingFolder + ": ", 0), 0u) << run.err;
    EXPECT_EQ(run.out, "");
}

}  // namespace
}  // namespace tally::testing
