#include "cli/stop_signal.h"

#include <csignal>

namespace tally::cli {

namespace {

// Lock-free, so that setting it from a signal handler is safe.
std::atomic<bool> stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void onStopSignal(int) {
    stopRequested.store(true);
}

}  // namespace

const std::atomic<bool>& catchStopSignals() {
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
    return stopRequested;
}

}  // namespace tally::cli
