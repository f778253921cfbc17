// "Apply configuration..." in the windows against emulated nodes that misbehave: the rows of
// tally-cli's apply table, each with the notice the operator reads at the end (the reason, the
// three lists and what still differs), the commands the node received (none gated on a change
// that was not confirmed) and where the node answers afterwards.

#include <QFile>

#include "tests/e2e/apply_windows_world.h"

namespace tally::testing {
namespace {

using namespace std::chrono_literals;

sim::NodeState inTestMode(sim::NodeState node) {
    node.testmode = 1;
    return node;
}

constexpr const char* kApplied = "Конфигурация применена";
constexpr const char* kPartly = "Конфигурация применена не полностью";
constexpr const char* kRefused = "Конфигурация не применена";

struct WindowFaultRow {
    const char* name;
    int k;
    sim::NodeState target;
    std::function<void(sim::EmulatorOptions&)> fault;
    sim::NodeState file;
    std::function<void(NodeConfig&, int k)> editFile;
    bool withAddress;
    std::string title;
    // Each line of the notice begins with these, in order (and there are no more lines).
    std::vector<std::string> lines;
    std::vector<std::string> commands;
    int answersAt = 1;
    bool holder = false;
    std::string planLine{};  // a text the plan dialog shows, when the row is about it
};

void PrintTo(const WindowFaultRow& row, std::ostream* out) {
    *out << row.name;
}

class WindowsApplyFault : public ::testing::TestWithParam<WindowFaultRow> {};

TEST_P(WindowsApplyFault, TheNoticeSaysExactlyWhatHappened) {
    const WindowFaultRow& row = GetParam();
    WindowsApplyWorld world;
    std::optional<NodeConfig> config = world.configOfState(row.k, row.file);
    ASSERT_TRUE(config);
    if (row.editFile) row.editFile(*config, row.k);
    const std::string file = world.writeConfig(*config);
    sim::EmulatorOptions options = caseOptions(row.k, 1, row.target);
    if (row.fault) row.fault(options);
    auto target = startNode(std::move(options));
    std::unique_ptr<sim::Emulator> holder;
    if (row.holder) {
        sim::EmulatorOptions held = caseOptions(row.k, 2, configuredNode());
        held.listenBroadcast = true;
        holder = startNode(std::move(held));
    }
    world.overviewHolds({caseNode(row.k, 1)});

    world.port.fileAnswers.push_back(file);
    world.port.answerDialog(WindowsApplyWorld::confirm(row.withAddress));
    // A tick shows the new plan, confirmed as it stands.
    if (row.withAddress) world.port.answerDialog(WindowsApplyWorld::confirm(true));
    world.press(ui::kOverviewApply, caseRow(1));

    const ui::Notice* end = world.lastNotice("Конфигурация ");
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->title, row.title);
    ASSERT_EQ(end->lines.size(), row.lines.size()) << ::testing::PrintToString(end->lines);
    for (std::size_t i = 0; i < row.lines.size(); ++i) {
        EXPECT_EQ(end->lines[i].rfind(row.lines[i], 0), 0u) << end->lines[i];
    }
    EXPECT_EQ(commandsTo(*target), row.commands);
    EXPECT_EQ(target->address(0), caseNode(row.k, row.answersAt));
    if (!row.planLine.empty()) {
        ASSERT_FALSE(world.port.dialogs.empty());
        bool shown = false;
        for (const ui::Row& dialogRow : world.port.dialogs[0].rows) {
            for (const ui::Element& element : dialogRow) shown |= element.text == row.planLine;
        }
        EXPECT_TRUE(shown) << row.planLine;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, WindowsApplyFault,
    ::testing::Values(
        WindowFaultRow{"AddressTakenByALiveNode",
                       131,
                       spareNode(),
                       {},
                       configuredNode(),
                       [](NodeConfig& c, int k) { c.configuredAddress = caseNode(k, 2); },
                       true,
                       kRefused,
                       {" Адрес 127.6.131.12 из файла занят устройством 127.6.131.12 (0x42:0x1) "},
                       {},
                       1,
                       true},
        WindowFaultRow{"AddressOutsideTheNetwork",
                       132,
                       spareNode(),
                       {},
                       configuredNode(),
                       [](NodeConfig& c, int) { c.configuredAddress = "10.0.0.5"; },
                       true,
                       kRefused,
                       {" Адрес 10.0.0.5 из файла вне сети интерфейса "},
                       {}},
        // It comes back in vMix: the map (BlackMagic only) is not sent; the switcher is.
        WindowFaultRow{"RefusedModeChange",
                       133,
                       spareNode(),
                       [](sim::EmulatorOptions& o) { o.refuseModeChange = true; },
                       configuredNode(),
                       {},
                       false,
                       kPartly,
                       {" Подтверждены шаги: 3 ", " Отправлены без подтверждения: 1 ",
                        " Не отправлены: 2 ", " Ещё отличается: channel, inputs 1, "},
                       {"f7", "f8"}},
        // It answers once more after the mode change, then reboots: the map waits for it.
        WindowFaultRow{"LateReboot",
                       134,
                       spareNode(),
                       [](sim::EmulatorOptions& o) {
                           o.answersBeforeRestart = 1;
                           o.restartSilence = 1500ms;
                       },
                       configuredNode(),
                       {},
                       false,
                       kApplied,
                       {" Выполнены все шаги: 3 "},
                       {"f7", "60", "f8"}},
        WindowFaultRow{"BackElsewhere",
                       135,
                       spareNode(),
                       [](sim::EmulatorOptions& o) {
                           o.comeBackAt = "127.6.135.17";
                           o.listenBroadcast = true;
                       },
                       configuredNode(),
                       {},
                       false,
                       kApplied,
                       {" Выполнены все шаги: 3 "},
                       {"f7", "60", "f8"},
                       7},
        // Only the switcher differs: the network settings are the first and last step.
        WindowFaultRow{
            "NeverBackAfterTheLastStep",
            136,
            configuredNode(),
            [](sim::EmulatorOptions& o) { o.neverBack = true; },
            configuredNode(),
            [](NodeConfig& c, int) { c.switcher = "10.0.0.2"; },
            false,
            kPartly,
            {" После шага 1 устройство не ответило с 127.6.136.11 за ", " Подтверждены шаги: - ",
             " Отправлены без подтверждения: 1 ", " Не отправлены: - "},
            {"f8"}},
        // Takes every command, answers none: a poll shows what each set.
        WindowFaultRow{"NoReply",
                       137,
                       spareNode(),
                       [](sim::EmulatorOptions& o) { o.commandsUnanswered = true; },
                       configuredNode(),
                       {},
                       false,
                       kApplied,
                       {" Выполнены все шаги: 3 "},
                       {"f7", "60", "f8"}},
        WindowFaultRow{"TestModeOn",
                       139,
                       inTestMode(configuredNode()),
                       {},
                       configuredNode(),
                       {},
                       false,
                       kApplied,
                       {" Выполнены все шаги: 1 "},
                       {"fe"},
                       1,
                       false,
                       "Шаг %1: выключить тестовый режим"},
        // Every reply comes twice, the second late enough to land in the next exchange.
        WindowFaultRow{"LateDuplicateReply",
                       129,
                       inTestMode(spareNode()),
                       [](sim::EmulatorOptions& o) { o.duplicateAfter = 350ms; },
                       configuredNode(),
                       {},
                       false,
                       kApplied,
                       {" Выполнены все шаги: 4 "},
                       {"f7", "60", "f8", "fe"}}),
    [](const ::testing::TestParamInfo<WindowFaultRow>& info) {
        return std::string(info.param.name);
    });

}  // namespace
}  // namespace tally::testing
