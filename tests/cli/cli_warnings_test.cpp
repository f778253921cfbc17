// tally-cli's warning lines about an exchange, from the exchange's report.

#include <gtest/gtest.h>

#include "cli/node_exchange.h"

namespace tally::cli {
namespace {

struct WarningCase {
    const char* name;
    ExchangeReport report;
    std::vector<std::string> warnings;
    std::vector<std::string> thisComputer{};  // the machine's addresses beside --from
};

void PrintTo(const WarningCase& c, std::ostream* os) {
    *os << c.name;
}

ExchangeReport heard() {
    ExchangeReport report;
    report.frameBuilt = report.listening = report.sent = true;
    report.dropped = 0;
    return report;
}

ExchangeReport with(const std::function<void(ExchangeReport&)>& change) {
    ExchangeReport report = heard();
    change(report);
    return report;
}

const std::string kCut = " kept sending to port 5454; replies were taken for 3 s only";

class ExchangeWarnings : public ::testing::TestWithParam<WarningCase> {};

TEST_P(ExchangeWarnings, OneLineEach) {
    const WarningCase& c = GetParam();
    EXPECT_EQ(exchangeWarnings(c.report, "127.0.0.1", "127.4.1.10", c.thisComputer), c.warnings);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, ExchangeWarnings,
    ::testing::Values(
        WarningCase{"Quiet", heard(), {}},
        WarningCase{"PlatformDoesNotTellDrops", with([](auto& r) { r.dropped = -1; }), {}},
        WarningCase{"NotSent",
                    with([](auto& r) { r.sent = false; }),
                    {"the request to 127.4.1.10 could not be sent from 127.0.0.1"}},
        WarningCase{"NoisyHost",
                    with([](auto& r) {
                        r.cutShort = true;
                        r.busiestSender = "127.4.1.99";
                    }),
                    {"127.4.1.99" + kCut}},
        WarningCase{"NoisyThisComputer",
                    with([](auto& r) {
                        r.cutShort = true;
                        r.busiestSender = "127.0.0.1";
                    }),
                    {"this computer, 127.0.0.1," + kCut}},
        // --from is one address of this computer and another program sends from a second one.
        WarningCase{"NoisyOtherAddressOfThisComputer",
                    with([](auto& r) {
                        r.cutShort = true;
                        r.busiestSender = "192.0.2.2";
                    }),
                    {"this computer, 192.0.2.2," + kCut},
                    {"127.0.0.1", "192.0.2.2"}},
        WarningCase{"NoisyHostBesideThisComputer",
                    with([](auto& r) {
                        r.cutShort = true;
                        r.busiestSender = "192.0.2.3";
                    }),
                    {"192.0.2.3" + kCut},
                    {"127.0.0.1", "192.0.2.2"}},
        WarningCase{"NoisyUnknown", with([](auto& r) { r.cutShort = true; }), {"something" + kCut}},
        WarningCase{"SameMacPair",
                    with([](auto& r) {
                        r.sameMac = {{{"0x1a", "0x5"}, {"127.4.1.10", "127.4.1.11"}}};
                    }),
                    {"MAC pair 0x1a:0x5 answered from 127.4.1.10, 127.4.1.11 (nodes built with "
                     "the same pair?); one record is shown for it"}},
        WarningCase{"DroppedWithTheBufferCapped",
                    with([](auto& r) {
                        r.dropped = 12;
                        r.receiveBufferShort = true;
                    }),
                    {"12 datagrams were dropped at this computer because its receive buffer was "
                     "full, so replies may be missing; raise net.core.rmem_max (see the README's "
                     "troubleshooting)"}},
        // The buffer got what was asked for: a larger system maximum would change nothing.
        WarningCase{"DroppedWithTheWholeBuffer",
                    with([](auto& r) { r.dropped = 12; }),
                    {"12 datagrams were dropped at this computer because its receive buffer was "
                     "full, so replies may be missing; poll again"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tally::cli
