// A watch that lasts a show: the CPU time the real `tally-cli watch` spends on one poll of a full
// subnet, and a soak of watch rounds (the same poll and fold, in this process) with a change in
// every round.

#include <signal.h>
#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "bench/figures.h"
#include "bench/process_stats.h"
#include "protocol/exchange.h"
#include "rules/node_changes.h"
#include "sim/emulator.h"

namespace tally::bench {

namespace {

constexpr const char* kBroadcast = "127.255.255.255";
constexpr const char* kWatchTool = "127.2.12.1";
constexpr const char* kWatchNodes = "127.2.12.10";
constexpr const char* kSoakTool = "127.2.13.1";
constexpr const char* kSoakNodes = "127.2.13.10";
constexpr int kSoakNodeCount = 8;
// Growth of resident memory that still counts as flat (allocator noise, lazily loaded pages).
constexpr long kFlatResidentKb = 1024;
constexpr auto kRoundWait = std::chrono::seconds(30);

// The emulated nodes of one figure: they hear broadcast polls, answer only `tool`.
sim::EmulatorOptions nodesFor(const char* first, int count, const char* tool) {
    sim::EmulatorOptions options;
    options.firstAddress = first;
    options.count = count;
    options.listenBroadcast = true;
    options.answerOnlyTo = tool;
    options.keepFrames = false;  // a long run counts frames only
    return options;
}

// Another radio channel for node `index`: a change every view must report.
void nextChannel(sim::Emulator& emulator, int index) {
    emulator.editState(index, [](sim::NodeState& state) {
        state.channelCode = static_cast<std::uint8_t>((state.channelCode / 20 + 1) % 7 * 20);
    });
}

// User and system CPU time of a process, in milliseconds; -1 when /proc does not tell.
double cpuMillis(qint64 pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return -1;
    // The command name may hold blanks; the fields after it are counted from its ")".
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    long ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14 || i == 15) ticks += std::stol(field);  // utime, stime
    }
    return 1000.0 * static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

Figure watchCpuPerPoll(int nodes, int rounds) {
    Figure figure{"tally-cli watch: CPU time per poll of " + std::to_string(nodes) +
                      " nodes (mean of " + std::to_string(rounds) + " polls, a change in each)",
                  "< 50 ms (5% of a core at one poll a second)", "", false};
    sim::Emulator emulator(nodesFor(kWatchNodes, nodes, kWatchTool));
    std::string error;
    if (!emulator.start(&error)) {
        figure.measured = "emulator: " + error;
        return figure;
    }
    const std::unique_ptr<QCoreApplication> application = applicationIfNone();
    QProcess watch;
    watch.start(QStringLiteral(TALLY_CLI_BINARY),
                {"watch", "--from", kWatchTool, "--interval", "1", "--json"});
    if (!watch.waitForStarted(5000)) {
        figure.measured = "tally-cli did not start";
        return figure;
    }
    // Each round sends one poll; the second poll means the first round (start-up, every node
    // appearing) is over.
    bool inTime = emulator.waitForFrames(2, kRoundWait);
    const double cpuBefore = cpuMillis(watch.processId());
    for (int r = 1; r <= rounds && inTime; ++r) {
        nextChannel(emulator, r % nodes);
        inTime = emulator.waitForFrames(static_cast<std::size_t>(2 + r), kRoundWait);
    }
    const double cpuAfter = cpuMillis(watch.processId());
    // One more round: the last change is printed before its next poll leaves.
    inTime = inTime && emulator.waitForFrames(static_cast<std::size_t>(3 + rounds), kRoundWait);
    ::kill(static_cast<pid_t>(watch.processId()), SIGINT);
    watch.waitForFinished(10000);
    const QByteArray out = watch.readAllStandardOutput();
    const int appeared = static_cast<int>(out.count("\"change\":\"appeared\""));
    const int changed = static_cast<int>(out.count("\"change\":\"changed\""));
    if (!inTime || cpuBefore < 0 || cpuAfter < 0) {
        figure.measured = "watch did not keep polling";
        return figure;
    }
    const double perPoll = (cpuAfter - cpuBefore) / rounds;
    char text[160];
    std::snprintf(text, sizeof text,
                  "%.1f ms (%.0f ms over %d polls; %d appeared, %d changes reported for %d made)",
                  perPoll, cpuAfter - cpuBefore, rounds, appeared, changed, rounds);
    figure.measured = text;
    figure.met = perPoll < 50.0 && appeared == nodes && changed == rounds;
    return figure;
}

Figure watchSoak(int rounds) {
    Figure figure{std::to_string(rounds) + " watch rounds of " + std::to_string(kSoakNodeCount) +
                      " nodes, a change in each: fds, threads, RSS (start -> end), changes",
                  "flat; every change once", "", false};
    sim::Emulator emulator(nodesFor(kSoakNodes, kSoakNodeCount, kSoakTool));
    std::string error;
    if (!emulator.start(&error)) {
        figure.measured = "emulator: " + error;
        return figure;
    }
    KnownNodes known;
    int reported = 0;  // changes said as they should be: the one field, of the one node, once
    int wrong = 0;     // anything else: a change missed, said twice, or one nobody made
    constexpr std::size_t kWrongRoundsShown = 4;
    std::vector<std::string> wrongRounds;
    auto round = [&](int r) {
        const int index = r % kSoakNodeCount;
        if (r > 0) nextChannel(emulator, index);
        NodeTable Node = placeholderTable();
        int MsgCount = 0;
        const ExchangeReport report =
            writefile(kSoakTool, kBroadcast, opcode::Poll, {}, Node, MsgCount);
        std::vector<NodeRecord> answered;
        for (const NodeRecord& record : Node) {
            if (record.addr) answered.push_back(record);
        }
        const std::vector<NodeChange> changes = known.fold(answered, report.sameMac);
        if (r == 0) {
            if (changes.size() != static_cast<std::size_t>(kSoakNodeCount)) ++wrong;
            return;
        }
        const bool once = changes.size() == 1 && changes[0].kind == ChangeKind::FieldChanged &&
                          changes[0].field == "channel" &&
                          changes[0].node.address == emulator.address(index);
        (once ? reported : wrong) += 1;
        // What a wrong round said instead, so that a miss can be told from a fault: the first few.
        if (!once && wrongRounds.size() < kWrongRoundsShown) {
            std::string said = "round " + std::to_string(r) + ":";
            for (const NodeChange& change : changes) {
                said += " " + change.node.address + " " + changeId(change.kind) +
                        (change.field.empty() ? "" : " " + change.field);
            }
            if (changes.empty()) said += " nothing";
            wrongRounds.push_back(said);
        }
    };
    // The first round loads what Qt Network loads once per process; the soak starts after it.
    round(0);
    const ProcessStats start = processStats();
    const auto began = std::chrono::steady_clock::now();
    for (int r = 1; r <= rounds; ++r) {
        round(r);
        if (r % 1000 == 0) {
            std::fprintf(stderr, "watch soak: %d/%d rounds, %s\n", r, rounds,
                         describe(processStats()).c_str());
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const ProcessStats end = processStats();
    std::ostringstream text;
    text << describe(start) << " -> " << describe(end) << "; " << reported << " of " << rounds
         << " changes reported once, " << wrong << " wrong; " << seconds << " s";
    for (const std::string& said : wrongRounds) text << "; " << said;
    figure.measured = text.str();
    figure.met = start.openFiles == end.openFiles && start.threads == end.threads &&
                 end.residentKb - start.residentKb <= kFlatResidentKb && reported == rounds &&
                 wrong == 0 && known.nodes().size() == static_cast<std::size_t>(kSoakNodeCount);
    return figure;
}

}  // namespace tally::bench
