// tally-cli save, diff and apply against emulated nodes that restart after a mixer or network
// command: the configuration of one node put on another, exactly the commands the plan lists, the
// waits through the restarts, and what a bad file or a node that never comes back ends with.
// Case K (120..130) owns 127.4.K.0/24; cli_apply_test.cpp has the rest of 120..139.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <functional>
#include <regex>

#include "tests/cli/cli_world.h"

namespace tally {
namespace {

using namespace std::chrono_literals;
using testing::args;
using testing::cliNode;
using testing::CliRun;
using testing::kOwn;
using testing::plainNode;
using testing::runCli;

constexpr int kDiffers = 6;

// One emulated node at cliNode(k, n) with its own MAC pair, restarting after a mixer or network
// command.
struct Node {
    Node(int k, int n, sim::NodeState state, std::chrono::milliseconds restart = 800ms) {
        sim::EmulatorOptions options;
        options.firstAddress = cliNode(k, n);
        options.listenBroadcast = false;
        options.base = state;
        options.macFirst = static_cast<std::uint8_t>(0x30 + n);
        options.restartSilence = restart;
        emulator = std::make_unique<sim::Emulator>(std::move(options));
        std::string error;
        started = emulator->start(&error);
        EXPECT_TRUE(started) << error;
    }
    sim::NodeState state() const { return emulator->state(0); }
    std::string address() const { return emulator->address(0); }
    // The opcode (high byte, hex) of every frame the node received that is not a poll.
    std::vector<std::string> commands() const {
        std::vector<std::string> found;
        for (const sim::ReceivedFrame& frame : emulator->received()) {
            if (frame.bytes.size() < 10 || frame.bytes[9] == 0x20) continue;
            char text[4];
            std::snprintf(text, sizeof text, "%02x", frame.bytes[9]);
            found.emplace_back(text);
        }
        return found;
    }
    std::size_t frames() const { return emulator->received().size(); }
    std::unique_ptr<sim::Emulator> emulator;
    bool started = false;
};

// What a command can set, for comparing two nodes: their own address and MAC pair aside.
sim::NodeState settable(sim::NodeState node) {
    node.configuredAddress = {};
    node.mac = {};
    return node;
}

// The step lines of a printed plan ("  1. mixer mode: ..."), as the kind of command each sends.
std::vector<std::string> plannedCommands(const std::string& out) {
    static const std::map<std::string, std::string> kOpcode{
        {"receiver settings", "60"}, {"mixer mode", "f7"}, {"network settings", "f8"}};
    std::vector<std::string> found;
    const std::regex line(R"(\n  \d+\. ([a-z ]+):)");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator();
         ++it) {
        found.push_back(kOpcode.at((*it)[1]));
    }
    return found;
}

QStringList cli(std::initializer_list<std::string> words) {
    QStringList list = args(words);
    list << "--from" << kOwn;
    return list;
}

// Reads the saved file's JSON, lets `edit` change it, and writes it back.
void editSavedFile(const std::string& file, const std::function<void(QJsonObject&)>& edit) {
    QFile saved(QString::fromStdString(file));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    QJsonObject object = QJsonDocument::fromJson(saved.readAll()).object();
    saved.close();
    edit(object);
    ASSERT_TRUE(saved.open(QIODevice::WriteOnly | QIODevice::Truncate));
    saved.write(QJsonDocument(object).toJson());
}

std::string tempFile(const QTemporaryDir& dir, const char* name) {
    return dir.filePath(QString::fromLatin1(name)).toStdString();
}

TEST(CliConfig, SavedFromOneNodeAndAppliedToAnotherMakesEverySettableFieldEqual) {
    constexpr int k = 120;
    Node saved(k, 0, testing::configuredNode());
    Node target(k, 1, testing::spareNode());
    ASSERT_TRUE(saved.started && target.started);
    QTemporaryDir dir;
    const std::string file = tempFile(dir, "studio-a.json");

    const CliRun save = runCli(cli({"save", cliNode(k, 0), file}));
    ASSERT_EQ(save.exitCode, 0) << save.err;
    EXPECT_EQ(save.out, "saved node " + cliNode(k, 0) + " (0x30:0x1) to " + file + "\n");

    const CliRun before = runCli(cli({"diff", file, cliNode(k, 1)}));
    EXPECT_EQ(before.exitCode, kDiffers) << before.err;
    // Off a terminal, apply asks for --yes and sends nothing.
    const CliRun unasked = runCli(cli({"apply", file, cliNode(k, 1)}));
    EXPECT_EQ(unasked.exitCode, 2);
    EXPECT_NE(unasked.err.find("--yes"), std::string::npos) << unasked.err;
    EXPECT_TRUE(target.commands().empty());

    const CliRun apply = runCli(cli({"apply", file, cliNode(k, 1), "--yes"}));

    ASSERT_EQ(apply.exitCode, 0) << apply.out << apply.err;
    // Exactly the commands the plan listed, in its order: the map waits for BlackMagic.
    const std::vector<std::string> planned = plannedCommands(apply.out);
    EXPECT_EQ(planned, (std::vector<std::string>{"f7", "60", "f8"})) << apply.out;
    EXPECT_EQ(target.commands(), planned);
    EXPECT_NE(apply.out.find("step 1/3: the node is back at " + cliNode(k, 1)), std::string::npos)
        << apply.out;
    EXPECT_NE(apply.out.find("step 3/3: the node is back at " + cliNode(k, 1)), std::string::npos)
        << apply.out;
    EXPECT_EQ(settable(target.state()), settable(saved.state()));
    EXPECT_EQ(target.address(), cliNode(k, 1));  // a clone keeps its own address

    const std::size_t framesBefore = target.frames();
    const CliRun again = runCli(cli({"apply", file, cliNode(k, 1), "--yes"}));
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(target.frames(), framesBefore + 1);  // its poll, nothing else
    EXPECT_EQ(target.commands().size(), 3u);
    EXPECT_EQ(runCli(cli({"diff", file, cliNode(k, 1)})).exitCode, 0);
}

struct AddressCase {
    const char* name;
    int k;
    bool withAddress;
    int answersAt;  // n of cliNode(k, n) after the apply
};

void PrintTo(const AddressCase& c, std::ostream* out) {
    *out << c.name;
}

class CliConfigAddress : public ::testing::TestWithParam<AddressCase> {};

// The file holds another address (and DHCP off): the target keeps its own unless asked.
TEST_P(CliConfigAddress, CloneKeepsTheTargetsAddressUnlessAsked) {
    const AddressCase& c = GetParam();
    Node target(c.k, 1, testing::spareNode(), 100ms);
    ASSERT_TRUE(target.started);
    QTemporaryDir dir;
    const std::string file = tempFile(dir, "node.json");
    ASSERT_EQ(runCli(cli({"save", cliNode(c.k, 1), file})).exitCode, 0);
    editSavedFile(file, [&](QJsonObject& object) {
        object["configuredAddress"] = QString::fromStdString(cliNode(c.k, 5));
    });

    QStringList line = cli({"apply", file, cliNode(c.k, 1), "--yes"});
    if (c.withAddress) line << "--with-address";
    const CliRun run = runCli(line);

    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(target.address(), cliNode(c.k, c.answersAt));
    // The apply followed the node to where it answers now.
    const std::string end = c.withAddress ? "done: node " + cliNode(c.k, c.answersAt) + " matches"
                                          : "Nothing to send: node " + cliNode(c.k, 1);
    EXPECT_NE(run.out.find(end), std::string::npos) << run.out;
    EXPECT_EQ(target.commands(),
              c.withAddress ? std::vector<std::string>{"f8"} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, CliConfigAddress,
                         ::testing::Values(AddressCase{"KeepsItsOwn", 121, false, 1},
                                           AddressCase{"WithAddressMoves", 122, true, 5}),
                         [](const ::testing::TestParamInfo<AddressCase>& info) {
                             return std::string(info.param.name);
                         });

struct BadFileCase {
    const char* name;
    int k;
    const char* command;
    const char* field;
    QJsonValue value;  // undefined: the field is removed
};

void PrintTo(const BadFileCase& c, std::ostream* out) {
    *out << c.name;
}

class CliConfigBadFile : public ::testing::TestWithParam<BadFileCase> {};

// A file with a bad field is refused with the field named, before any frame (not even a poll).
TEST_P(CliConfigBadFile, IsRefusedWithTheFieldNamedAndNoFrameSent) {
    const BadFileCase& c = GetParam();
    Node target(c.k, 1, testing::spareNode());
    ASSERT_TRUE(target.started);
    QTemporaryDir dir;
    const std::string file = tempFile(dir, "node.json");
    ASSERT_EQ(runCli(cli({"save", cliNode(c.k, 1), file})).exitCode, 0);
    editSavedFile(file, [&](QJsonObject& object) {
        if (c.value.isUndefined()) {
            object.remove(QString::fromLatin1(c.field));
        } else {
            object[QString::fromLatin1(c.field)] = c.value;
        }
    });
    const std::size_t framesBefore = target.frames();

    QStringList line = cli({c.command, file, cliNode(c.k, 1)});
    line << "--yes";
    if (std::string(c.command) == "diff") line.removeLast();
    const CliRun run = runCli(line);

    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find(std::string("field \"") + c.field + "\""), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("nothing sent"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(target.frames(), framesBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliConfigBadFile,
    ::testing::Values(BadFileCase{"ApplyChannelNine", 123, "apply", "channel", QJsonValue(9)},
                      BadFileCase{"ApplyUnknownVersion", 124, "apply", "formatVersion",
                                  QJsonValue(2)},
                      BadFileCase{"DiffInputsMissing", 125, "diff", "inputs", QJsonValue()},
                      BadFileCase{"ApplyModeUnknown", 126, "apply", "mode", QJsonValue("ATEM")}),
    [](const ::testing::TestParamInfo<BadFileCase>& info) { return std::string(info.param.name); });

// A gate refuses the plan before anything is sent: here a node without multi-mode.
TEST(CliConfig, RefusedPlanSendsNothing) {
    constexpr int k = 128;
    Node source(k, 0, testing::configuredNode());
    sim::NodeState fixedMode = testing::spareNode();
    fixedMode.multiMode = 0;
    Node target(k, 1, fixedMode);
    ASSERT_TRUE(source.started && target.started);
    QTemporaryDir dir;
    const std::string file = tempFile(dir, "node.json");
    ASSERT_EQ(runCli(cli({"save", cliNode(k, 0), file})).exitCode, 0);

    const CliRun run = runCli(cli({"apply", file, cliNode(k, 1), "--yes"}));

    EXPECT_EQ(run.exitCode, 3);
    EXPECT_NE(run.err.find("cannot change its mixer mode"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("(the file's \"mode\")"), std::string::npos) << run.err;
    EXPECT_TRUE(target.commands().empty());
}

// diff --json: the plan for scripts, field by field; save and apply print as they go and refuse it.
TEST(CliConfig, DiffGivesThePlanAsJson) {
    constexpr int k = 130;
    Node source(k, 0, testing::configuredNode());
    Node target(k, 1, testing::spareNode());
    ASSERT_TRUE(source.started && target.started);
    QTemporaryDir dir;
    const std::string file = tempFile(dir, "node.json");
    ASSERT_EQ(runCli(cli({"save", cliNode(k, 0), file})).exitCode, 0);

    const CliRun run = runCli(cli({"diff", file, cliNode(k, 1), "--json"}));

    EXPECT_EQ(run.exitCode, kDiffers) << run.err;
    QJsonParseError error;
    const QJsonObject plan =
        QJsonDocument::fromJson(QByteArray::fromStdString(run.out), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << run.out;
    EXPECT_EQ(plan["node"].toString().toStdString(), cliNode(k, 1));
    EXPECT_EQ(plan["mac"], QJsonValue("0x31:0x1"));
    EXPECT_EQ(plan["differs"], QJsonValue(true));
    EXPECT_EQ(plan["otherNode"], QJsonValue(true));
    EXPECT_EQ(plan["refusal"], QJsonValue(QJsonValue::Null));
    const QJsonArray steps = plan["steps"].toArray();
    ASSERT_EQ(steps.size(), 3);
    EXPECT_EQ(steps[0]["command"], QJsonValue("mixer mode"));
    EXPECT_EQ(steps[0]["restarts"], QJsonValue(true));
    EXPECT_EQ(steps[0]["changes"].toArray(),
              (QJsonArray{QJsonObject{{"field", "mode"}, {"from", "vMix"}, {"to", "BlackMagic"}}}));
    EXPECT_EQ(steps[1]["command"], QJsonValue("receiver settings"));
    EXPECT_EQ(steps[1]["changes"].toArray()[0],
              QJsonValue(QJsonObject{{"field", "channel"}, {"from", 5}, {"to", 3}}));
    EXPECT_EQ(
        steps[1]["changes"].toArray()[1],
        QJsonValue(QJsonObject{{"field", "inputs"}, {"receiver", 1}, {"from", 1}, {"to", 3}}));
    EXPECT_EQ(steps[2]["command"], QJsonValue("network settings"));
    EXPECT_EQ(plan["kept"].toArray(),
              (QJsonArray{QJsonObject{{"field", "configuredAddress"},
                                      {"from", QString::fromStdString(cliNode(k, 1))},
                                      {"to", QString::fromStdString(cliNode(k, 0))}}}));

    const CliRun apply = runCli(cli({"apply", file, cliNode(k, 1), "--yes", "--json"}));
    EXPECT_EQ(apply.exitCode, 2);
    EXPECT_TRUE(target.commands().empty());
}

}  // namespace
}  // namespace tally
