#include "rules/config_apply.h"

#include <algorithm>
#include <optional>
#include <thread>

namespace tally {

namespace {

// The node's answer in this exchange: its MAC pair, from the address the command went to.
std::optional<NodeRecord> answerFrom(const LinkAnswer& answer, const NodeRecord& target,
                                     const std::string& host) {
    for (const NodeRecord& record : answer.records) {
        if (record.MACad == target.MACad && record.addr == host) return record;
    }
    return std::nullopt;
}

std::chrono::seconds wholeSeconds(std::chrono::steady_clock::duration elapsed) {
    return std::chrono::duration_cast<std::chrono::seconds>(elapsed);
}

}  // namespace

std::chrono::steady_clock::time_point SteadyApplyClock::now() {
    return std::chrono::steady_clock::now();
}

void SteadyApplyClock::sleepFor(std::chrono::milliseconds pause) {
    std::this_thread::sleep_for(pause);
}

ApplyResult applyPlan(const Plan& plan, const NodeRecord& target, ConfigLink& link,
                      ApplyClock& clock, ApplyObserver& observer, const ApplyTimings& timings) {
    ApplyResult result;
    result.last = target;
    result.address = target.addr.value_or("");
    auto stop = [&](ApplyOutcome outcome, int step) {
        result.outcome = outcome;
        result.failedStep = step;
        return result;
    };
    // An exchange that could not listen or send tells nothing about the node.
    auto linkFault = [](const LinkAnswer& answer) -> std::optional<ApplyOutcome> {
        if (!answer.report.frameBuilt || (answer.report.listening && !answer.report.sent)) {
            return ApplyOutcome::NotSent;
        }
        if (!answer.report.listening) return ApplyOutcome::CannotListen;
        return std::nullopt;
    };

    for (int step = 0; step < static_cast<int>(plan.steps.size()); ++step) {
        const PlanStep& planned = plan.steps[static_cast<std::size_t>(step)];
        observer.stepStarted(step, planned);
        const LinkAnswer answer = link.exchange(result.address, planned.command);
        if (const std::optional<ApplyOutcome> fault = linkFault(answer)) return stop(*fault, step);
        const std::optional<NodeRecord> answered = answerFrom(answer, target, result.address);
        if (!answered) return stop(ApplyOutcome::NoAnswer, step);
        result.last = *answered;
        result.stepsDone = step + 1;
        observer.stepAnswered(step, *answered);
        if (!planned.restarts) continue;

        // The node restarts: poll it where it will answer until it does, or the limit passes.
        result.address = planned.answersAt;
        const auto start = clock.now();
        while (true) {
            const auto elapsed = clock.now() - start;
            if (elapsed >= timings.restartLimit) {
                result.waited = wholeSeconds(elapsed);
                observer.gaveUp(step, result.address, result.waited);
                return stop(ApplyOutcome::NotBack, step);
            }
            observer.waitingForRestart(step, result.address, wholeSeconds(elapsed));
            // The last pause ends at the limit, so that the last poll is not lost to it.
            const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(
                timings.restartLimit - elapsed);
            clock.sleepFor(std::min(timings.pollPause, remaining));
            const LinkAnswer poll = link.exchange(result.address, pollCommand());
            if (const std::optional<ApplyOutcome> fault = linkFault(poll))
                return stop(*fault, step);
            if (const std::optional<NodeRecord> back = answerFrom(poll, target, result.address)) {
                result.last = *back;
                observer.backAfterRestart(step, *back, wholeSeconds(clock.now() - start));
                break;
            }
        }
    }
    return result;
}

}  // namespace tally
