// tally-cli watch: polls every node again and again and prints what changed, until Ctrl+C.

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <csignal>
#include <iostream>
#include <thread>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/network_poll.h"
#include "rules/node_changes.h"

namespace tally::cli {

namespace {

volatile std::sig_atomic_t stopAsked = 0;

extern "C" void askToStop(int) {
    stopAsked = 1;
}

std::string macText(const FindingNode& node) {
    return node.MACad[0] + ":" + node.MACad[1];
}

std::string changeText(const NodeChange& change) {
    switch (change.kind) {
        case ChangeKind::Appeared:
            return "appeared";
        case ChangeKind::StoppedAnswering:
            return "stopped answering";
        case ChangeKind::AnsweredAgain:
            return "answered again";
        case ChangeKind::FieldChanged:
            return change.field + " " + change.before + " -> " + change.after;
    }
    return changeId(change.kind);
}

void print(const NodeChange& change, const QDateTime& when, bool json) {
    if (json) {
        QJsonObject object{
            {QStringLiteral("time"), when.toString(Qt::ISODate)},
            {QStringLiteral("change"), QString::fromStdString(changeId(change.kind))},
            {QStringLiteral("address"), QString::fromStdString(change.node.address)},
            {QStringLiteral("mac"), QString::fromStdString(macText(change.node))},
        };
        if (change.kind == ChangeKind::FieldChanged) {
            object.insert(QStringLiteral("field"), QString::fromStdString(change.field));
            object.insert(QStringLiteral("old"), QString::fromStdString(change.before));
            object.insert(QStringLiteral("new"), QString::fromStdString(change.after));
        }
        std::cout << QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString() << '\n';
    } else {
        std::cout << when.toString(QStringLiteral("HH:mm:ss")).toStdString() << ' '
                  << change.node.address << " (" << macText(change.node) << ") "
                  << changeText(change) << '\n';
    }
}

// Waits until `deadline` or until Ctrl+C; true when asked to stop. The signal handler can only set
// a flag, so the wait looks at it in short steps.
bool waitOrStop(std::chrono::steady_clock::time_point deadline) {
    constexpr std::chrono::milliseconds kStep{50};
    while (!stopAsked) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return false;
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(kStep, deadline - now));
    }
    return true;
}

}  // namespace

int runWatch(const Invocation& call) {
    stopAsked = 0;
    std::signal(SIGINT, askToStop);
    std::signal(SIGTERM, askToStop);
    if (call.own.broadcast) {
        std::cerr << "tally-cli: watching the nodes on " << *call.own.broadcast << " every "
                  << call.interval << " s; Ctrl+C ends\n";
    }
    std::vector<WatchedNode> known;
    while (!stopAsked) {
        const auto started = std::chrono::steady_clock::now();
        const NetworkPoll polled = pollNetwork(call);
        if (stopAsked) break;  // a collection cut by Ctrl+C says nothing about the nodes
        if (polled.exitCode) return *polled.exitCode;
        const QDateTime when = QDateTime::currentDateTime();
        // With its offset from UTC, so that a log read elsewhere keeps its meaning.
        const QDateTime stamped = when.toOffsetFromUtc(when.offsetFromUtc());
        WatchStep step = watchStep(known, polled.records);
        for (const NodeChange& change : step.changes) print(change, stamped, call.json);
        std::cout << std::flush;
        known = std::move(step.nodes);
        if (waitOrStop(started + std::chrono::seconds(call.interval))) break;
    }
    return kAnswered;
}

}  // namespace tally::cli
