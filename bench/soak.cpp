// The soak: many consecutive exchanges with one emulated node must leave the process as it was:
// no socket, thread or memory left behind by an exchange.

#include <chrono>
#include <cstdio>
#include <sstream>

#include "bench/figures.h"
#include "bench/process_stats.h"
#include "protocol/exchange.h"
#include "sim/emulator.h"

namespace tally::bench {

namespace {

constexpr const char* kSoakTool = "127.2.8.1";
constexpr const char* kSoakNode = "127.2.8.10";
// Growth of resident memory that still counts as flat (allocator noise, lazily loaded pages).
constexpr long kFlatResidentKb = 1024;

}  // namespace

Figure soak(int exchanges) {
    Figure figure{std::to_string(exchanges) +
                      " consecutive exchanges with one node: fds, threads, RSS (start -> end)",
                  "flat", "", false};
    sim::EmulatorOptions options;
    options.firstAddress = kSoakNode;
    options.listenBroadcast = false;
    options.keepFrames = false;  // the soak measures the exchange, not the emulator's log
    sim::Emulator emulator(options);
    std::string error;
    if (!emulator.start(&error)) {
        figure.measured = "emulator: " + error;
        return figure;
    }
    NodeTable Node = placeholderTable();
    int MsgCount = 0;
    int lost = 0;
    auto exchange = [&] {
        MsgCount = 0;
        writefile(kSoakTool, kSoakNode, opcode::Poll, {}, Node, MsgCount);
        if (MsgCount != 1) ++lost;
    };
    // The first exchange loads what Qt Network loads once per process; the soak starts after it.
    exchange();
    const ProcessStats start = processStats();
    const auto began = std::chrono::steady_clock::now();
    for (int i = 1; i < exchanges; ++i) {
        exchange();
        if (i % 1000 == 0) {
            std::fprintf(stderr, "soak: %d/%d exchanges, %s\n", i, exchanges,
                         describe(processStats()).c_str());
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const ProcessStats end = processStats();

    std::ostringstream text;
    text << describe(start) << " -> " << describe(end) << "; " << lost << " replies lost; "
         << seconds << " s";
    figure.measured = text.str();
    figure.met = start.openFiles == end.openFiles && start.threads == end.threads &&
                 end.residentKb - start.residentKb <= kFlatResidentKb && lost == 0 &&
                 Node.size() == 1;
    return figure;
}

}  // namespace tally::bench
