// tally-bench: prints the exchange's and the decoder's figures beside their goals. Loopback only.

#include <cstdio>
#include <string>
#include <vector>

#include "bench/figures.h"

int main() {
    using namespace tally::bench;
    std::vector<Figure> figures;
    figures.push_back(returnDelay());
    figures.push_back(broadcastRound(254, 10));
    figures.push_back(broadcastRound(1022, 10));
    figures.push_back(decodeAndMerge(1022));

    std::printf("%-70s | %-10s | %s\n", "figure", "goal", "measured");
    std::printf("%s\n", std::string(120, '-').c_str());
    for (const Figure& figure : figures) {
        std::printf("%-70s | %-10s | %s%s\n", figure.name.c_str(), figure.goal.c_str(),
                    figure.measured.c_str(), figure.met ? "" : "  (goal missed)");
    }
    return 0;
}
