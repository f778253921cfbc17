// Node configurations in files: save one node or all, compare a file with a node, apply a file.

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <cstdio>
#include <iostream>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/network_poll.h"
#include "cli/node_exchange.h"
#include "cli/plan_output.h"
#include "cli/refusal_message.h"
#include "rules/config_apply.h"
#include "rules/config_plan.h"
#include "rules/node_config.h"

namespace tally::cli {

namespace {

std::string savedBy() {
    return "tally-cli " + QCoreApplication::applicationVersion().toStdString();
}

std::string macText(const std::array<std::string, 2>& mac) {
    return mac[0] + ":" + mac[1];
}

// Saves one node's record; prints the result. Returns the exit code.
int saveRecord(const NodeRecord& record, const QString& path) {
    const std::string node =
        "node " + record.addr.value_or("") + " (" + macText(record.MACad) + ")";
    const ConfigRead config = configOf(record, savedBy(), configTimestampNow());
    if (!config.config) {
        std::cerr << "tally-cli: refused: " << node << " reports a value no file can hold: \""
                  << config.problem.field << "\" " << config.problem.reason << "\n";
        return kRefused;
    }
    std::string error;
    if (!writeConfigFile(path, *config.config, &error)) {
        std::cerr << "tally-cli: cannot write " << path.toStdString() << ": " << error << "\n";
        return kBadUsage;
    }
    std::cout << "saved " << node << " to " << path.toStdString() << "\n";
    return kAnswered;
}

int saveAll(const Invocation& call) {
    if (!call.own.broadcast) {
        std::cerr << "tally-cli: " << call.own.addr
                  << " has no broadcast address (a point-to-point link): save nodes one by one\n";
        return kBadUsage;
    }
    const QString folder = QString::fromStdString(call.arguments.front());
    if (!QDir().mkpath(folder)) {
        std::cerr << "tally-cli: cannot make the folder " << call.arguments.front() << "\n";
        return kBadUsage;
    }
    const NetworkPoll polled = pollNetwork(call);
    if (polled.exitCode) return *polled.exitCode;
    const std::vector<NodeRecord>& records = polled.records;
    if (records.empty()) {
        std::cerr << "tally-cli: no node answered the poll to " << *call.own.broadcast << '\n';
        return kNoReply;
    }
    int worst = kAnswered;
    for (const NodeRecord& record : records) {
        const QString path =
            QDir(folder).filePath(QString::fromStdString(configFileName(record.MACad)));
        const int code = saveRecord(record, path);
        if (code != kAnswered) worst = code;
    }
    return worst;
}

// The file read before any frame goes out: a bad file sends nothing, not even a poll.
std::optional<NodeConfig> readFile(const std::string& file) {
    const ConfigRead read = readConfigFile(QString::fromStdString(file));
    if (read.config) return read.config;
    std::cerr << "tally-cli: " << file;
    if (!read.problem.field.empty()) std::cerr << ": field \"" << read.problem.field << "\"";
    std::cerr << " " << read.problem.reason << "; nothing sent\n";
    return std::nullopt;
}

// The file, the node polled and the plan between them; printed.
struct Planned {
    NodeConfig config;
    NodeRecord record;
    Plan plan;
    int exitCode = 0;  // not 0: stop here with it
};

Planned planFor(const Invocation& call) {
    Planned planned;
    const std::string& file = call.arguments[0];
    const std::optional<NodeConfig> config = readFile(file);
    if (!config) {
        planned.exitCode = kBadUsage;
        return planned;
    }
    planned.config = *config;
    const Polled polled = pollNode(call, call.arguments[1]);
    if (!polled.record) {
        planned.exitCode = polled.exitCode;
        return planned;
    }
    planned.record = *polled.record;
    planned.plan = planConfig(planned.config, planned.record, {call.withAddress});
    if (!call.json) {
        std::cout << planText(planned.plan, planned.config, planned.record, file) << std::flush;
    }
    return planned;
}

// save and apply print lines as they go; only diff has one result to give as JSON.
int noJson(const Invocation& call) {
    std::cerr << "tally-cli " << call.command << ": --json is for diff only (see 'tally-cli help "
              << call.command << "')\n";
    return kBadUsage;
}

std::string refusalLine(const Planned& planned) {
    const RefusalExit refused = refusalExit(planned.plan.refusal, planned.record,
                                            {"the configuration", "the file's values"});
    std::string line = refused.message;
    if (planned.plan.refusedField) {
        line += " (the file's \"" + configFieldName(*planned.plan.refusedField) + "\")";
    }
    return line;
}

bool onTerminal() {
#ifdef _WIN32
    return _isatty(_fileno(stdin)) != 0;
#else
    return ::isatty(STDIN_FILENO) != 0;
#endif
}

// Asks on the terminal; true when the answer is y or yes.
bool confirmed(const Planned& planned) {
    std::cerr << "Apply these " << planned.plan.steps.size() << " steps to node "
              << planned.record.addr.value_or("") << "? [y/N] " << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer)) return false;
    return answer == "y" || answer == "Y" || answer == "yes" || answer == "Yes";
}

class CliLink : public ConfigLink {
  public:
    explicit CliLink(std::string own) : own_(std::move(own)) {}
    LinkAnswer exchange(const std::string& host, const Command& command) override {
        const Exchanged exchanged = exchangeWith(own_, host, command);
        return {answeredRecords(exchanged.Node), exchanged.report};
    }

  private:
    std::string own_;
};

void printDoneAndNotDone(const Plan& plan, const ApplyResult& result) {
    std::string done;
    std::string notDone;
    for (int step = 0; step < static_cast<int>(plan.steps.size()); ++step) {
        std::string& list = step < result.stepsDone ? done : notDone;
        if (!list.empty()) list += ", ";
        list += stepName(plan, step);
    }
    std::cerr << "tally-cli: done: " << (done.empty() ? "none" : done)
              << "; not done: " << (notDone.empty() ? "none" : notDone) << "\n";
}

}  // namespace

int runSave(const Invocation& call) {
    if (call.json) return noJson(call);
    if (call.all) return saveAll(call);
    const Polled polled = pollNode(call);
    if (!polled.record) return polled.exitCode;
    return saveRecord(*polled.record, QString::fromStdString(call.arguments[1]));
}

int runDiff(const Invocation& call) {
    const Planned planned = planFor(call);
    if (planned.exitCode != 0) return planned.exitCode;
    if (call.json) {
        const std::string refusal = planned.plan.refused() ? refusalLine(planned) : "";
        std::cout << QJsonDocument(
                         planJson(planned.plan, planned.record, call.arguments[0], refusal))
                         .toJson(QJsonDocument::Indented)
                         .toStdString();
    } else if (planned.plan.refused()) {
        std::cerr << "tally-cli: apply would be " << refusalLine(planned) << "\n";
    }
    return planned.plan.empty() && !planned.plan.refused() ? kAnswered : kDiffers;
}

int runApply(const Invocation& call) {
    if (call.json) return noJson(call);
    const Planned planned = planFor(call);
    if (planned.exitCode != 0) return planned.exitCode;
    if (planned.plan.refused()) {
        std::cerr << "tally-cli: " << refusalLine(planned) << "; nothing sent\n";
        return refusalExit(planned.plan.refusal, planned.record, {}).exitCode;
    }
    if (planned.plan.empty()) return kAnswered;
    if (!call.yes) {
        if (!onTerminal()) {
            std::cerr << "tally-cli apply: not on a terminal: give --yes to apply without asking; "
                         "nothing sent\n";
            return kBadUsage;
        }
        if (!confirmed(planned)) {
            std::cerr << "tally-cli: not confirmed; nothing sent\n";
            return kBadUsage;
        }
    }

    CliLink link(call.own.addr);
    SteadyApplyClock clock;
    PrintingObserver observer(planned.plan);
    ApplyTimings timings;
    if (call.waitSeconds) timings.restartLimit = std::chrono::seconds(*call.waitSeconds);
    const ApplyResult result =
        applyPlan(planned.plan, planned.record, link, clock, observer, timings);
    const std::string node = "node " + result.address;

    switch (result.outcome) {
        case ApplyOutcome::Done:
            break;
        case ApplyOutcome::CannotListen:
            std::cerr << "tally-cli: port 5454 on " << call.own.addr
                      << " is held by another program (is tally-config running?): no reply can "
                         "be heard\n";
            printDoneAndNotDone(planned.plan, result);
            return kPortHeld;
        case ApplyOutcome::NotSent:
            std::cerr << "tally-cli: step " << stepName(planned.plan, result.failedStep)
                      << " could not be sent to " << result.address << "\n";
            printDoneAndNotDone(planned.plan, result);
            return kNoReply;
        case ApplyOutcome::NoAnswer:
            std::cerr << "tally-cli: no reply from " << node << " to step "
                      << stepName(planned.plan, result.failedStep)
                      << "; it may or may not have taken it (see 'tally-cli diff')\n";
            printDoneAndNotDone(planned.plan, result);
            return kNoReply;
        case ApplyOutcome::NotBack:
            std::cerr << "tally-cli: " << node << " did not answer within " << result.waited.count()
                      << " s after it restarted for step "
                      << stepName(planned.plan, result.failedStep) << "\n";
            printDoneAndNotDone(planned.plan, result);
            return kNoReply;
    }
    // What the node reports now, against the file: a node that took less than it answered shows.
    const Plan after = planConfig(planned.config, result.last, {call.withAddress});
    if (!after.empty() || after.refused()) {
        std::cerr << "tally-cli: " << node << " still differs from " << call.arguments[0]
                  << " (see 'tally-cli diff')\n";
        return kDiffers;
    }
    std::cout << "done: " << node << " matches " << call.arguments[0] << "\n";
    return kAnswered;
}

}  // namespace tally::cli
