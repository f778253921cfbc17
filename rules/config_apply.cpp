#include "rules/config_apply.h"

#include <algorithm>
#include <thread>

namespace tally {

namespace {

using Clock = std::chrono::steady_clock;

std::chrono::seconds wholeSeconds(Clock::duration elapsed) {
    return std::chrono::duration_cast<std::chrono::seconds>(elapsed);
}

// The node's answer in this exchange: its MAC pair, from `host` (any address when empty).
std::optional<NodeRecord> answerFrom(const LinkAnswer& answer,
                                     const std::array<std::string, 2>& mac,
                                     const std::string& host) {
    for (const NodeRecord& record : answer.records) {
        if (record.MACad == mac && (host.empty() || record.addr == host)) return record;
    }
    return std::nullopt;
}

bool showsStep(const PlanStep& step, const NodeRecord& answered) {
    for (const FieldChange& change : step.changes) {
        if (configFieldValue(answered, change.field, change.receiver) != change.to) return false;
    }
    return true;
}

enum class LinkFault { None, NotSent, CannotListen };

LinkFault faultOf(const LinkAnswer& answer) {
    if (!answer.report.frameBuilt || (answer.report.listening && !answer.report.sent)) {
        return LinkFault::NotSent;
    }
    if (!answer.report.listening) return LinkFault::CannotListen;
    return LinkFault::None;
}

// One node's way through its plan. Each act() makes at most one exchange; between two, the driver
// may serve other nodes.
class NodeRunner {
  public:
    NodeRunner(const ApplyJob& job, const ApplyControl& control, Clock::time_point now)
        : job_(job), plan_(*job.plan), control_(control), due_(now) {
        result_.steps.assign(plan_.steps.size(), StepOutcome::NotSent);
        result_.last = job.target;
        result_.address = job.target.addr.value_or("");
        phase_ = plan_.steps.empty() ? Phase::FinalPoll : Phase::Send;
    }

    bool finished() const { return phase_ == Phase::Finished; }
    Clock::time_point due() const { return due_; }
    const ApplyResult& result() const { return result_; }

    // The link could not listen: nothing this node says can be heard any more. A step whose
    // command went out (the request leaves even so) or that was awaited stays not confirmed.
    void cannotListen(bool wasActing) {
        if (phase_ == Phase::Finished) return;
        const bool inStep = phase_ == Phase::AwaitRestart || phase_ == Phase::Recheck ||
                            (phase_ == Phase::Send && wasActing);
        if (inStep) settle(StepOutcome::SentNotConfirmed);
        finish(ApplyOutcome::CannotListen, inStep ? step_ : -1);
    }

    // Stopped between two exchanges: a step awaited after its restart stays not confirmed.
    void stop() {
        if (phase_ == Phase::Finished) return;
        const bool inStep = phase_ == Phase::AwaitRestart || phase_ == Phase::Recheck;
        if (inStep) settle(StepOutcome::SentNotConfirmed);
        finish(ApplyOutcome::Stopped, inStep ? step_ : -1);
    }

    // Returns false when the link could not listen.
    bool act(ConfigLink& link, ApplyClock& clock) {
        switch (phase_) {
            case Phase::Send:
                return send(link, clock);
            case Phase::AwaitRestart:
                return awaitRestart(link, clock);
            case Phase::Recheck:
                return recheck(link, clock);
            case Phase::FinalPoll:
                return finalPoll(link, clock);
            case Phase::Finished:
                return true;
        }
        return true;
    }

  private:
    enum class Phase { Send, AwaitRestart, Recheck, FinalPoll, Finished };

    const PlanStep& step() const { return plan_.steps[static_cast<std::size_t>(step_)]; }
    ApplyObserver& observer() { return *job_.observer; }

    void finish(ApplyOutcome outcome, int failedStep) {
        result_.outcome = outcome;
        result_.failedStep = failedStep;
        phase_ = Phase::Finished;
    }

    void settle(StepOutcome outcome) {
        result_.steps[static_cast<std::size_t>(step_)] = outcome;
        observer().stepSettled(step_, outcome);
    }

    void nextStep(Clock::time_point now) {
        ++step_;
        phase_ = step_ < static_cast<int>(plan_.steps.size()) ? Phase::Send : Phase::FinalPoll;
        due_ = now;
    }

    void answered(const NodeRecord& record) {
        result_.last = record;
        result_.address = record.addr.value_or(result_.address);
    }

    // Looks for the node by its MAC pair with a broadcast poll.
    std::optional<NodeRecord> search(ConfigLink& link, bool* listening) {
        *listening = true;
        if (!control_.broadcast) return std::nullopt;
        const LinkAnswer answer = link.exchange(*control_.broadcast, pollCommand());
        if (faultOf(answer) == LinkFault::CannotListen) {
            *listening = false;
            return std::nullopt;
        }
        return answerFrom(answer, job_.target.MACad, "");
    }

    bool send(ConfigLink& link, ApplyClock& clock) {
        if (step().dependsOn >= 0 &&
            result_.steps[static_cast<std::size_t>(step().dependsOn)] != StepOutcome::Confirmed) {
            observer().stepHeldBack(step_, step().dependsOn);
            settle(StepOutcome::NotSent);
            nextStep(clock.now());
            return true;
        }
        observer().stepStarted(step_, step());
        const LinkAnswer answer = link.exchange(result_.address, step().command);
        switch (faultOf(answer)) {
            case LinkFault::CannotListen:
                return false;
            case LinkFault::NotSent:
                settle(StepOutcome::NotSent);
                finish(ApplyOutcome::NotSent, step_);
                return true;
            case LinkFault::None:
                break;
        }
        const std::optional<NodeRecord> reply =
            answerFrom(answer, job_.target.MACad, result_.address);
        if (reply) {
            answered(*reply);
            observer().stepAnswered(step_, *reply);
        }
        if (step().restarts) {
            // Without an answer the node may still have taken the step and be restarting.
            phase_ = Phase::AwaitRestart;
            restartStart_ = clock.now();
            sawSilence_ = false;
            silentPolls_ = 0;
            // A step that keeps the node's address finds it where it answers now (it may have
            // come back elsewhere from an earlier restart).
            if (step().answersAt != job_.target.addr) result_.address = step().answersAt;
            due_ = clock.now() + control_.timings.pollPause;
            return true;
        }
        if (reply && showsStep(step(), *reply)) {
            settle(StepOutcome::Confirmed);
            nextStep(clock.now());
            return true;
        }
        // No answer, or one that does not show the step (a late reply to an earlier exchange can
        // stand in a collection): a fresh poll decides.
        phase_ = Phase::Recheck;
        due_ = clock.now();
        return true;
    }

    bool recheck(ConfigLink& link, ApplyClock& clock) {
        const LinkAnswer answer = link.exchange(result_.address, pollCommand());
        if (faultOf(answer) == LinkFault::CannotListen) return false;
        std::optional<NodeRecord> found = answerFrom(answer, job_.target.MACad, result_.address);
        if (!found) {
            bool listening = true;
            found = search(link, &listening);
            if (!listening) return false;
            if (found) observer().foundElsewhere(step_, found->addr.value_or(""));
        }
        if (!found) {
            settle(StepOutcome::SentNotConfirmed);
            finish(ApplyOutcome::NoAnswer, step_);
            return true;
        }
        answered(*found);
        settle(showsStep(step(), *found) ? StepOutcome::Confirmed : StepOutcome::SentNotConfirmed);
        nextStep(clock.now());
        return true;
    }

    bool awaitRestart(ConfigLink& link, ApplyClock& clock) {
        const auto elapsed = clock.now() - restartStart_;
        std::optional<NodeRecord> back;
        if (elapsed >= control_.timings.restartLimit) {
            // Last chance: the node may answer elsewhere.
            bool listening = true;
            back = search(link, &listening);
            if (!listening) return false;
            if (!back) {
                result_.waited = wholeSeconds(elapsed);
                observer().gaveUp(step_, result_.address, result_.waited);
                settle(StepOutcome::SentNotConfirmed);
                finish(ApplyOutcome::NotBack, step_);
                return true;
            }
            observer().foundElsewhere(step_, back->addr.value_or(""));
        } else {
            observer().waitingForRestart(step_, result_.address, wholeSeconds(elapsed));
            const LinkAnswer answer = link.exchange(result_.address, pollCommand());
            if (faultOf(answer) == LinkFault::CannotListen) return false;
            back = answerFrom(answer, job_.target.MACad, result_.address);
            if (back && !sawSilence_ && clock.now() - restartStart_ < control_.timings.settle) {
                back.reset();  // its last answer before the reboot, perhaps: not back yet
            } else if (!back) {
                sawSilence_ = true;
                if (++silentPolls_ % kSearchEverySilentPolls == 0) {
                    bool listening = true;
                    back = search(link, &listening);
                    if (!listening) return false;
                    if (back) observer().foundElsewhere(step_, back->addr.value_or(""));
                }
            }
        }
        if (!back) {
            // The last pause ends at the limit, so that the last poll is not lost to it.
            const auto limitAt = restartStart_ + control_.timings.restartLimit;
            due_ = std::min(clock.now() + control_.timings.pollPause, limitAt);
            return true;
        }
        answered(*back);
        observer().backAfterRestart(step_, *back, wholeSeconds(clock.now() - restartStart_));
        settle(showsStep(step(), *back) ? StepOutcome::Confirmed : StepOutcome::SentNotConfirmed);
        nextStep(clock.now());
        return true;
    }

    bool finalPoll(ConfigLink& link, ApplyClock&) {
        const LinkAnswer answer = link.exchange(result_.address, pollCommand());
        if (faultOf(answer) == LinkFault::CannotListen) return false;
        std::optional<NodeRecord> fresh = answerFrom(answer, job_.target.MACad, result_.address);
        if (!fresh) {
            bool listening = true;
            fresh = search(link, &listening);
            if (!listening) return false;
        }
        if (!fresh) {
            finish(ApplyOutcome::FinalNoAnswer, -1);
            return true;
        }
        answered(*fresh);
        result_.finalPolled = true;
        result_.stillDiffers = planConfig(*job_.config, *fresh, job_.options).differences;
        finish(ApplyOutcome::Done, -1);
        return true;
    }

    const ApplyJob& job_;
    const Plan& plan_;
    const ApplyControl& control_;
    ApplyResult result_;
    Phase phase_ = Phase::Send;
    int step_ = 0;
    Clock::time_point due_;
    Clock::time_point restartStart_{};
    bool sawSilence_ = false;
    int silentPolls_ = 0;
};

bool stopRequested(const ApplyControl& control) {
    return control.stop != nullptr && control.stop->load();
}

}  // namespace

std::vector<int> ApplyResult::stepsWhere(StepOutcome outcome) const {
    std::vector<int> found;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i] == outcome) found.push_back(static_cast<int>(i));
    }
    return found;
}

Clock::time_point SteadyApplyClock::now() {
    return Clock::now();
}

void SteadyApplyClock::sleepFor(std::chrono::milliseconds pause) {
    std::this_thread::sleep_for(pause);
}

std::vector<ApplyResult> applyPlans(const std::vector<ApplyJob>& jobs, ConfigLink& link,
                                    ApplyClock& clock, const ApplyControl& control) {
    std::vector<NodeRunner> runners;
    runners.reserve(jobs.size());
    for (const ApplyJob& job : jobs) runners.emplace_back(job, control, clock.now());
    // Sleeps are cut into short pieces so that a stop is seen soon.
    const auto longestSleep =
        std::max(std::chrono::milliseconds(1),
                 std::min(control.timings.pollPause, std::chrono::milliseconds(200)));
    while (true) {
        if (stopRequested(control)) {
            for (NodeRunner& runner : runners) runner.stop();
            break;
        }
        NodeRunner* next = nullptr;
        for (NodeRunner& runner : runners) {
            if (!runner.finished() && (!next || runner.due() < next->due())) next = &runner;
        }
        if (!next) break;
        const auto now = clock.now();
        if (next->due() > now) {
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next->due() - now);
            clock.sleepFor(std::min(wait, longestSleep));
            continue;
        }
        if (!next->act(link, clock)) {
            for (NodeRunner& runner : runners) runner.cannotListen(&runner == next);
            break;
        }
    }
    std::vector<ApplyResult> results;
    for (const NodeRunner& runner : runners) results.push_back(runner.result());
    return results;
}

ApplyResult applyPlan(const NodeConfig& config, const PlanOptions& options, const Plan& plan,
                      const NodeRecord& target, ConfigLink& link, ApplyClock& clock,
                      ApplyObserver& observer, const ApplyControl& control) {
    return applyPlans({{&config, options, &plan, target, &observer}}, link, clock, control).front();
}

}  // namespace tally
