// Folding one poll into the nodes known so far, as the overview's rows take it: a whole /20 that
// answers again, every node known already.

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "bench/figures.h"
#include "shell/node_overview.h"

namespace tally::bench {

Figure overviewFoldTime(int count) {
    constexpr int kRuns = 20;
    Figure figure{"the overview's rows take a poll of " + std::to_string(count) +
                      " known nodes (median of " + std::to_string(kRuns) + ")",
                  "< 5 ms", "", false};
    NodeTable polled;
    for (int i = 0; i < count; ++i) {
        NodeRecord record;
        const int host = i + 10;
        record.addr = "10.2." + std::to_string(host / 256) + "." + std::to_string(host % 256);
        record.MACad = {"0x" + std::to_string(0x1a + (i + 1) / 256),
                        "0x" + std::to_string((i + 1) % 256)};
        record.IP_ATEM = "10.2.0.2";
        record.Tally_Ren[0] = 20;
        record.Channel = i % 7 + 1;
        record.FW_NAMBER = {"43", "5"};
        record.addrEPP = *record.addr;
        polled.push_back(record);
    }
    NodeOverview overview;
    overview.takePoll(polled, "10:00:00");  // every node known from here on
    std::vector<double> millis;
    for (int run = 0; run < kRuns; ++run) {
        NodeRecord& changed = polled[static_cast<std::size_t>(run)];  // one change a poll
        changed.Channel = changed.Channel % 7 + 1;
        const auto start = std::chrono::steady_clock::now();
        overview.takePoll(polled, "10:00:05");
        millis.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(millis.begin(), millis.end());
    const double median = millis[millis.size() / 2];
    char text[96];
    std::snprintf(text, sizeof text, "%.2f ms (%zu rows; slowest run %.2f ms)", median,
                  overview.nodes().size(), millis.back());
    figure.measured = text;
    figure.met = median < 5.0 && overview.nodes().size() == static_cast<std::size_t>(count);
    return figure;
}

}  // namespace tally::bench
