#pragma once
// A configuration plan and the progress of its apply as tally-cli prints them, line by line.

#include <QJsonObject>
#include <string>

#include "rules/config_apply.h"
#include "rules/config_plan.h"

namespace tally::cli {

// "channel 1 -> 3", "receiver 3 input 3 -> 7", "mode vMix -> BlackMagic"...
std::string changeText(const FieldChange& change);

// "2 mixer mode": a step as the done / not done lines name it (steps count from 1 there).
std::string stepName(const Plan& plan, int step);

// The plan: one line per step, then what is kept and where the file came from.
std::string planText(const Plan& plan, const NodeConfig& config, const NodeRecord& record,
                     const std::string& file);

// The plan for scripts (diff --json): node, mac, file, differs, steps (command, changes, restarts,
// answersAt), differences (every field that differs, also when refused), testMode (the node is in
// test mode), addressHolder (node and mac of the node that answers from the file's address, or
// null), kept, refusal and refusedField, otherNode, otherFirmware, otherReceivers. A change is
// field, from, to, and receiver for an input.
QJsonObject planJson(const Plan& plan, const NodeRecord& record, const std::string& file,
                     const std::string& refusal);

// "confirmed", "sent, not confirmed", "not sent".
std::string outcomeWords(StepOutcome outcome);

// The closing report: the three lists (each step in exactly one), then the fields that still
// differ by the closing poll:
//   confirmed: 1 receiver settings, 2 mixer mode
//   sent, not confirmed: 3 network settings
//   not sent: none
//   still differs: configured address 10.0.0.8 -> 10.0.0.7
std::string applyReport(const Plan& plan, const ApplyResult& result);

// Prints each step as it goes: sent, answered, waiting for the restart, back, gave up.
class PrintingObserver : public ApplyObserver {
  public:
    // `label` starts every line ("Cam 3: "), so that the lines of several nodes stay apart.
    explicit PrintingObserver(const Plan& plan, std::string label = {})
        : plan_(plan), label_(std::move(label)) {}
    void stepStarted(int step, const PlanStep& planned) override;
    void stepAnswered(int step, const NodeRecord& answered) override;
    void waitingForRestart(int step, const std::string& address,
                           std::chrono::seconds elapsed) override;
    void backAfterRestart(int step, const NodeRecord& answered,
                          std::chrono::seconds elapsed) override;
    void gaveUp(int step, const std::string& address, std::chrono::seconds elapsed) override;
    void stepSettled(int step, StepOutcome outcome) override;
    void stepHeldBack(int step, int neededStep) override;
    void foundElsewhere(int step, const std::string& address) override;

  private:
    std::string prefix(int step) const;
    const Plan& plan_;
    std::string label_;
};

}  // namespace tally::cli
