#pragma once
// What /proc tells about this process: open files, threads and memory. Linux only, like the
// figures that use it.

#include <string>

namespace tally::bench {

struct ProcessStats {
    int openFiles = -1;    // entries of /proc/self/fd
    int threads = -1;      // "Threads:" of /proc/self/status
    long residentKb = -1;  // "VmRSS:"
    long peakKb = -1;      // "VmHWM:"
};

ProcessStats processStats();

std::string describe(const ProcessStats& stats);

}  // namespace tally::bench
