#include "bench/quiet_output.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace tally::bench {

namespace {

void criticalOnly(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
    }
}

}  // namespace

void keepQtMessagesOutOfTheTable() {
    qInstallMessageHandler(criticalOnly);
}

PrivateRuntimeDir::PrivateRuntimeDir() {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::string pattern = (base / "tally-bench-XXXXXX").string();
    // mkdtemp creates the folder with mode 0700, as Qt expects of a runtime folder.
    if (::mkdtemp(pattern.data()) == nullptr) return;
    path_ = pattern;
    ::setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
}

PrivateRuntimeDir::~PrivateRuntimeDir() {
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace tally::bench
