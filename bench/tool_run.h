#pragma once
// The real tool — shell, Qt windows offscreen, UDP exchange — run inside this process against
// loopback, for the figures that must measure the tool alone. The interface list holds one fixed
// loopback entry (never a real network card); a timer answers the choice of interface and of
// node with the first row, as an operator would.

#include <QTimer>
#include <memory>
#include <string>
#include <vector>

namespace tally::bench {

// Child side. Runs the tool until its main window has been filled and painted once, then closes
// it. Prints one line to stdout:
//   filled_ms=<since spawnNs> app_ms=<since before QApplication> peak_kb=<VmHWM>
//   records=<node records> overview_ms=<overview's poll to its table painted, -1 when not opened>
//   overview_rows=<rows> unexpected=<titles of windows nobody expected>
// `spawnNs` is the parent's steady clock (CLOCK_MONOTONIC) just before it started this process.
// With `openOverview` the operator opens the overview once the main window is filled.
// `withPlan`: the overview opens holding a plan of every node found.
int runToolChild(const std::string& own, const std::string& broadcast, long long spawnNs,
                 bool openOverview, bool withPlan = false);

// Parent side: runs this program again with the child arguments and returns the child's line
// (empty when it failed).
std::string spawnToolChild(const std::string& own, const std::string& broadcast,
                           bool openOverview = false, bool withPlan = false);

// Runs this program again with `args` (after the program name), its stdout into a pipe, and returns
// what it printed; "failed: ..." when it failed or printed nothing within `limitMs` (then it is
// ended).
std::string spawnChild(const std::vector<std::string>& args, int limitMs);

// Notices a run's window port expects: it adds one to `pending` as it shows such a notice, and the
// operator closes it without calling it unexpected (the port counts them for its figures).
struct ExpectedNotices {
    int pending = 0;
};

// Answers start-up's choices as an operator would: the first row of the interface list and of the
// node list (Return on it). Any other modal window is closed, so that a run never hangs on it; it
// is unexpected (its title is added to `unexpected`) unless `expected` has one pending. Runs while
// the returned timer lives.
std::unique_ptr<QTimer> answerStartupChoices(std::string& unexpected,
                                             ExpectedNotices* expected = nullptr);

inline constexpr const char* kToolChildFlag = "--tool-child";

// Child side of the overview soak: runs the tool, opens the overview once a node is shown, ticks
// it every second for `seconds` (and a few more after the nodes stop changing), then prints one
// line of memory, probe and row fields for the parent (bench/overview_soak.cpp).
int runOverviewSoakChild(int seconds);

inline constexpr const char* kOverviewSoakChildFlag = "--overview-soak-child";

// The real tally-config, spawned with the benchmark's operator plugged in (Qt's generic plugins)
// and its settings under a temporary folder. It chooses `own` in its first dialog, and the line it
// prints is "filled_ms=<from the spawn to the main window painted showing `node`>", or
// "failed: ..." (also when it gives no line within the limit).
std::string spawnTallyConfig(const std::string& own, const std::string& node);

}  // namespace tally::bench
