// tally-bench: prints the exchange's, the decoder's and the whole tool's figures beside their
// goals. Loopback only.
//   tally-bench            the figures
//   tally-bench --soak [N] N consecutive exchanges (default 10000; 0.3 s each, so about 50 min)

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/figures.h"
#include "bench/tool_run.h"

namespace {

void print(const std::vector<tally::bench::Figure>& figures) {
    std::printf("%-80s | %-10s | %s\n", "figure", "goal", "measured");
    std::printf("%s\n", std::string(130, '-').c_str());
    for (const tally::bench::Figure& figure : figures) {
        std::printf("%-80s | %-10s | %s%s\n", figure.name.c_str(), figure.goal.c_str(),
                    figure.measured.c_str(), figure.met ? "" : "  (goal missed)");
    }
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tally::bench;
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == kToolChildFlag && argc == 5) {
        return runToolChild(argv[2], argv[3], std::atoll(argv[4]));
    }
    std::vector<Figure> figures;
    if (mode == "--soak") {
        const int exchanges = argc > 2 ? std::atoi(argv[2]) : 10000;
        if (exchanges < 2) {
            std::fprintf(stderr, "usage: tally-bench --soak [N], N >= 2\n");
            return 2;
        }
        figures.push_back(soak(exchanges));
    } else if (mode.empty()) {
        figures.push_back(returnDelay());
        figures.push_back(broadcastRound(254, 10));
        figures.push_back(broadcastRound(1022, 10));
        figures.push_back(decodeAndMerge(1022));
        figures.push_back(startupTime(5));
        figures.push_back(peakMemory(254));
    } else {
        std::fprintf(stderr, "usage: tally-bench [--soak [N]]\n");
        return 2;
    }
    print(figures);
    return 0;
}
