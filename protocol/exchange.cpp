// Placeholder until the UDP exchange lands.
#include "protocol/exchange.h"

namespace tally {

ExchangeReport writefile(std::string_view IPlisten, std::string_view, const Opcode& SOpcode,
                         const Payload& Smsg, NodeTable&, int&) {
    ExchangeReport report;
    report.frameBuilt = requestFrame(IPlisten, SOpcode, Smsg).has_value();
    return report;
}

}  // namespace tally
