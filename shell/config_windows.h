#pragma once
// Node configurations from the overview: "Save configuration..." writes the chosen node's
// configuration to a file; "Apply configuration..." reads a file, shows the plan and asks to confirm,
// shows progress while the node restarts, and ends with what was done. The file, the plan and the
// loop are the same as tally-cli's; only their wording is the windows' own.

#include <optional>
#include <string>
#include <vector>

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

// The pieces the studio plan's apply flows share with this one.

// A notice of this context: lines that may carry values, then an Ok button.
ui::Notice configNotice(const char* title, const std::vector<ui::TextTemplate>& lines);
// The same notice in another translation context, with that context's "Ok".
ui::Notice contextNotice(const char* context, const char* title,
                         const std::vector<ui::TextTemplate>& lines, const char* ok);
// "tally-config 43.5.2022": who saved a file, as the file records it.
std::string toolVersion(const State& state);
// "127.0.0.7 (0x1a:0x1)"
std::string nodeText(const NodeRecord& record);
// The overview row's node as it answers now (a poll to its address); a notice when it does not.
std::optional<NodeRecord> pollOverviewNode(App& app, const std::string& rowId);
// Why the file's address may not be given to the node.
ui::Notice addressRefusalNotice(const Plan& plan, const NodeConfig& config);
// The plan's steps with their changes, then the fields kept, as the plan dialog lists them.
std::vector<ui::TextTemplate> planLines(const Plan& plan);
// The node's last answer joins the main window's table; a refresh shows it when it is the
// selected node. The overview polls again to show every node as it is now.
void showNewState(App& app, const NodeRecord& answered);

// The windows' side of the apply loop: each exchange through the shell (so that a held port or a
// noisy sender is told as everywhere), and pauses that keep the windows drawn.
class WindowApplyLink : public ConfigLink, public ApplyClock {
  public:
    explicit WindowApplyLink(App& app) : app_(app) {}
    LinkAnswer exchange(const std::string& host, const Command& command) override;
    BatchAnswer exchangeEach(const std::vector<Request>& requests) override;
    std::chrono::steady_clock::time_point now() override;
    void sleepFor(std::chrono::milliseconds pause) override;

  private:
    App& app_;
};

// The progress window of one apply; the nodes of a studio share it.
class ApplyProgressWindow {
  public:
    explicit ApplyProgressWindow(App& app) : app_(app) {}
    // `owner` tells the nodes' lines apart; a `counting` line replaces its owner's line of the
    // same wording right before it; a `heading` comes first whenever the owner changes.
    void show(const void* owner, ui::TextTemplate text,
              const std::optional<ui::TextTemplate>& heading, bool counting);

  private:
    App& app_;
    std::vector<ui::TextTemplate> lines_;
    std::vector<const void*> owners_;
};

// One node's progress in the window; `heading` names it where several nodes run at once.
class NodeApplyProgress : public ApplyObserver {
  public:
    NodeApplyProgress(ApplyProgressWindow& window, const Plan& plan,
                      std::optional<ui::TextTemplate> heading = std::nullopt)
        : window_(window), plan_(plan), heading_(std::move(heading)) {}
    void stepStarted(int step, const PlanStep& planned) override;
    void stepAnswered(int step, const NodeRecord& answered) override;
    void waitingForRestart(int step, const std::string& address,
                           std::chrono::seconds elapsed) override;
    void backAfterRestart(int step, const NodeRecord& answered,
                          std::chrono::seconds elapsed) override;
    void gaveUp(int step, const std::string& address, std::chrono::seconds elapsed) override;

  private:
    void show(ui::TextTemplate text, bool counting = false);

    ApplyProgressWindow& window_;
    const Plan& plan_;
    std::optional<ui::TextTemplate> heading_;
};

}  // namespace tally
