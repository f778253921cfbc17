#include "bench/process_stats.h"

#include <dirent.h>

#include <fstream>
#include <iomanip>
#include <sstream>

namespace tally::bench {

namespace {

int countOpenFiles() {
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return -1;
    int count = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] != '.') ++count;
    }
    ::closedir(dir);
    return count - 1;  // the directory stream itself
}

}  // namespace

ProcessStats processStats() {
    ProcessStats stats;
    stats.openFiles = countOpenFiles();
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        std::istringstream fields(line);
        std::string name;
        long value = 0;
        fields >> name >> value;
        if (name == "Threads:") stats.threads = static_cast<int>(value);
        if (name == "VmRSS:") stats.residentKb = value;
        if (name == "VmHWM:") stats.peakKb = value;
    }
    return stats;
}

std::string describe(const ProcessStats& stats) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << stats.openFiles << " fds, " << stats.threads
         << " threads, " << stats.residentKb / 1024.0 << " MiB RSS";
    return text.str();
}

}  // namespace tally::bench
