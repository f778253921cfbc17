// tally-cli check: one poll of every node, then what the pre-show check finds.

#include <QJsonDocument>
#include <iostream>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/finding_output.h"
#include "cli/network_poll.h"

namespace tally::cli {

int runCheck(const Invocation& call) {
    const NetworkPoll polled = pollNetwork(call);
    if (polled.exitCode) return *polled.exitCode;
    if (polled.records.empty()) {
        std::cerr << "tally-cli: no node answered the poll to " << *call.own.broadcast << '\n';
        return kNoReply;
    }
    std::vector<CheckedNode> nodes;
    for (const NodeRecord& record : polled.records) nodes.push_back({record, true});
    const std::vector<Finding> findings = preShowCheck(nodes, scopeOf(call), polled.sameMac);

    if (call.json) {
        std::cout
            << QJsonDocument(findingsJson(findings)).toJson(QJsonDocument::Indented).toStdString();
    } else {
        int problems = 0;
        for (const Finding& finding : findings) {
            std::cout << findingLine(finding) << '\n';
            if (finding.severity == Severity::Problem) ++problems;
        }
        std::cout << nodes.size() << " node(s) answered: " << problems << " problem(s), "
                  << findings.size() - static_cast<std::size_t>(problems) << " note(s)\n";
    }
    return hasProblem(findings) ? kProblem : kAnswered;
}

}  // namespace tally::cli
