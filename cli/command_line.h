#pragma once
// The command line: which command, its arguments and options, and the help texts.

#include <QStringList>

namespace tally::cli {

// Parses the whole command line (program name first), runs the command and returns the exit code.
int run(const QStringList& arguments);

}  // namespace tally::cli
