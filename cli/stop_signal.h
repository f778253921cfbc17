#pragma once
// Ctrl+C (SIGINT) and SIGTERM during a long run (apply): instead of ending the program at once,
// they set a flag that the run looks at between two exchanges, so that it can finish the exchange
// in flight and say what it sent.

#include <atomic>

namespace tally::cli {

// Installs the handlers (once) and returns the flag they set.
const std::atomic<bool>& catchStopSignals();

}  // namespace tally::cli
