#include "bench/figures.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>

#include "protocol/exchange.h"
#include "sim/emulator.h"

namespace tally::bench {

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

Figure broadcastRound(int nodes, int rounds) {
    Figure figure{std::to_string(nodes) + " nodes answer one broadcast poll (" +
                      std::to_string(rounds) + " rounds)",
                  std::to_string(nodes) + "/" + std::to_string(nodes), "", false};
    const std::string limitNote = raiseOpenFileLimit(static_cast<rlim_t>(nodes) + 64);
    sim::EmulatorOptions options;
    options.firstAddress = "127.2.4.1";
    options.count = nodes;
    options.listenBroadcast = true;
    sim::Emulator emulator(options);
    std::string error;
    if (!emulator.start(&error)) {
        figure.measured = "emulator: " + error;
        return figure;
    }
    std::vector<std::size_t> merged;
    int receiveBuffer = 0;
    for (int round = 0; round < rounds; ++round) {
        NodeTable Node = placeholderTable();
        int MsgCount = 0;
        const ExchangeReport report =
            writefile(kTool, kBroadcast, opcode::Poll, {}, Node, MsgCount);
        receiveBuffer = report.receiveBuffer;
        merged.push_back(isPlaceholder(Node, 0) ? 0 : Node.size());
    }
    const auto [worst, best] = std::minmax_element(merged.begin(), merged.end());
    std::ostringstream text;
    text << "worst " << *worst << "/" << nodes << ", best " << *best << "/" << nodes
         << "; receive buffer granted " << receiveBuffer << " bytes";
    if (!limitNote.empty()) text << "; " << limitNote;
    figure.measured = text.str();
    figure.met = *worst == static_cast<std::size_t>(nodes);
    return figure;
}

Figure decodeAndMerge(int replies) {
    Figure figure{
        "decode and merge " + std::to_string(replies) + " replies (collectDatagram, median of 50)",
        "< 5 ms", "", false};
    std::vector<Bytes> datagrams;
    std::vector<std::string> senders;
    for (int i = 0; i < replies; ++i) {
        sim::NodeState state;
        state.mac = {static_cast<std::uint8_t>(0x1a + (i + 1) / 256),
                     static_cast<std::uint8_t>((i + 1) % 256)};
        datagrams.push_back(sim::statusReply(state));
        senders.push_back("10.2." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1));
    }
    std::vector<double> millis;
    std::size_t records = 0;
    for (int run = 0; run < 50; ++run) {
        NodeTable Node = placeholderTable();
        int MsgCount = 0;
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < replies; ++i) {
            collectDatagram(datagrams[static_cast<std::size_t>(i)],
                            senders[static_cast<std::size_t>(i)], "10.2.255.1", Node, MsgCount);
        }
        millis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        records = Node.size();
    }
    const double ms = median(millis);
    figure.measured = format("%.3f ms", ms) + " (" + std::to_string(records) + " records)";
    figure.met = ms < 5.0 && records == static_cast<std::size_t>(replies);
    return figure;
}

}  // namespace tally::bench
