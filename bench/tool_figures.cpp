// Figures of the whole tool, measured in a child process so that they are the tool's alone and
// not the emulator's: its start-up time, and with a full subnet of nodes the overview's fill time
// and the peak memory.

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "bench/figures.h"
#include "bench/tool_run.h"
#include "sim/emulator.h"

namespace tally::bench {

namespace {

// The value after "key=" in the child's line, or nothing.
std::optional<double> field(const std::string& line, const std::string& key) {
    const std::size_t at = line.find(key + "=");
    if (at == std::string::npos || line.rfind("failed", 0) == 0) return std::nullopt;
    return std::strtod(line.c_str() + at + key.size() + 1, nullptr);
}

std::string unexpectedWindows(const std::string& line) {
    const std::size_t at = line.find("unexpected=");
    return at == std::string::npos ? "?" : line.substr(at + 11);
}

// Two collections of 0.3 s each come before the main window can show a node.
constexpr double kTwoCollectionsMs = 600.0;
constexpr double kStartupGoal = 1.25;
constexpr double kPeakGoalMb = 60.0;
constexpr double kOverviewFillGoalMs = 50.0;

}  // namespace

Figure startupTime(int runs) {
    Figure figure{"start-up of tally-config to its filled main window, one node (median of " +
                      std::to_string(runs) + ", from the process spawn, / 0.6 s)",
                  "<= 1.25", "", false};
    // The program offers only this computer's addresses: it polls the loopback broadcast address
    // from 127.0.0.1, and the node answers only frames from there.
    sim::EmulatorOptions options;
    options.firstAddress = "127.2.9.10";
    options.answerOnlyTo = "127.0.0.1";
    sim::Emulator emulator(options);
    std::string error;
    if (!emulator.start(&error)) {
        figure.measured = "emulator: " + error;
        return figure;
    }
    std::vector<double> fromSpawn;
    for (int run = 0; run < runs; ++run) {
        const std::string line = spawnTallyConfig("127.0.0.1", "127.2.9.10");
        const std::optional<double> spawnMs = field(line, "filled_ms");
        if (!spawnMs || *spawnMs < 0) {
            figure.measured = "run failed: " + line;
            return figure;
        }
        fromSpawn.push_back(*spawnMs);
    }
    std::sort(fromSpawn.begin(), fromSpawn.end());
    // The operator waits from the moment the program is started: loading the libraries and
    // building QApplication count as much as the two collections.
    const double median = fromSpawn[fromSpawn.size() / 2];
    const double ratio = median / kTwoCollectionsMs;
    std::ostringstream text;
    text.precision(3);
    text << std::fixed << ratio << " (" << median << " ms; fastest " << fromSpawn.front()
         << " ms, slowest " << fromSpawn.back() << " ms)";
    figure.measured = text.str();
    figure.met = ratio <= kStartupGoal;
    return figure;
}

std::vector<Figure> studioFigures(int nodes, int runs) {
    Figure fill{"the overview opened, filled, sorted and painted with " + std::to_string(nodes) +
                    " nodes, from its poll's end (median of " + std::to_string(runs) + ")",
                "< 50 ms", "", false};
    Figure refresh{"the open overview refreshed and painted with " + std::to_string(nodes) +
                       " nodes, from its poll's end (median of " + std::to_string(runs) + ")",
                   "< 50 ms", "", false};
    Figure peak{"peak memory of the tool holding " + std::to_string(nodes) +
                    " node records, the main window and the overview open (VmHWM)",
                "<= 60 MB", "", false};
    sim::EmulatorOptions options;
    options.firstAddress = "127.2.10.1";
    options.count = nodes;
    options.listenBroadcast = true;  // the tool's polls go to the loopback broadcast address
    sim::Emulator emulator(options);
    std::string error;
    if (!emulator.start(&error)) {
        fill.measured = refresh.measured = peak.measured = "emulator: " + error;
        return {fill, refresh, peak};
    }
    std::vector<double> fillMs;
    std::vector<double> refreshMs;
    double peakMb = 0;
    for (int run = 0; run < runs; ++run) {
        // The nodes take 127.2.10.1 and on (four and a bit /24s for 1,022); the tool stands apart.
        const std::string line = spawnToolChild("127.2.20.1", "127.255.255.255", true);
        const std::optional<double> peakKb = field(line, "peak_kb");
        const std::optional<double> overviewMs = field(line, "overview_ms");
        const std::optional<double> refreshedMs = field(line, "refresh_ms");
        const std::optional<double> rows = field(line, "overview_rows");
        if (!peakKb || !overviewMs || *overviewMs < 0 || !refreshedMs || *refreshedMs < 0 ||
            rows != static_cast<double>(nodes) || unexpectedWindows(line) != "none") {
            fill.measured = refresh.measured = peak.measured = "run failed: " + line;
            return {fill, refresh, peak};
        }
        fillMs.push_back(*overviewMs);
        refreshMs.push_back(*refreshedMs);
        peakMb = std::max(peakMb, *peakKb / 1024.0);
    }
    const auto judge = [](Figure& figure, std::vector<double>& times) {
        std::sort(times.begin(), times.end());
        const double median = times[times.size() / 2];
        std::ostringstream text;
        text.precision(1);
        text << std::fixed << median << " ms (slowest " << times.back() << " ms)";
        figure.measured = text.str();
        figure.met = median < kOverviewFillGoalMs;
    };
    judge(fill, fillMs);
    judge(refresh, refreshMs);
    std::ostringstream peakText;
    peakText.precision(1);
    peakText << std::fixed << peakMb << " MB";
    peak.measured = peakText.str();
    peak.met = peakMb <= kPeakGoalMb;
    return {fill, refresh, peak};
}

Figure planOverviewTime(int nodes, int runs) {
    Figure figure{"the overview opened with a plan of " + std::to_string(nodes) +
                      " nodes (names, the plan's findings), filled, sorted and painted, from its "
                      "poll's end (median of " +
                      std::to_string(runs) + ")",
                  "< 50 ms", "", false};
    sim::EmulatorOptions options;
    options.firstAddress = "127.2.10.1";
    options.count = nodes;
    options.listenBroadcast = true;
    sim::Emulator emulator(options);
    std::string error;
    if (!emulator.start(&error)) {
        figure.measured = "emulator: " + error;
        return figure;
    }
    std::vector<double> openMs;
    for (int run = 0; run < runs; ++run) {
        const std::string line = spawnToolChild("127.2.20.1", "127.255.255.255", true, true);
        const std::optional<double> overviewMs = field(line, "overview_ms");
        if (!overviewMs || *overviewMs < 0 || field(line, "overview_rows") != nodes ||
            field(line, "plan_entries") != nodes || unexpectedWindows(line) != "none") {
            figure.measured = "run failed: " + line;
            return figure;
        }
        openMs.push_back(*overviewMs);
    }
    std::sort(openMs.begin(), openMs.end());
    const double median = openMs[openMs.size() / 2];
    std::ostringstream text;
    text.precision(1);
    text << std::fixed << median << " ms (slowest " << openMs.back() << " ms)";
    figure.measured = text.str();
    figure.met = median < kOverviewFillGoalMs;
    return figure;
}

}  // namespace tally::bench
