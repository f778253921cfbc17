#pragma once
// The real tally-cli program run as a child process against emulated nodes on loopback.
//
// tally-cli takes as --from any address of the loopback network (the system answers all of
// 127.0.0.0/8), so every test runs it with --from kOwn = 127.4.0.1 and never touches 127.0.0.1,
// which a running demo's tool binds. The cases that reach nodes share that reply port and hold the
// CTest lock tally_cli_own_port. The nodes are polled by unicast: case K's nodes sit at 127.4.K.10
// and up (K from 1), unicast only, so no broadcast of another test reaches them. The scan test's
// nodes share the loopback broadcast listener and it takes the loopback_broadcast lock as well;
// a demo's nodes answer only 127.0.0.1 and stay out of it.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

#include "sim/emulator.h"
#include "tests/support/sample_nodes.h"

namespace tally::testing {

inline constexpr const char* kOwn = "127.4.0.1";
// kOwn as a frame carries it in the own-address field.
inline constexpr const char* kOwnBytes = "7f 04 00 01";

inline std::string cliNode(int k, int node = 0) {
    return "127.4." + std::to_string(k) + "." + std::to_string(10 + node);
}

// What a finished tally-cli run left behind.
struct CliRun {
    int exitCode = -1;  // -1: it crashed or did not end
    std::string out;
    std::string err;
};

// Runs tally-cli with `arguments` and waits for it to end.
inline CliRun runCli(const QStringList& arguments) {
    // QProcess needs an application object in the test process.
    if (QCoreApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "cli_tests";
        static char* argv[] = {name, nullptr};
        static QCoreApplication application(argc, argv);
    }
    QProcess process;
    process.start(QStringLiteral(TALLY_CLI_BINARY), arguments);
    CliRun run;
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    if (process.exitStatus() == QProcess::NormalExit) run.exitCode = process.exitCode();
    return run;
}

// Case K's emulated nodes, started; unicast only.
struct CliNodes {
    explicit CliNodes(int k, sim::NodeState base = plainNode(), int count = 1,
                      bool silent = false) {
        sim::EmulatorOptions options;
        options.firstAddress = cliNode(k);
        options.count = count;
        options.listenBroadcast = false;
        options.base = base;
        options.silent = silent;
        emulator = std::make_unique<sim::Emulator>(std::move(options));
        std::string error;
        started = emulator->start(&error);
        EXPECT_TRUE(started) << error;
    }
    // Opcode bytes (wire order) of every frame the nodes received, in order.
    std::vector<std::string> opcodes() const {
        std::vector<std::string> found;
        for (const sim::ReceivedFrame& frame : emulator->received()) {
            char text[8];
            std::snprintf(text, sizeof text, "%02x %02x",
                          frame.bytes.size() > 9 ? frame.bytes[8] : 0,
                          frame.bytes.size() > 9 ? frame.bytes[9] : 0);
            found.emplace_back(text);
        }
        return found;
    }
    std::unique_ptr<sim::Emulator> emulator;
    bool started = false;
};

inline QStringList args(std::initializer_list<std::string> parts) {
    QStringList list;
    for (const std::string& part : parts) list << QString::fromStdString(part);
    return list;
}

// A command line as a script writes it: the command's name, NODE, the command's own words, then
// --from `own`.
inline QStringList commandLine(const std::vector<std::string>& words, const std::string& node,
                               const std::string& own) {
    QStringList list = args({words.front(), node});
    for (std::size_t i = 1; i < words.size(); ++i) list << QString::fromStdString(words[i]);
    list << "--from" << QString::fromStdString(own);
    return list;
}

}  // namespace tally::testing
