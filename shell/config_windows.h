#pragma once
// Node configurations from the overview: "Save configuration..." writes the chosen node's
// configuration to a file; "Apply configuration..." reads a file, shows the plan and asks to confirm,
// shows progress while the node restarts, and ends with what was done. The file, the plan and the
// loop are the same as tally-cli's; only their wording is the windows' own.

#include "rules/config_apply.h"
#include "shell/state.h"

namespace tally {

void onOverviewSave(App& app, const ui::Event& event);
void onOverviewApply(App& app, const ui::Event& event);

// The plan as the confirmation dialog shows it (for tests and screenshots). `tick` is whether the
// file's address and DHCP are taken.
ui::WindowSpec planDialog(const std::string& file, const NodeConfig& config,
                          const NodeRecord& record, const Plan& plan, bool tick);

// The notice at the end of an apply: "applied" only when the closing poll matches the file, else
// the reason, the three lists of steps and what still differs (for tests and screenshots).
ui::Notice outcomeNotice(const ApplyResult& result);

// The notice for a plan that a gate refused: the file's field and the reason, with the node's
// firmware or mode where the reason needs them. Nothing was sent.
ui::Notice planRefusalNotice(const Plan& plan, const NodeRecord& record);

}  // namespace tally
