// tally-cli: every node command of tally-config from a terminal or a script.

#include <QCoreApplication>

#include "cli/command_line.h"

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tally-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TALLY_VERSION));
    return tally::cli::run(QCoreApplication::arguments());
}
