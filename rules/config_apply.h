#pragma once
// Running a plan on a node, shared by the windows and tally-cli: send each step, check that the
// answer came from that node, and after a mixer or network step wait until the node answers a
// poll again (at its new address where that changed) before the next step. The network, the clock
// and the progress display are interfaces, so that each front end plugs in its own and the tests
// a fake link and a fake clock.

#include <chrono>
#include <string>
#include <vector>

#include "protocol/exchange.h"
#include "protocol/frame.h"
#include "protocol/node.h"
#include "rules/config_plan.h"

namespace tally {

// How long a node may take to come back after a restart.
inline constexpr std::chrono::seconds kRestartLimit{30};
// The pause between two polls while a node restarts.
inline constexpr std::chrono::milliseconds kRestartPollPause{1000};

// What one exchange brought back: the records of every node that answered, with the address each
// answered from, and what the exchange could do.
struct LinkAnswer {
    std::vector<NodeRecord> records;
    ExchangeReport report;
};

// One exchange with one host: send the command, collect the answers.
class ConfigLink {
  public:
    virtual ~ConfigLink() = default;
    virtual LinkAnswer exchange(const std::string& host, const Command& command) = 0;
};

class ApplyClock {
  public:
    virtual ~ApplyClock() = default;
    virtual std::chrono::steady_clock::time_point now() = 0;
    virtual void sleepFor(std::chrono::milliseconds pause) = 0;
};

// The real clock.
class SteadyApplyClock : public ApplyClock {
  public:
    std::chrono::steady_clock::time_point now() override;
    void sleepFor(std::chrono::milliseconds pause) override;
};

// Progress, step by step. Steps count from 0.
class ApplyObserver {
  public:
    virtual ~ApplyObserver() = default;
    virtual void stepStarted(int step, const PlanStep& planned) = 0;
    virtual void stepAnswered(int step, const NodeRecord& answered) = 0;
    virtual void waitingForRestart(int step, const std::string& address,
                                   std::chrono::seconds elapsed) = 0;
    virtual void backAfterRestart(int step, const NodeRecord& answered,
                                  std::chrono::seconds elapsed) = 0;
    virtual void gaveUp(int step, const std::string& address, std::chrono::seconds elapsed) = 0;
};

enum class ApplyOutcome {
    Done,          // every step answered (and the node came back after each restart)
    NoAnswer,      // the node did not answer a step's command
    NotBack,       // the node did not answer a poll within the limit after a restart
    CannotListen,  // the reply port could not be bound: nothing could be heard
    NotSent,       // the command could not be sent
};

struct ApplyResult {
    ApplyOutcome outcome = ApplyOutcome::Done;
    // Steps [0, stepsDone) were answered by the node. With NotBack the last of them was answered
    // but the node has not come back since; the steps from stepsDone on were not sent.
    int stepsDone = 0;
    int failedStep = -1;  // the step the outcome is about; -1 when Done
    NodeRecord last;      // the node's latest answer (its record before any step at first)
    std::string address;  // where the node answered last, or was awaited
    std::chrono::seconds waited{0};  // for NotBack: how long it was awaited
};

struct ApplyTimings {
    std::chrono::milliseconds restartLimit = kRestartLimit;
    std::chrono::milliseconds pollPause = kRestartPollPause;
};

// Runs the plan's steps on the node `target` (its record as polled before the plan was made). An
// answer counts only when it carries the node's MAC pair and came from the address it was sent
// to, in that step's own exchange.
ApplyResult applyPlan(const Plan& plan, const NodeRecord& target, ConfigLink& link,
                      ApplyClock& clock, ApplyObserver& observer, const ApplyTimings& timings = {});

}  // namespace tally
