// tally-cli plan save: a studio plan from one poll of every node.

#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>
#include <iostream>
#include <set>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/network_poll.h"
#include "cli/plan_file.h"
#include "rules/studio_plan.h"

namespace tally::cli {

namespace {

std::string savedBy() {
    return "tally-cli " + QCoreApplication::applicationVersion().toStdString();
}

// Equal apart from who saved it and when: an unchanged node keeps its entry byte for byte, so an
// unchanged studio saves to the same file.
bool sameSettings(NodeConfig a, const NodeConfig& b) {
    a.toolVersion = b.toolVersion;
    a.savedAt = b.savedAt;
    return a == b;
}

// "Node 1", "Node 2"...: the first number no entry uses yet.
std::string freshName(const std::set<std::string>& taken, int& next) {
    std::string name;
    do {
        name = "Node " + std::to_string(next++);
    } while (taken.count(name) != 0);
    return name;
}

int savePlan(const Invocation& call) {
    const std::string& file = call.arguments[1];
    const QString path = QString::fromStdString(file);

    // Saving over a plan keeps its names and the entries of nodes that are off: read it first,
    // and write nothing when it cannot be read.
    StudioPlan plan;
    plan.name = QFileInfo(path).completeBaseName().toStdString();
    if (QFileInfo::exists(path)) {
        const std::optional<StudioPlan> old = readPlanArgument(file);
        if (!old) return kBadUsage;
        plan = *old;
    }

    const NetworkPoll polled = pollNetwork(call);
    if (polled.exitCode) return *polled.exitCode;
    if (polled.records.empty()) {
        std::cerr << "tally-cli: no node answered the poll to " << *call.own.broadcast
                  << "; nothing written\n";
        return kNoReply;
    }

    int worst = kAnswered;
    const std::string stamp = configTimestampNow();
    std::set<std::array<std::string, 2>> answered;
    std::set<std::string> names;
    for (const PlanEntry& entry : plan.entries) names.insert(entry.name);
    int next = 1;
    int added = 0;
    for (const NodeRecord& record : polled.records) {
        answered.insert(record.MACad);
        const ConfigRead config = configOf(record, savedBy(), stamp);
        const auto held =
            std::find_if(plan.entries.begin(), plan.entries.end(),
                         [&](const PlanEntry& e) { return e.config.mac == record.MACad; });
        if (!config.config) {
            std::cerr << "tally-cli: refused: node " << record.addr.value_or("") << " ("
                      << record.MACad[0] << ":" << record.MACad[1]
                      << ") reports a value no plan can hold: \"" << config.problem.field << "\" "
                      << config.problem.reason
                      << (held != plan.entries.end() ? "; its entry is kept as it was\n"
                                                     : "; it is not in the plan\n");
            worst = kRefused;
            continue;
        }
        if (held != plan.entries.end()) {
            if (!sameSettings(held->config, *config.config)) held->config = *config.config;
            continue;
        }
        const std::string name = freshName(names, next);
        names.insert(name);
        plan.entries.push_back({name, *config.config});
        ++added;
    }
    for (const PlanEntry& entry : plan.entries) {
        if (answered.count(entry.config.mac) != 0) continue;
        std::cerr << "tally-cli: warning: "
                  << plannedNodeText(entry, entry.config.configuredAddress)
                  << " did not answer: its entry is kept as it was\n";
    }

    std::string error;
    if (!writePlanFile(path, plan, &error)) {
        std::cerr << "tally-cli: cannot write " << file << ": " << error << "\n";
        return kBadUsage;
    }
    std::cout << "saved the plan \"" << plan.name << "\" to " << file << ": " << plan.entries.size()
              << " entr" << (plan.entries.size() == 1 ? "y" : "ies") << ", " << added << " new\n";
    return worst;
}

}  // namespace

int runPlan(const Invocation& call) {
    if (call.arguments[0] == "save") return savePlan(call);
    std::cerr << "tally-cli plan: unknown subcommand \"" << call.arguments[0]
              << "\": plan takes save (see 'tally-cli help plan')\n";
    return kBadUsage;
}

}  // namespace tally::cli
