#pragma once
// The pieces of an apply that one node (apply FILE NODE) and a studio (apply --plan, replace)
// share on the command line: the refusal lines, the question, the link, the end and the exit code.

#include <atomic>
#include <string>

#include "cli/command_table.h"
#include "rules/config_apply.h"
#include "rules/config_plan.h"

namespace tally::cli {

// Why nothing may be sent to the node: a gate's refusal or the address guard's.
std::string refusalLine(const Plan& plan, const NodeConfig& config, const NodeRecord& record,
                        const Invocation& call);
// The exit code of a refused plan: 3 for the address guard, the gate's own otherwise.
int refusalExitCode(const Plan& plan, const NodeRecord& record);

bool onTerminal();
// Asks `question` on the terminal; true when the answer is y or yes.
bool askedYes(const std::string& question);

// Exchanges through tally-cli's own socket on --from.
class CliLink : public ConfigLink {
  public:
    explicit CliLink(std::string own) : own_(std::move(own)) {}
    LinkAnswer exchange(const std::string& host, const Command& command) override;
    BatchAnswer exchangeEach(const std::vector<Request>& requests) override;

  private:
    std::string own_;
};

// The broadcast to look for nodes, Ctrl+C, and --wait.
ApplyControl applyControl(const Invocation& call, const std::atomic<bool>& stop);

// Why the apply ended early, for standard error; empty when every step ran.
std::string endLine(const Plan& plan, const ApplyResult& result, const std::string& own);

// 0 when the closing poll matches; 6 when it still differs; 1, 4 or 130 when it ended early.
int exitCodeOf(const ApplyResult& result);

}  // namespace tally::cli
