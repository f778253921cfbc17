#pragma once
// The benchmark's figures. Each runs on loopback only (127.2.0.0/16, apart from the tests'
// 127.1.0.0/16) and returns what it measured as text, with the goal beside it.

#include <string>
#include <vector>

namespace tally::bench {

struct Figure {
    std::string name;
    std::string goal;
    std::string measured;
    bool met = false;
};

// Median, over 20 exchanges with one node, of the time from the node's reply to writefile's
// return, as a ratio to the 0.3 s silence.
Figure returnDelay();

// `nodes` emulated nodes answer one broadcast poll at once, `rounds` times: records merged.
Figure broadcastRound(int nodes, int rounds);

// Decoding and merging `replies` status replies into an empty table through the collector.
Figure decodeAndMerge(int replies);

// `exchanges` consecutive writefile calls with one node: open files, threads and resident memory
// after the first and after the last. Takes 0.3 s per exchange, so it runs only when asked for.
Figure soak(int exchanges);

// The real tool in a child process: median time from process start to the main window filled
// with one node, as a ratio to the 0.6 s of the two start-up collections.
Figure startupTime(int runs);

// The real tool in a child process facing `nodes` emulated nodes: its peak resident memory.
Figure peakMemory(int nodes);

}  // namespace tally::bench
