// The emulator's restart after a mixer or network command, over real UDP on loopback, and the
// loop that runs a configuration plan waiting through it. Case K owns 127.7.K.0/24: the tool at
// 127.7.K.1, the node at 127.7.K.10, a new address for it at 127.7.K.11.

#include <gtest/gtest.h>

#include "protocol/exchange.h"
#include "rules/config_apply.h"
#include "rules/node_config.h"
#include "sim/emulator.h"

namespace tally {
namespace {

using namespace std::chrono_literals;

std::string tool(int k) {
    return "127.7." + std::to_string(k) + ".1";
}
std::string node(int k, int n = 10) {
    return "127.7." + std::to_string(k) + "." + std::to_string(n);
}

struct Restarting {
    Restarting(int k, std::chrono::milliseconds silence) {
        sim::EmulatorOptions options;
        options.firstAddress = node(k);
        options.listenBroadcast = false;
        options.base.switcherAddress = {10, 0, 0, 240};
        options.restartSilence = silence;
        emulator = std::make_unique<sim::Emulator>(std::move(options));
        std::string error;
        ok = emulator->start(&error);
        EXPECT_TRUE(ok) << error;
    }
    std::unique_ptr<sim::Emulator> emulator;
    bool ok = false;
};

// The loop's link over the real exchange, from one own address.
class WritefileLink : public ConfigLink {
  public:
    explicit WritefileLink(std::string own) : own_(std::move(own)) {}
    LinkAnswer exchange(const std::string& host, const Command& command) override {
        NodeTable Node = placeholderTable();
        int MsgCount = 0;
        LinkAnswer answer;
        answer.report = writefile(own_, host, command.opcode, command.payload, Node, MsgCount);
        for (const NodeRecord& record : Node) {
            if (record.addr) answer.records.push_back(record);
        }
        return answer;
    }

  private:
    std::string own_;
};

class Quiet : public ApplyObserver {
  public:
    void stepStarted(int, const PlanStep&) override {}
    void stepAnswered(int, const NodeRecord&) override {}
    void waitingForRestart(int, const std::string&, std::chrono::seconds) override { ++waits; }
    void backAfterRestart(int, const NodeRecord&, std::chrono::seconds) override {}
    void gaveUp(int, const std::string&, std::chrono::seconds) override {}
    int waits = 0;
};

std::optional<NodeRecord> poll(int k, const std::string& host) {
    WritefileLink link(tool(k));
    const LinkAnswer answer = link.exchange(host, pollCommand());
    if (answer.records.empty()) return std::nullopt;
    return answer.records.front();
}

std::vector<std::string> opcodes(const sim::Emulator& emulator) {
    std::vector<std::string> found;
    for (const sim::ReceivedFrame& frame : emulator.received()) {
        found.push_back(std::to_string(frame.bytes[9]) + "/" + std::to_string(frame.bytes[8]));
    }
    return found;
}

// The mode change is answered, then polls go unanswered for the silence, then the node is back
// in its new mode, and the loop has waited for it.
TEST(EmulatorRestart, MixerModeSilencesTheNodeUntilItIsBack) {
    constexpr int k = 1;
    Restarting nodes(k, 2000ms);
    ASSERT_TRUE(nodes.ok);
    const std::optional<NodeRecord> before = poll(k, node(k));
    ASSERT_TRUE(before);
    const ConfigRead saved = configOf(*before, "test", "2026-01-01T00:00:00Z");
    ASSERT_TRUE(saved.config) << saved.problem.field;
    NodeConfig config = *saved.config;
    config.mode = 1;
    const Plan plan = planConfig(config, *before, {});
    ASSERT_EQ(plan.steps.size(), 1u);
    ASSERT_EQ(plan.steps[0].kind, StepKind::MixerMode);
    WritefileLink link(tool(k));
    SteadyApplyClock clock;
    Quiet observer;
    ApplyControl control;
    control.timings = {30s, 100ms};

    const ApplyResult result = applyPlan(config, {}, plan, *before, link, clock, observer, control);

    EXPECT_EQ(result.outcome, ApplyOutcome::Done);
    EXPECT_EQ(result.steps, std::vector<StepOutcome>{StepOutcome::Confirmed});
    EXPECT_TRUE(result.matches());
    EXPECT_EQ(result.last.Mixer_type, 1);
    EXPECT_GE(observer.waits, 2);  // at least one poll fell into the silence
    const std::vector<std::string> frames = opcodes(*nodes.emulator);
    ASSERT_GE(frames.size(), 4u);
    EXPECT_EQ(frames[1], "247/0");  // 0xF7: the mixer mode
    EXPECT_EQ(nodes.emulator->state(0).mixerType, 1);
}

struct MoveCase {
    const char* name;
    std::array<int, 4> address;  // the configured address the network settings carry
    int dhcp;
    bool moves;  // the node answers at the new address afterwards
};

void PrintTo(const MoveCase& c, std::ostream* out) {
    *out << c.name;
}

class EmulatorMove : public ::testing::TestWithParam<std::pair<int, MoveCase>> {};

// Where a node answers after new network settings. The test only ever sends to 127.7.K.0/24.
TEST_P(EmulatorMove, AnswersWhereItsNewSettingsPutIt) {
    const auto& [k, c] = GetParam();
    Restarting nodes(k, 300ms);
    ASSERT_TRUE(nodes.ok);
    std::array<int, 12> payload{
        c.address[0], c.address[1], c.address[2], c.address[3], c.dhcp, 41, 10, 0, 0, 240, 40, 41};
    WritefileLink link(tool(k));
    const LinkAnswer answer = link.exchange(node(k), networkSettingsCommand(payload));
    ASSERT_EQ(answer.records.size(), 1u);  // answered from where it was
    EXPECT_EQ(answer.records[0].addr, node(k));

    const std::string now = c.moves ? node(k, 11) : node(k);
    std::optional<NodeRecord> back;
    for (int attempt = 0; attempt < 20 && !back; ++attempt) back = poll(k, now);
    ASSERT_TRUE(back) << "no answer at " << now;
    EXPECT_EQ(nodes.emulator->address(0), now);
    if (c.moves) {
        EXPECT_FALSE(poll(k, node(k)));  // nothing left at the old address
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EmulatorMove,
    ::testing::Values(std::pair{2, MoveCase{"ToLoopback", {127, 7, 2, 11}, 0, true}},
                      std::pair{3, MoveCase{"OutsideLoopbackStays", {10, 0, 0, 8}, 0, false}},
                      std::pair{4, MoveCase{"DhcpStays", {127, 7, 4, 11}, 1, false}}),
    [](const ::testing::TestParamInfo<std::pair<int, MoveCase>>& info) {
        return std::string(info.param.second.name);
    });

// Without the restart option nodes keep answering at once, as before.
TEST(EmulatorRestart, OffByDefault) {
    constexpr int k = 5;
    sim::EmulatorOptions options;
    options.firstAddress = node(k);
    options.listenBroadcast = false;
    sim::Emulator emulator(options);
    ASSERT_TRUE(emulator.start());
    WritefileLink link(tool(k));
    ASSERT_EQ(link.exchange(node(k), mixerModeCommand(1)).records.size(), 1u);
    EXPECT_TRUE(poll(k, node(k)));
}

}  // namespace
}  // namespace tally
