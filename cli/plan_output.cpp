#include "cli/plan_output.h"
#include "rules/record_text.h"

#include <QJsonArray>
#include <iostream>

namespace tally::cli {

namespace {

std::string changesText(const std::vector<FieldChange>& changes) {
    std::string text;
    for (const FieldChange& change : changes) {
        if (!text.empty()) text += ", ";
        text += changeText(change);
    }
    return text;
}

// "configured address 10.0.0.8 (file: 10.0.0.7)": what stays, and what the file holds instead.
std::string keptText(const std::vector<FieldChange>& kept) {
    std::string text;
    for (const FieldChange& change : kept) {
        if (!text.empty()) text += ", ";
        const std::string arrow = changeText(change);
        text += arrow.substr(0, arrow.rfind(" -> ")) + " (file: " + change.to + ")";
    }
    return text;
}

std::string pairText(const std::array<std::string, 2>& pair, char separator) {
    return pair[0] + separator + pair[1];
}

}  // namespace

std::string changeText(const FieldChange& change) {
    std::string field;
    switch (change.field) {
        case ConfigField::Channel:
            field = "channel";
            break;
        case ConfigField::Input:
            field = "receiver " + std::to_string(change.receiver) + " input";
            break;
        case ConfigField::Mode:
            field = "mode";
            break;
        case ConfigField::Dhcp:
            field = "dhcp";
            break;
        case ConfigField::ConfiguredAddress:
            field = "configured address";
            break;
        case ConfigField::Switcher:
            field = "switcher";
            break;
        case ConfigField::TestMode:
            field = "test mode";
            break;
    }
    return field + " " + change.from + " -> " + change.to;
}

std::string stepName(const Plan& plan, int step) {
    return std::to_string(step + 1) + " " +
           stepKindName(plan.steps[static_cast<std::size_t>(step)].kind);
}

std::string planText(const Plan& plan, const NodeConfig& config, const NodeRecord& record,
                     const std::string& file) {
    const std::string node =
        "node " + record.addr.value_or("") + " (" + pairText(record.MACad, ':') + ")";
    std::string text;
    if (plan.refused()) {
        // A refusal never reads as "matches": what differs is shown with it.
        text += node + " differs from " + file + "; nothing will be sent:\n";
        for (const FieldChange& change : plan.differences) {
            text += "  " + changeText(change) + "\n";
        }
    } else if (plan.steps.empty()) {
        text += "Nothing to send: " + node + " matches " + file + ".\n";
    } else {
        text += "Plan for " + node + " from " + file + ":\n";
        for (std::size_t i = 0; i < plan.steps.size(); ++i) {
            const PlanStep& step = plan.steps[i];
            text += "  " + std::to_string(i + 1) + ". " + stepKindName(step.kind) + ": " +
                    changesText(step.changes);
            if (step.restarts) {
                text += " (the node restarts";
                if (step.answersAt != record.addr) text += " and answers at " + step.answersAt;
                text += ")";
            }
            text += "\n";
        }
    }
    if (!plan.kept.empty()) {
        text += "Kept as the node has them: " + keptText(plan.kept) + ".\n";
        for (const FieldChange& kept : plan.kept) {
            if (kept.field == ConfigField::Dhcp || kept.field == ConfigField::ConfiguredAddress) {
                text += "  --with-address restores the file's address and DHCP.\n";
                break;
            }
        }
        for (const FieldChange& kept : plan.kept) {
            if (kept.field == ConfigField::Input) {
                text += "  The inputs map is for BlackMagic only; the file's mode is " +
                        modeName(config.mode) + ".\n";
                break;
            }
        }
    }
    if (plan.otherNode) {
        text += "Note: the file was saved from another node (" + pairText(config.mac, ':') +
                "), on " + config.savedAt + ".\n";
    }
    if (plan.otherFirmware) {
        text += "Note: the file was saved from firmware " + pairText(config.firmware, '.') +
                "; the node runs " + pairText(record.FW_NAMBER, '.') + ".\n";
    }
    if (plan.otherReceivers) {
        text += "Note: the file was saved from a node with " + std::to_string(config.receivers) +
                " receivers; this one has " + std::to_string(record.Tally_Ren[0]) + ".\n";
    }
    return text;
}

namespace {

// A value as JSON gives its kind: the channel and inputs as numbers, DHCP as a boolean, the
// rest (mode names, addresses) as texts.
QJsonValue valueJson(ConfigField field, const std::string& text) {
    switch (field) {
        case ConfigField::Channel:
        case ConfigField::Input: {
            bool number = false;
            const int value = QString::fromStdString(text).toInt(&number);
            return number ? QJsonValue(value) : QJsonValue(QString::fromStdString(text));
        }
        case ConfigField::Dhcp:
            return text == "on";
        default:
            return QString::fromStdString(text);
    }
}

QJsonArray changesJson(const std::vector<FieldChange>& changes) {
    QJsonArray array;
    for (const FieldChange& change : changes) {
        QJsonObject object{
            {QStringLiteral("field"), QString::fromStdString(configFieldName(change.field))},
            {QStringLiteral("from"), valueJson(change.field, change.from)},
            {QStringLiteral("to"), valueJson(change.field, change.to)},
        };
        if (change.field == ConfigField::Input)
            object[QStringLiteral("receiver")] = change.receiver;
        array.append(object);
    }
    return array;
}

}  // namespace

QJsonObject planJson(const Plan& plan, const NodeRecord& record, const std::string& file,
                     const std::string& refusal) {
    QJsonArray steps;
    for (const PlanStep& step : plan.steps) {
        steps.append(QJsonObject{
            {QStringLiteral("command"), QString::fromStdString(stepKindName(step.kind))},
            {QStringLiteral("changes"), changesJson(step.changes)},
            {QStringLiteral("restarts"), step.restarts},
            {QStringLiteral("answersAt"), QString::fromStdString(step.answersAt)},
        });
    }
    QJsonValue holder;
    if (plan.addressHolder) {
        holder = QJsonObject{
            {QStringLiteral("node"), QString::fromStdString(plan.addressHolder->addr.value_or(""))},
            {QStringLiteral("mac"),
             QString::fromStdString(pairText(plan.addressHolder->MACad, ':'))},
        };
    }
    return QJsonObject{
        {QStringLiteral("node"), QString::fromStdString(record.addr.value_or(""))},
        {QStringLiteral("mac"), QString::fromStdString(pairText(record.MACad, ':'))},
        {QStringLiteral("file"), QString::fromStdString(file)},
        {QStringLiteral("differs"), !plan.empty() || plan.refused()},
        {QStringLiteral("steps"), steps},
        {QStringLiteral("differences"), changesJson(plan.differences)},
        {QStringLiteral("testMode"), testModeOn(record)},
        {QStringLiteral("addressHolder"), holder},
        {QStringLiteral("kept"), changesJson(plan.kept)},
        {QStringLiteral("refusal"),
         plan.refused() ? QJsonValue(QString::fromStdString(refusal)) : QJsonValue()},
        {QStringLiteral("refusedField"),
         plan.refusedField ? QJsonValue(QString::fromStdString(configFieldName(*plan.refusedField)))
                           : QJsonValue()},
        {QStringLiteral("otherNode"), plan.otherNode},
        {QStringLiteral("otherFirmware"), plan.otherFirmware},
        {QStringLiteral("otherReceivers"), plan.otherReceivers},
    };
}

std::string PrintingObserver::prefix(int step) const {
    return label_ + "step " + std::to_string(step + 1) + "/" + std::to_string(plan_.steps.size()) +
           ": ";
}

void PrintingObserver::stepStarted(int step, const PlanStep& planned) {
    std::cout << prefix(step) << "sending " << stepKindName(planned.kind) << " ("
              << changesText(planned.changes) << ")\n"
              << std::flush;
}

void PrintingObserver::stepAnswered(int step, const NodeRecord&) {
    const PlanStep& planned = plan_.steps[static_cast<std::size_t>(step)];
    std::cout << prefix(step) << "answered" << (planned.restarts ? "; the node restarts" : "")
              << "\n"
              << std::flush;
}

void PrintingObserver::waitingForRestart(int step, const std::string& address,
                                         std::chrono::seconds elapsed) {
    std::cout << prefix(step) << "waiting for the node at " << address << " (" << elapsed.count()
              << " s)\n"
              << std::flush;
}

void PrintingObserver::backAfterRestart(int step, const NodeRecord& answered,
                                        std::chrono::seconds elapsed) {
    std::cout << prefix(step) << "the node is back at " << answered.addr.value_or("") << " after "
              << elapsed.count() << " s\n"
              << std::flush;
}

void PrintingObserver::stepSettled(int step, StepOutcome outcome) {
    std::cout << prefix(step) << outcomeWords(outcome) << "\n" << std::flush;
}

void PrintingObserver::stepHeldBack(int step, int neededStep) {
    std::cout << prefix(step) << "not sent: it needs step " << stepName(plan_, neededStep)
              << " confirmed\n"
              << std::flush;
}

void PrintingObserver::foundElsewhere(int step, const std::string& address) {
    std::cout << prefix(step) << "the node answered a broadcast from " << address << "\n"
              << std::flush;
}

std::string outcomeWords(StepOutcome outcome) {
    switch (outcome) {
        case StepOutcome::Confirmed:
            return "confirmed";
        case StepOutcome::SentNotConfirmed:
            return "sent, not confirmed";
        case StepOutcome::NotSent:
            return "not sent";
    }
    return {};
}

std::string applyReport(const Plan& plan, const ApplyResult& result) {
    std::string text;
    for (const StepOutcome outcome :
         {StepOutcome::Confirmed, StepOutcome::SentNotConfirmed, StepOutcome::NotSent}) {
        std::string list;
        for (const int step : result.stepsWhere(outcome)) {
            list += (list.empty() ? "" : ", ") + stepName(plan, step);
        }
        text += outcomeWords(outcome) + ": " + (list.empty() ? "none" : list) + "\n";
    }
    if (!result.finalPolled) {
        text += "still differs: not known (no closing poll)\n";
    } else {
        text +=
            "still differs: " +
            (result.stillDiffers.empty() ? std::string("none") : changesText(result.stillDiffers)) +
            "\n";
    }
    return text;
}

void PrintingObserver::gaveUp(int step, const std::string& address, std::chrono::seconds elapsed) {
    std::cout << prefix(step) << "no answer at " << address << " for " << elapsed.count()
              << " s: gave up\n"
              << std::flush;
}

}  // namespace tally::cli
