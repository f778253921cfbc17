// The studio plan's figure: how long comparing a poll with a plan takes over a large studio.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "bench/figures.h"
#include "rules/plan_check.h"

namespace tally::bench {

namespace {

// The time this thread has run: on a machine shared with other work, a wall-clock median of a
// 2 ms function mostly measures the scheduler's slices.
double threadMillis() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

NodeRecord studioRecord(int i) {
    NodeRecord record;
    const int host = i + 10;
    record.addr = "10.3." + std::to_string(host / 256) + "." + std::to_string(host % 256);
    char high[8];
    char low[8];
    std::snprintf(high, sizeof high, "0x%x", 0x1a + (i + 1) / 256);
    std::snprintf(low, sizeof low, "0x%x", (i + 1) % 256);
    record.MACad = {high, low};
    record.IP_ATEM = "10.3.0.2";
    record.Tally_Ren[0] = i % 3 == 0 ? 9 : 20;
    for (int k = 1; k <= 20; ++k) {
        record.Tally_Ren[static_cast<std::size_t>(k)] = i % 3 == 0 && k > 9 ? 0 : k;
    }
    record.Channel = i % 7 + 1;
    record.FW_NAMBER = {"43", "5"};
    record.Multi_Mode = 1;
    record.addrEPP = *record.addr;
    return record;
}

}  // namespace

Figure planCheckTime(int count) {
    constexpr int kRuns = 50;
    Figure figure{"check --plan over a plan of " + std::to_string(count) + " nodes (median of " +
                      std::to_string(kRuns) + ", CPU time)",
                  "< 5 ms", "", false};
    // The plan as the studio was saved; the poll has every kind of plan finding somewhere:
    // missing nodes, drift in several fields, nodes not in the plan, an address taken.
    StudioPlan plan{"Bench studio", {}};
    std::vector<CheckedNode> nodes;
    for (int i = 0; i < count; ++i) {
        const NodeRecord record = studioRecord(i);
        const ConfigRead config = configOf(record, "tally-bench", "2026-12-15T13:40:00Z");
        if (config.config) plan.entries.push_back({"Cam " + std::to_string(i + 1), *config.config});
        if (i % 37 == 5) continue;  // missing
        NodeRecord now = record;
        if (i % 5 == 0) now.Channel = now.Channel % 7 + 1;
        if (i % 13 == 0) now.testmode = 1;
        if (i % 11 == 0) now.Tally_Ren[2] = 40;
        if (i % 29 == 0) now.IP_ATEM = "10.3.0.3";
        nodes.push_back({now, true});
    }
    for (int i = 0; i < 20; ++i) {  // units not in the plan, one on a planned node's address
        NodeRecord stranger = studioRecord(count + i);
        stranger.MACad = {"0x7f", "0x" + std::to_string(i + 1)};
        if (i == 0) stranger.addr = "10.3.0.15";
        nodes.push_back({stranger, true});
    }
    const InterfaceScope scope{"10.3.0.1", "255.255.0.0"};
    std::vector<double> millis;
    std::vector<double> cpuMillis;
    std::size_t findings = 0;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = threadMillis();
        findings = planCheck(plan, nodes, scope, {}).size();
        cpuMillis.push_back(threadMillis() - cpuStart);
        millis.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(millis.begin(), millis.end());
    std::sort(cpuMillis.begin(), cpuMillis.end());
    const double median = millis[millis.size() / 2];
    const double cpuMedian = cpuMillis[cpuMillis.size() / 2];

    // The plan's own share, beside the pre-show check that it joins.
    std::vector<double> ownMillis;
    for (int run = 0; run < kRuns; ++run) {
        const double start = threadMillis();
        planFindings(plan, nodes);
        ownMillis.push_back(threadMillis() - start);
    }
    std::sort(ownMillis.begin(), ownMillis.end());

    // Reading the plan is part of every check --plan run: shown beside it.
    const QByteArray bytes = planJson(plan);
    std::vector<double> readMillis;
    for (int run = 0; run < 10; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const PlanRead read = parsePlan(bytes);
        readMillis.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        if (!read.plan) readMillis.back() = -1;
    }
    std::sort(readMillis.begin(), readMillis.end());
    char text[240];
    std::snprintf(text, sizeof text,
                  "%.2f ms of CPU, %.2f ms wall (%zu findings; the plan's own comparison %.2f ms "
                  "of CPU; slowest run %.2f ms wall; reading the %lld-byte plan %.2f ms wall)",
                  cpuMedian, median, findings, ownMillis[ownMillis.size() / 2], millis.back(),
                  static_cast<long long>(bytes.size()), readMillis[readMillis.size() / 2]);
    figure.measured = text;
    // Judged on the thread's own time: the wall time adds what other programs took from it.
    figure.met = cpuMedian < 5.0;
    return figure;
}

}  // namespace tally::bench
