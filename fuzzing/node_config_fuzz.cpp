// The reader of node configuration files: any bytes give either a configuration that a node may
// take or the field that is refused, never a crash. What it accepts passes the same checks as a
// configuration about to be saved, and writing it and reading it back gives the same values.

#include <QByteArray>
#include <cstdint>

#include "fuzzing/table_checks.h"
#include "rules/node_config.h"

namespace {

using tally::fuzz::require;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const tally::ConfigRead read = tally::parseConfig(bytes);

    if (!read.config) {
        require(!read.problem.reason.empty(), "a refused file names no reason");
        return 0;
    }
    const tally::NodeConfig& config = *read.config;
    require(!tally::configProblem(config).has_value(), "accepted a value no file may hold");
    require(config.channel >= 1 && config.channel <= 7, "accepted a channel outside 1..7");
    require(config.mode >= 0 && config.mode <= 3, "accepted a mode without a name");
    require(config.receivers == 9 || config.receivers == 20, "accepted a receiver count");
    for (std::size_t k = 0; k < config.inputs.size(); ++k) {
        require(config.inputs[k] >= 0 && config.inputs[k] <= 255, "accepted an input past 255");
        if (config.receivers == 9 && k >= 9) {
            require(config.inputs[k] == 0, "accepted an input for a receiver the node lacks");
        }
    }

    // What was read is what a save writes back.
    const tally::ConfigRead again = tally::parseConfig(tally::configJson(config));
    require(again.config.has_value(), "a written configuration is refused when read back");
    require(*again.config == config, "a configuration changed on its way through a file");
    return 0;
}
