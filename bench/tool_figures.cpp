// Figures of the whole tool, measured in a child process so that they are the tool's alone and
// not the emulator's: its start-up time and its peak memory with a full subnet of nodes.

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

}  // namespace

Figure startupTime(int runs) {
    Figure figure{"start-up to the filled main window, one node (median of " +
                      std::to_string(runs) + ", from the process spawn, / 0.6 s)",
                  "<= 1.25", "", false};
    sim::EmulatorOptions options;
    options.firstAddress = "127.2.9.10";
    options.listenBroadcast = false;  // the tool's poll is aimed at the node itself
    sim::Emulator emulator(options);
    std::string error;
    if (!emulator.start(&error)) {
        figure.measured = "emulator: " + error;
        return figure;
    }
    std::vector<double> fromApplication;
    std::vector<double> fromSpawn;
    for (int run = 0; run < runs; ++run) {
        const std::string line = spawnToolChild("127.2.9.1", "127.2.9.10");
        const std::optional<double> spawnMs = field(line, "filled_ms");
        const std::optional<double> records = field(line, "records");
        if (!spawnMs || *spawnMs < 0 || records != 1.0 || unexpectedWindows(line) != "none") {
            figure.measured = "run failed: " + line;
            return figure;
        }
        fromSpawn.push_back(*spawnMs);
        fromApplication.push_back(field(line, "app_ms").value_or(-1));
    }
    std::sort(fromApplication.begin(), fromApplication.end());
    std::sort(fromSpawn.begin(), fromSpawn.end());
    // The operator waits from the moment the program is started: loading the libraries and
    // building QApplication count as much as the two collections.
    const double median = fromSpawn[fromSpawn.size() / 2];
    const double applicationMedian = fromApplication[fromApplication.size() / 2];
    const double ratio = median / kTwoCollectionsMs;
    std::ostringstream text;
    text.precision(3);
    text << std::fixed << ratio << " (" << median << " ms; from before QApplication "
         << applicationMedian << " ms)";
    figure.measured = text.str();
    figure.met = ratio <= kStartupGoal;
    return figure;
}

Figure peakMemory(int nodes) {
    Figure figure{"peak memory of the tool holding " + std::to_string(nodes) +
                      " node records and the main window (VmHWM)",
                  "<= 60 MB", "", false};
    sim::EmulatorOptions options;
    options.firstAddress = "127.2.10.1";
    options.count = nodes;
    options.listenBroadcast = true;  // the start-up polls go to the loopback broadcast address
    sim::Emulator emulator(options);
    std::string error;
    if (!emulator.start(&error)) {
        figure.measured = "emulator: " + error;
        return figure;
    }
    const std::string line = spawnToolChild("127.2.11.1", "127.255.255.255");
    const std::optional<double> peakKb = field(line, "peak_kb");
    const std::optional<double> records = field(line, "records");
    if (!peakKb || !records) {
        figure.measured = "run failed: " + line;
        return figure;
    }
    const double mb = *peakKb / 1024.0;
    std::ostringstream text;
    text.precision(1);
    text << std::fixed << mb << " MB (" << static_cast<long>(*records)
         << " records held; windows nobody expected: " << unexpectedWindows(line) << ")";
    figure.measured = text.str();
    figure.met = mb <= kPeakGoalMb && *records == nodes;
    return figure;
}

}  // namespace tally::bench
