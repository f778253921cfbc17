// "Save configuration..." and "Apply configuration..." from the overview, through the scripted
// port: the file written, the plan shown and confirmed, the commands in their order through the
// restarts, the progress, and what the operator hears at the end.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "rules/node_config.h"
#include "shell/config_windows.h"
#include "shell/main_window.h"
#include "shell/overview.h"
#include "sim/node_behaviour.h"
#include "tests/shell/shell_harness.h"
#include "tool/event_loop.h"

namespace tally::testing {
namespace {

// Nodes that apply every command they take, and after a mixer or network command are silent for
// `silentPolls` frames before they answer again.
struct ConfigWorld : Harness {
    std::vector<sim::NodeMemory> memory;
    std::vector<int> silentLeft;
    int silentPolls = 2;
    QTemporaryDir folder;

    ConfigWorld() {
        chooseLoopback();
        state.applyTimings = {std::chrono::milliseconds(200), std::chrono::milliseconds(1)};
        nodes = {{"127.0.0.7", source()}, {"127.0.0.8", spare()}};
        for (const EmulatedNode& node : nodes) memory.push_back({node.state});
        silentLeft.assign(nodes.size(), 0);
        net.replies = [this](const SentFrame& frame) {
            std::vector<FakeNetwork::Datagram> arriving;
            for (std::size_t i = 0; i < nodes.size(); ++i) {
                if (frame.host != kBroadcast && frame.host != nodes[i].addr) continue;
                if (silentLeft[i] != 0) {
                    if (silentLeft[i] > 0) --silentLeft[i];
                    continue;
                }
                sim::applyCommand(memory[i], frame.frame);
                arriving.push_back({nodes[i].addr, sim::statusReply(memory[i].status)});
                const std::uint8_t opcode = frame.frame[9];
                if (opcode == 0xF7 || opcode == 0xF8) silentLeft[i] = silentPolls;
            }
            return arriving;
        };
        press(kOverviewButton);
    }

    static sim::NodeState source() {
        sim::NodeState state = nodeState(0x1);
        state.channelCode = 60;
        state.mixerType = 0;
        for (std::uint8_t k = 0; k < 20; ++k) state.inputs[k] = static_cast<std::uint8_t>(20 - k);
        state.switcherAddress = {10, 1, 1, 9};
        state.configuredAddress = {127, 0, 0, 7};
        return state;
    }
    static sim::NodeState spare() {
        sim::NodeState state = nodeState(0x2);
        state.mixerType = 1;
        state.configuredAddress = {127, 0, 0, 8};
        return state;
    }

    void press(const char* name, std::string row = {}) {
        dispatchMainEvent(app, ScriptedPort::press(name, {{ui::kOverviewRowKey, std::move(row)}}));
    }
    std::string file(const char* name) const { return folder.filePath(name).toStdString(); }
    std::vector<std::uint8_t> opcodesSentTo(const std::string& host) const {
        std::vector<std::uint8_t> opcodes;
        for (const SentFrame& frame : net.sent) {
            if (frame.host == host) opcodes.push_back(frame.opcode[1]);
        }
        return opcodes;
    }
    ui::Event confirm(bool withAddress = false) {
        return ScriptedPort::press("-ApplyPlan-", {}, {{"-WithAddress-", withAddress}});
    }
};

TEST(ConfigWindows, SaveWritesTheNodesConfigurationWhereTheOperatorChose) {
    ConfigWorld world;
    world.port.fileAnswers.push_back(world.file("studio-a.json"));
    world.press(ui::kOverviewSave, "0x1a:0x1");

    ASSERT_EQ(world.port.fileChoices.size(), 1u);
    EXPECT_EQ(world.port.fileChoices[0].suggestedName, "0x1a-0x1.json");
    EXPECT_EQ(world.opcodesSentTo("127.0.0.7"), (std::vector<std::uint8_t>{0x20}))
        << "the node is polled for its state now";
    const ConfigRead read = readConfigFile(QString::fromStdString(world.file("studio-a.json")));
    ASSERT_TRUE(read.config) << read.problem.field << ": " << read.problem.reason;
    EXPECT_EQ(read.config->channel, 4);
    EXPECT_EQ(read.config->inputs[0], 20);
    EXPECT_EQ(read.config->switcher, "10.1.1.9");
    EXPECT_EQ(read.config->toolVersion, "tally-config 43.5.2022");
    ASSERT_EQ(world.port.notices.size(), 1u);
    EXPECT_EQ(world.port.notices[0].title, "Конфигурация сохранена");

    // Cancelled: nothing written, nothing said.
    world.press(ui::kOverviewSave, "0x1a:0x1");
    EXPECT_EQ(world.port.notices.size(), 1u);
}

TEST(ConfigWindows, ApplyShowsThePlanThenSendsItInOrderThroughBothRestarts) {
    ConfigWorld world;
    world.port.fileAnswers.push_back(world.file("a.json"));
    world.press(ui::kOverviewSave, "0x1a:0x1");
    const std::size_t before = world.net.sent.size();

    world.port.fileAnswers.push_back(world.file("a.json"));
    world.port.answerDialog(world.confirm());
    world.press(ui::kOverviewApply, "0x1a:0x2");

    ASSERT_EQ(world.port.dialogs.size(), 1u);
    EXPECT_EQ(world.port.dialogs[0].title, "Применить конфигурацию");
    // Poll, mixer mode (then polls until it is back), the receiver settings that need BlackMagic,
    // network settings (the switcher; polls until back), then the closing poll that the file is
    // compared with; the overview's poll goes to the broadcast address.
    std::vector<std::uint8_t> sent;
    for (std::size_t i = before; i < world.net.sent.size(); ++i) {
        if (world.net.sent[i].host == "127.0.0.8") sent.push_back(world.net.sent[i].opcode[1]);
    }
    EXPECT_EQ(sent, (std::vector<std::uint8_t>{0x20, 0xF7, 0x20, 0x20, 0x20, 0x60, 0xF8, 0x20, 0x20,
                                               0x20, 0x20}));
    const sim::NodeState& spare = world.memory[1].status;
    const sim::NodeState source = ConfigWorld::source();
    EXPECT_EQ(spare.channelCode, source.channelCode);
    EXPECT_EQ(spare.inputs, source.inputs);
    EXPECT_EQ(spare.mixerType, source.mixerType);
    EXPECT_EQ(spare.switcherAddress, source.switcherAddress);
    EXPECT_EQ(spare.configuredAddress, (AddressBytes{127, 0, 0, 8})) << "a clone keeps its address";
    EXPECT_FALSE(world.port.progress.empty());
    EXPECT_FALSE(world.port.progressOpen);
    ASSERT_FALSE(world.port.notices.empty());
    EXPECT_EQ(world.port.notices.back().title, "Конфигурация применена");
    EXPECT_EQ(world.port.notices.back().lines[0], " Выполнены все шаги: 3 ");

    // Applied again, the plan is empty: nothing but the poll goes out.
    world.port.fileAnswers.push_back(world.file("a.json"));
    world.port.answerDialog(world.confirm());
    const std::size_t again = world.net.sent.size();
    world.press(ui::kOverviewApply, "0x1a:0x2");
    std::vector<std::uint8_t> second;
    for (std::size_t i = again; i < world.net.sent.size(); ++i) second.push_back(world.net.sent[i].opcode[1]);
    EXPECT_EQ(second, (std::vector<std::uint8_t>{0x20}));
}

TEST(ConfigWindows, ABadFileIsRefusedWithItsFieldNamedAndNothingSent) {
    ConfigWorld world;
    QFile bad(QString::fromStdString(world.file("bad.json")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(R"({"formatVersion": 1, "channel": 9})");
    bad.close();
    const std::size_t before = world.net.sent.size();
    world.port.fileAnswers.push_back(world.file("bad.json"));
    world.press(ui::kOverviewApply, "0x1a:0x2");
    EXPECT_EQ(world.net.sent.size(), before) << "not even a poll";
    ASSERT_EQ(world.port.notices.size(), 1u);
    EXPECT_EQ(world.port.notices[0].title, "Файл не принят");
    EXPECT_NE(world.port.notices[0].lines[0].find("bad.json"), std::string::npos);
    EXPECT_TRUE(world.port.dialogs.empty());
}

TEST(ConfigWindows, ANodeThatNeverComesBackEndsWithTheThreeLists) {
    ConfigWorld world;
    world.port.fileAnswers.push_back(world.file("a.json"));
    world.press(ui::kOverviewSave, "0x1a:0x1");
    world.silentPolls = -1;  // silent for good after its restart
    world.port.fileAnswers.push_back(world.file("a.json"));
    world.port.answerDialog(world.confirm());
    world.press(ui::kOverviewApply, "0x1a:0x2");

    ASSERT_FALSE(world.port.notices.empty());
    const ui::Notice& end = world.port.notices.back();
    EXPECT_EQ(end.title, "Конфигурация применена не полностью");
    ASSERT_EQ(end.lines.size(), 4u);
    // The mode change was answered, but the node never came back to show it.
    EXPECT_EQ(end.lines[1], " Подтверждены шаги: - ");
    EXPECT_EQ(end.lines[2], " Отправлены без подтверждения: 1 ");
    EXPECT_EQ(end.lines[3], " Не отправлены: 2, 3 ");
    EXPECT_GT(world.port.paused.count(), 0) << "the waits keep the windows drawn";
}

TEST(ConfigWindows, TickingTheAddressShowsTheNewPlanBeforeAnythingIsSent) {
    ConfigWorld world;
    world.port.fileAnswers.push_back(world.file("a.json"));
    world.press(ui::kOverviewSave, "0x1a:0x1");
    world.port.fileAnswers.push_back(world.file("a.json"));
    world.port.answerDialog(world.confirm(true));  // ticked on the first plan: shown anew
    world.port.answerDialog(ScriptedPort::press(" Отмена "));
    world.silentLeft[0] = -1;  // the node the file came from is gone: its address is free
    const std::size_t before = world.net.sent.size();
    world.press(ui::kOverviewApply, "0x1a:0x2");
    ASSERT_EQ(world.port.dialogs.size(), 2u);
    bool addressLine = false;
    for (const ui::Row& row : world.port.dialogs[1].rows) {
        for (const ui::Element& element : row) {
            if (element.text == "    адрес: %1 -> %2") addressLine = true;
        }
    }
    EXPECT_TRUE(addressLine) << "the second plan moves the node to the file's address";
    // Only polls: the row's, and the file's address (who answers there?); the operator cancelled.
    EXPECT_EQ(world.opcodesSentTo("127.0.0.8"), (std::vector<std::uint8_t>{0x20}));
    EXPECT_EQ(world.net.sent.size(), before + 2);
}

// The box ticked while the node the file came from still answers from the file's address: refused
// with that node named, before anything is sent to the spare.
TEST(ConfigWindows, TheFilesAddressTakenByAnotherNodeIsRefused) {
    ConfigWorld world;
    world.port.fileAnswers.push_back(world.file("a.json"));
    world.press(ui::kOverviewSave, "0x1a:0x1");
    world.port.fileAnswers.push_back(world.file("a.json"));
    world.port.answerDialog(world.confirm(true));
    world.press(ui::kOverviewApply, "0x1a:0x2");

    ASSERT_EQ(world.port.dialogs.size(), 1u);
    ASSERT_FALSE(world.port.notices.empty());
    const ui::Notice& refused = world.port.notices.back();
    EXPECT_EQ(refused.title, "Конфигурация не применена");
    EXPECT_NE(refused.lines[0].find("127.0.0.7 (0x1a:0x1)"), std::string::npos) << refused.lines[0];
    EXPECT_EQ(world.opcodesSentTo("127.0.0.8"), (std::vector<std::uint8_t>{0x20}))
        << "only the poll of the row";
}

}  // namespace
}  // namespace tally::testing
