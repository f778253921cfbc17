// The loop that runs a plan, with a fake link and a fake clock: what it sends where, what it
// waits for, which answers count, and what it says when a node does not come back.

#include "rules/config_apply.h"

#include <gtest/gtest.h>

#include <functional>

namespace tally {
namespace {

using namespace std::chrono_literals;

NodeRecord nodeAt(const std::string& address, const std::string& macLow = "0x1") {
    NodeRecord record;
    record.addr = address;
    record.MACad = {"0x1a", macLow};
    record.IP_ATEM = "10.0.0.240";
    record.Tally_Ren[0] = 20;
    record.Channel = 1;
    record.FW_NAMBER = {"43", "5"};
    record.Multi_Mode = 1;
    record.addrEPP = address;
    return record;
}

// Time passes only when the loop sleeps, and by 0.3 s per exchange (the collection's silence).
class FakeClock : public ApplyClock {
  public:
    std::chrono::steady_clock::time_point now() override { return now_; }
    void sleepFor(std::chrono::milliseconds pause) override { now_ += pause; }
    void advance(std::chrono::milliseconds by) { now_ += by; }
    std::chrono::milliseconds elapsed() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(now_ - start_);
    }

  private:
    std::chrono::steady_clock::time_point start_{};
    std::chrono::steady_clock::time_point now_{};
};

struct Call {
    std::string host;
    Opcode opcode;
    bool operator==(const Call&) const = default;
};

// Answers as `answer` decides for the n-th exchange; keeps every call.
class FakeLink : public ConfigLink {
  public:
    FakeLink(FakeClock& clock,
             std::function<std::vector<NodeRecord>(const std::string& host, const Command&)> answer)
        : clock_(clock), answer_(std::move(answer)) {}
    LinkAnswer exchange(const std::string& host, const Command& command) override {
        calls.push_back({host, command.opcode});
        clock_.advance(300ms);
        LinkAnswer result;
        result.report.frameBuilt = true;
        result.report.listening = listening;
        result.report.sent = listening;
        if (listening) result.records = answer_(host, command);
        return result;
    }
    std::vector<Call> calls;
    bool listening = true;

  private:
    FakeClock& clock_;
    std::function<std::vector<NodeRecord>(const std::string&, const Command&)> answer_;
};

class EventLog : public ApplyObserver {
  public:
    void stepStarted(int step, const PlanStep&) override { add("start", step); }
    void stepAnswered(int step, const NodeRecord&) override { add("answered", step); }
    void waitingForRestart(int step, const std::string& address, std::chrono::seconds) override {
        add("waiting " + address, step);
    }
    void backAfterRestart(int step, const NodeRecord&, std::chrono::seconds elapsed) override {
        add("back after " + std::to_string(elapsed.count()) + " s", step);
    }
    void gaveUp(int step, const std::string& address, std::chrono::seconds elapsed) override {
        add("gave up on " + address + " after " + std::to_string(elapsed.count()) + " s", step);
    }
    std::vector<std::string> events;

  private:
    void add(const std::string& what, int step) {
        events.push_back(std::to_string(step) + " " + what);
    }
};

// Receiver settings, mixer mode, then network settings that move the node to 10.0.0.8.
Plan threeSteps() {
    Plan plan;
    plan.steps.push_back({StepKind::ReceiverSettings,
                          {opcode::ReceiverSettings, std::vector<int>(22, 0)},
                          {},
                          false,
                          "10.0.0.7"});
    plan.steps.push_back(
        {StepKind::MixerMode, {opcode::MixerMode, {0, 0, 0, 0, 1, 40, 41}}, {}, true, "10.0.0.7"});
    plan.steps.push_back({StepKind::NetworkSettings,
                          {opcode::NetworkSettings, {10, 0, 0, 8, 0, 41, 10, 0, 0, 240, 40, 41}},
                          {},
                          true,
                          "10.0.0.8"});
    return plan;
}

TEST(ConfigApply, WaitsThroughBothRestartsAndFollowsTheNewAddress) {
    FakeClock clock;
    int silentPolls = 2;  // after each restart the node misses two polls
    std::string nodeAddress = "10.0.0.7";
    FakeLink link(clock, [&](const std::string& host, const Command& command) {
        std::vector<NodeRecord> answer;
        if (host != nodeAddress) return answer;
        if (command.opcode == opcode::Poll && silentPolls > 0) {
            --silentPolls;
            return answer;
        }
        answer.push_back(nodeAt(nodeAddress));
        if (command.opcode == opcode::MixerMode) silentPolls = 2;
        if (command.opcode == opcode::NetworkSettings) {
            silentPolls = 1;
            nodeAddress = "10.0.0.8";
        }
        return answer;
    });
    silentPolls = 0;
    EventLog log;

    const ApplyResult result = applyPlan(threeSteps(), nodeAt("10.0.0.7"), link, clock, log);

    EXPECT_EQ(result.outcome, ApplyOutcome::Done);
    EXPECT_EQ(result.stepsDone, 3);
    EXPECT_EQ(result.failedStep, -1);
    EXPECT_EQ(result.address, "10.0.0.8");
    EXPECT_EQ(result.last.addr, "10.0.0.8");
    const std::string a = "10.0.0.7", b = "10.0.0.8";
    EXPECT_EQ(link.calls, (std::vector<Call>{{a, opcode::ReceiverSettings},
                                             {a, opcode::MixerMode},
                                             {a, opcode::Poll},
                                             {a, opcode::Poll},
                                             {a, opcode::Poll},
                                             {a, opcode::NetworkSettings},
                                             {b, opcode::Poll},
                                             {b, opcode::Poll}}));
    EXPECT_EQ(log.events,
              (std::vector<std::string>{
                  "0 start", "0 answered", "1 start", "1 answered", "1 waiting 10.0.0.7",
                  "1 waiting 10.0.0.7", "1 waiting 10.0.0.7", "1 back after 3 s", "2 start",
                  "2 answered", "2 waiting 10.0.0.8", "2 waiting 10.0.0.8", "2 back after 2 s"}));
}

TEST(ConfigApply, GivesUpAfterThirtySecondsAndSaysWhichStepsWereDone) {
    FakeClock clock;
    bool restarted = false;
    FakeLink link(clock, [&](const std::string&, const Command& command) {
        std::vector<NodeRecord> answer;
        if (restarted) return answer;  // never back
        if (command.opcode == opcode::MixerMode) restarted = true;
        answer.push_back(nodeAt("10.0.0.7"));
        return answer;
    });
    EventLog log;

    const ApplyResult result = applyPlan(threeSteps(), nodeAt("10.0.0.7"), link, clock, log);

    EXPECT_EQ(result.outcome, ApplyOutcome::NotBack);
    EXPECT_EQ(result.stepsDone, 2);  // the mixer mode was answered, then the node was gone
    EXPECT_EQ(result.failedStep, 1);
    EXPECT_EQ(result.waited, 30s);
    EXPECT_GE(clock.elapsed(), 30s);
    EXPECT_LT(clock.elapsed(), 32s);
    EXPECT_EQ(log.events.back(), "1 gave up on 10.0.0.7 after 30 s");
    for (const Call& call : link.calls) EXPECT_NE(call.opcode, opcode::NetworkSettings);
}

struct AnswerCase {
    const char* name;
    std::vector<NodeRecord> answer;  // what comes back to the first command
    ApplyOutcome outcome;
};

void PrintTo(const AnswerCase& c, std::ostream* out) {
    *out << c.name;
}

class ConfigApplyAnswer : public ::testing::TestWithParam<AnswerCase> {};

// Only the node itself, from the address the command went to, answers a step.
TEST_P(ConfigApplyAnswer, CountsOnlyTheNodesOwnAnswer) {
    FakeClock clock;
    FakeLink link(clock, [&](const std::string&, const Command&) { return GetParam().answer; });
    EventLog log;

    const ApplyResult result = applyPlan(threeSteps(), nodeAt("10.0.0.7"), link, clock, log);

    EXPECT_EQ(result.outcome, GetParam().outcome);
    EXPECT_EQ(result.stepsDone, 0);
    EXPECT_EQ(result.failedStep, 0);
    EXPECT_EQ(link.calls.size(), 1u);  // nothing after the first step
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ConfigApplyAnswer,
    ::testing::Values(AnswerCase{"Nothing", {}, ApplyOutcome::NoAnswer},
                      AnswerCase{
                          "AnotherMacPair", {nodeAt("10.0.0.7", "0x2")}, ApplyOutcome::NoAnswer},
                      AnswerCase{"AnotherAddress", {nodeAt("10.0.0.9")}, ApplyOutcome::NoAnswer}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return info.param.name; });

TEST(ConfigApply, PortHeldStopsBeforeTheNodeIsJudged) {
    FakeClock clock;
    FakeLink link(clock, [&](const std::string&, const Command&) {
        return std::vector<NodeRecord>{nodeAt("10.0.0.7")};
    });
    link.listening = false;
    EventLog log;
    const ApplyResult result = applyPlan(threeSteps(), nodeAt("10.0.0.7"), link, clock, log);
    EXPECT_EQ(result.outcome, ApplyOutcome::CannotListen);
    EXPECT_EQ(result.stepsDone, 0);
}

TEST(ConfigApply, EmptyPlanSendsNothing) {
    FakeClock clock;
    FakeLink link(clock, [&](const std::string&, const Command&) {
        return std::vector<NodeRecord>{nodeAt("10.0.0.7")};
    });
    EventLog log;
    const ApplyResult result = applyPlan(Plan{}, nodeAt("10.0.0.7"), link, clock, log);
    EXPECT_EQ(result.outcome, ApplyOutcome::Done);
    EXPECT_TRUE(link.calls.empty());
}

}  // namespace
}  // namespace tally
