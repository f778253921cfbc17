// Bringing a studio to its plan: the real `tally-cli apply --plan` against emulated nodes that
// each restart after a mode change and after a network change. Run one after another the restarts
// add up; run together they overlap.

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <memory>

#include "bench/figures.h"
#include "sim/emulator.h"

namespace tally::bench {

namespace {

constexpr const char* kApplyTool = "127.2.14.1";
constexpr const char* kApplyNodes = "127.2.14.10";
constexpr int kProcessLimitMs = 600000;

QByteArray runCli(const QStringList& arguments, int* exitCode) {
    QProcess process;
    process.start(QStringLiteral(TALLY_CLI_BINARY), arguments);
    if (!process.waitForFinished(kProcessLimitMs)) {
        process.kill();
        process.waitForFinished();
        *exitCode = -1;
        return {};
    }
    *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return process.readAllStandardOutput();
}

}  // namespace

Figure applyPlanTime(int nodes, std::chrono::seconds restart) {
    Figure figure{"tally-cli apply --plan: " + std::to_string(nodes) + " nodes, each restarting " +
                      std::to_string(restart.count()) +
                      " s after a mode and after a network change (wall time; one at a time "
                      "would take over " +
                      std::to_string(nodes * 2 * restart.count()) + " s)",
                  "< 15 s", "", false};
    sim::EmulatorOptions options;
    options.firstAddress = kApplyNodes;
    options.count = nodes;
    options.listenBroadcast = true;
    options.answerOnlyTo = kApplyTool;
    options.base.switcherAddress = {127, 2, 14, 240};
    options.base.mixerType = 1;  // vMix
    options.restartSilence = restart;
    sim::Emulator emulator(std::move(options));
    std::string error;
    if (!emulator.start(&error)) {
        figure.measured = "emulator: " + error;
        return figure;
    }
    const std::unique_ptr<QCoreApplication> application = applicationIfNone();
    QTemporaryDir dir;
    const QString plan = dir.filePath(QStringLiteral("studio.json"));
    int code = 0;
    runCli({"plan", "save", plan, "--from", kApplyTool}, &code);
    if (code != 0) {
        figure.measured = "plan save failed (exit " + std::to_string(code) + ")";
        return figure;
    }
    // Every node drifts in its mode and its switcher: two restarting steps each.
    for (int i = 0; i < nodes; ++i) {
        emulator.editState(i, [](sim::NodeState& state) {
            state.mixerType = 0;
            state.switcherAddress = {127, 2, 14, 241};
        });
    }
    const auto started = std::chrono::steady_clock::now();
    const QByteArray out = runCli({"apply", "--plan", plan, "--yes", "--from", kApplyTool}, &code);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const bool allBack = out.contains(QByteArray("brought " + QByteArray::number(nodes) + " of " +
                                                 QByteArray::number(nodes) + " nodes"));
    char text[160];
    std::snprintf(text, sizeof text, "%.1f s (exit %d, %s)", seconds, code,
                  allBack ? "every node matches its entry" : "not every node was brought back");
    figure.measured = text;
    figure.met = code == 0 && allBack && seconds < 15.0;
    return figure;
}

}  // namespace tally::bench
