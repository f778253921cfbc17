#include "bench/figures.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>

#include "protocol/exchange.h"
#include "sim/emulator.h"

namespace tally::bench {

std::unique_ptr<QCoreApplication> applicationIfNone() {
    if (QCoreApplication::instance() != nullptr) return nullptr;
    // The application keeps a reference to argc and the argv array: both live as long as it.
    static int argc = 1;
    static char name[] = "tally-bench";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QCoreApplication>(argc, argv);
}

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kTool = "127.2.0.1";
constexpr const char* kBroadcast = "127.255.255.255";

template <typename T>
T median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string format(const char* pattern, double a, double b = 0, double c = 0) {
    char text[128];
    std::snprintf(text, sizeof text, pattern, a, b, c);
    return text;
}

// Each node needs a socket; lift the soft limit towards the hard one when it is too low.
std::string raiseOpenFileLimit(rlim_t wanted) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return "";
    if (limit.rlim_cur >= wanted) return "";
    limit.rlim_cur = std::min(wanted, limit.rlim_max);
    ::setrlimit(RLIMIT_NOFILE, &limit);
    ::getrlimit(RLIMIT_NOFILE, &limit);
    return "open files raised to " + std::to_string(limit.rlim_cur);
}

}  // namespace

Figure returnDelay() {
    Figure figure{"writefile return after the last datagram (median of 20, / 0.3 s)", "<= 1.03", "",
                  false};
    sim::EmulatorOptions options;
    options.firstAddress = "127.2.0.10";
    options.listenBroadcast = false;
    sim::Emulator emulator(options);
    std::string error;
    if (!emulator.start(&error)) {
        figure.measured = "emulator: " + error;
        return figure;
    }
    std::vector<double> ratios;
    for (int i = 0; i < 20; ++i) {
        NodeTable Node = placeholderTable();
        int MsgCount = 0;
        writefile(kTool, "127.2.0.10", opcode::Poll, {}, Node, MsgCount);
        const Clock::time_point returned = Clock::now();
        if (MsgCount != 1) {
            figure.measured = "a reply was lost";
            return figure;
        }
        ratios.push_back(std::chrono::duration<double>(returned - emulator.lastSent()).count() /
                         0.3);
    }
    const double ratio = median(ratios);
    figure.measured = format("%.4f (%.1f ms)", ratio, ratio * 300.0);
    figure.met = ratio <= 1.03;
    return figure;
}

Figure broadcastRound(int nodes, int rounds, const BufferPlay& buffer) {
    Figure figure{std::to_string(nodes) + " nodes answer one broadcast poll, " + buffer.name +
                      " (" + std::to_string(rounds) + " rounds)",
                  std::to_string(nodes) + "/" + std::to_string(nodes), "", false};
    const std::string limitNote = raiseOpenFileLimit(static_cast<rlim_t>(nodes) + 64);
    sim::EmulatorOptions options;
    options.firstAddress = "127.2.4.1";
    options.count = nodes;
    options.listenBroadcast = true;
    options.keepFrames = false;
    sim::Emulator emulator(options);
    std::string error;
    if (!emulator.start(&error)) {
        figure.measured = "emulator: " + error;
        return figure;
    }
    std::vector<std::size_t> merged;
    int receiveBuffer = 0;
    int mostDropped = 0;
    double longestBurstMs = 0;
    for (int round = 0; round < rounds; ++round) {
        NodeTable Node = placeholderTable();
        int MsgCount = 0;
        const Clock::time_point start = Clock::now();
        const ExchangeReport report =
            writefile(kTool, kBroadcast, opcode::Poll, {}, Node, MsgCount, buffer.request);
        receiveBuffer = report.receiveBuffer;
        mostDropped = std::max(mostDropped, report.dropped);
        longestBurstMs = std::max(
            longestBurstMs,
            std::chrono::duration<double, std::milli>(emulator.lastSent() - start).count());
        merged.push_back(isPlaceholder(Node, 0) ? 0 : Node.size());
    }
    const auto [worst, best] = std::minmax_element(merged.begin(), merged.end());
    std::ostringstream text;
    text << "worst " << *worst << "/" << nodes << ", best " << *best << "/" << nodes
         << "; buffer granted " << receiveBuffer << " bytes; dropped at the endpoint: at most "
         << mostDropped << "; last reply " << format("%.0f", longestBurstMs)
         << " ms after the call at most";
    if (!limitNote.empty()) text << "; " << limitNote;
    figure.measured = text.str();
    figure.met = *worst == static_cast<std::size_t>(nodes);
    return figure;
}

namespace {

// The status replies of `count` distinct nodes and their senders, as the collection gets them.
struct Burst {
    std::vector<Bytes> datagrams;
    std::vector<AddressBytes> senders;
};

Burst burstOf(int count) {
    Burst burst;
    for (int i = 0; i < count; ++i) {
        sim::NodeState state;
        state.mac = {static_cast<std::uint8_t>(0x1a + (i + 1) / 256),
                     static_cast<std::uint8_t>((i + 1) % 256)};
        burst.datagrams.push_back(sim::statusReply(state));
        burst.senders.push_back(
            {10, 2, static_cast<std::uint8_t>(i / 250), static_cast<std::uint8_t>(i % 250 + 1)});
    }
    return burst;
}

// One pass of the burst through one collection, in milliseconds, into the table the program
// keeps: it empties it before each search and keeps its storage (resetTable). `records` what it
// merged.
double mergeOnce(const Burst& burst, NodeTable& Node, std::size_t& records) {
    resetTable(Node);
    int MsgCount = 0;
    const Clock::time_point start = Clock::now();
    Collection collection("10.2.255.1", Node, MsgCount);
    for (std::size_t i = 0; i < burst.datagrams.size(); ++i) {
        collection.take(burst.datagrams[i], burst.senders[i]);
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    records = Node.size();
    return ms;
}

// Median milliseconds of both sizes over `runs` runs, taken in turns so that a busy machine slows
// both alike, each size with a table of its own as a program facing that network has. The first
// run of each, with nothing to reuse yet, is kept apart.
struct MergeTimes {
    double ms = 0;
    double largerMs = 0;
    double firstMs = 0;
    double firstLargerMs = 0;
    std::size_t records = 0;
    std::size_t largerRecords = 0;
};

MergeTimes mergeTimes(const Burst& burst, const Burst& larger, int runs) {
    std::vector<double> millis;
    std::vector<double> largerMillis;
    MergeTimes times;
    NodeTable table = placeholderTable();
    NodeTable largerTable = placeholderTable();
    times.firstMs = mergeOnce(burst, table, times.records);
    times.firstLargerMs = mergeOnce(larger, largerTable, times.largerRecords);
    for (int run = 0; run < runs; ++run) {
        millis.push_back(mergeOnce(burst, table, times.records));
        largerMillis.push_back(mergeOnce(larger, largerTable, times.largerRecords));
    }
    times.ms = median(millis);
    times.largerMs = median(largerMillis);
    return times;
}

}  // namespace

std::vector<Figure> decodeAndMerge(int replies, int largerReplies) {
    constexpr int kRuns = 50;
    const Burst burst = burstOf(replies);
    const Burst larger = burstOf(largerReplies);
    // The allocator as the program has it: no thresholds set.
    const MergeTimes kept = mergeTimes(burst, larger, kRuns);

    const double growth = kept.largerMs / kept.ms;
    const double sizeRatio = static_cast<double>(largerReplies) / replies;
    Figure figure{"decode and merge " + std::to_string(replies) +
                      " replies (one collection, median of " + std::to_string(kRuns) + ")",
                  "< 2 ms", "", false};
    figure.measured = format("%.3f ms (", kept.ms) + std::to_string(kept.records) +
                      format(" records); the first search of a run %.3f ms", kept.firstMs);
    figure.met = kept.ms < 2.0 && kept.records == static_cast<std::size_t>(replies);

    Figure grows{"decode and merge " + std::to_string(largerReplies) +
                     " replies, as a multiple of the " + std::to_string(replies) + " figure",
                 "<= 5", "", false};
    grows.measured =
        format("%.2f (%.3f ms for %.1f times the replies; ", growth, kept.largerMs, sizeRatio) +
        std::to_string(kept.largerRecords) +
        format(" records); the first search of a run %.3f ms", kept.firstLargerMs);
    grows.met = growth <= 5.0 && kept.largerRecords == static_cast<std::size_t>(largerReplies);
    return {figure, grows};
}

}  // namespace tally::bench
