#include "app/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace tally {

namespace {

constexpr int kBadUsage = 2;

void describe(QCommandLineParser& parser) {
    parser.setApplicationDescription(QStringLiteral(
        "Configures the transmitters (nodes) of a wireless tally-light system over UDP port "
        "5454.\nThe network card that faces the nodes is chosen in the first window; the tool "
        "takes no other arguments. Qt's standard options, such as -platform NAME, are "
        "accepted."));
    // Not addHelpOption(): its --help-all would promise Qt's options, which this parse never sees.
    parser.addOption(QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Displays this help.")));
    parser.addVersionOption();
}

}  // namespace

bool asksForInformation(const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QStringLiteral("-h") || argument == QStringLiteral("--help") ||
            argument == QStringLiteral("-v") || argument == QStringLiteral("--version")) {
            return true;
        }
    }
    return false;
}

std::optional<int> commandLineExit(const QStringList& arguments, std::ostream& out,
                                   std::ostream& err) {
    QCommandLineParser parser;
    describe(parser);
    const std::string program = QCoreApplication::applicationName().toStdString();
    const std::string seeHelp = " See " + program + " --help.\n";
    if (!parser.parse(arguments)) {
        err << program << ": " << parser.errorText().toStdString() << seeHelp;
        return kBadUsage;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        // Qt names the program after argv[0] (a path) or, before QApplication, not at all.
        QString help = parser.helpText();
        help.replace(
            0, help.indexOf(QLatin1Char('\n')),
            QStringLiteral("Usage: %1 [options]").arg(QCoreApplication::applicationName()));
        out << help.toStdString();
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        out << program << ' ' << QCoreApplication::applicationVersion().toStdString() << '\n';
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        err << program << ": Unexpected argument '"
            << parser.positionalArguments().front().toStdString() << "'." << seeHelp;
        return kBadUsage;
    }
    return std::nullopt;
}

}  // namespace tally
