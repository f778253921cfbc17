// The English lines of the studio plan's findings, as `tally-cli check --plan` prints them: a
// planned node named by name, address and MAC pair, drift as "field node-value, plan plan-value".
// No network.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include "cli/finding_output.h"

namespace tally::cli {
namespace {

const FindingNode kCam{"10.0.0.13", {"0x1a", "0x5"}, "Cam 3, the jib"};
const FindingNode kStranger{"10.0.0.13", {"0x2b", "0x1"}};

struct PlanLineCase {
    const char* name;
    Finding finding;
    std::string line;
};

void PrintTo(const PlanLineCase& c, std::ostream* os) {
    *os << c.name;
}

class PlanFindingLine : public ::testing::TestWithParam<PlanLineCase> {};

TEST_P(PlanFindingLine, NamesThePlannedNodeAndPutsTheValuesInPlace) {
    EXPECT_EQ(findingLine(GetParam().finding), GetParam().line);
}

constexpr Severity P = Severity::Problem;
Finding drift(std::vector<std::string> values) {
    return {P, FindingKind::PlanDrift, {kCam}, std::move(values)};
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PlanFindingLine,
    ::testing::Values(
        PlanLineCase{"Missing",
                     {P, FindingKind::PlanMissing, {kCam}, {}},
                     "problem: Cam 3, the jib (10.0.0.13, 0x1a:0x5): planned node did not answer"},
        PlanLineCase{"Channel", drift({"channel", "2", "4"}),
                     "problem: Cam 3, the jib (10.0.0.13, 0x1a:0x5): channel 2, plan 4"},
        PlanLineCase{"Mode", drift({"mode", "vMix", "BlackMagic"}),
                     "problem: Cam 3, the jib (10.0.0.13, 0x1a:0x5): mode vMix, plan BlackMagic"},
        PlanLineCase{"Input", drift({"inputs", "7", "3", "5"}),
                     "problem: Cam 3, the jib (10.0.0.13, 0x1a:0x5): receiver 5 input 7, plan 3"},
        PlanLineCase{"Dhcp", drift({"dhcp", "on", "off"}),
                     "problem: Cam 3, the jib (10.0.0.13, 0x1a:0x5): DHCP on, plan off"},
        PlanLineCase{"ConfiguredAddress", drift({"configuredAddress", "10.0.0.50", "10.0.0.13"}),
                     "problem: Cam 3, the jib (10.0.0.13, 0x1a:0x5): configured address "
                     "10.0.0.50, plan 10.0.0.13"},
        PlanLineCase{"Switcher", drift({"switcher", "10.0.0.240", "10.0.0.241"}),
                     "problem: Cam 3, the jib (10.0.0.13, 0x1a:0x5): switcher 10.0.0.240, plan "
                     "10.0.0.241"},
        PlanLineCase{"TestMode", drift({"testMode", "on", "off"}),
                     "problem: Cam 3, the jib (10.0.0.13, 0x1a:0x5): test mode on, plan off"},
        PlanLineCase{"AddressTaken",
                     {P, FindingKind::PlanAddressTaken, {kCam, kStranger}, {"10.0.0.13"}},
                     "problem: Cam 3, the jib (10.0.0.13, 0x1a:0x5): the planned address "
                     "10.0.0.13 is taken by 10.0.0.13 (0x2b:0x1)"},
        PlanLineCase{"NotInPlan",
                     {Severity::Note, FindingKind::NotInPlan, {kStranger}, {}},
                     "note: 10.0.0.13 (0x2b:0x1): not in the plan"},
        // A finding of the pre-show check names a planned node the same way.
        PlanLineCase{"CheckFindingOfAPlannedNode",
                     {Severity::Note, FindingKind::Dhcp, {kCam}, {}},
                     "note: Cam 3, the jib (10.0.0.13, 0x1a:0x5): takes its address from DHCP: "
                     "it can change after a restart"}),
    [](const ::testing::TestParamInfo<PlanLineCase>& info) { return info.param.name; });

TEST(PlanFindingJson, ANameOnlyWhereANodeIsPlanned) {
    const QJsonArray findings =
        findingsJson({{P, FindingKind::PlanAddressTaken, {kCam, kStranger}, {"10.0.0.13"}}});
    const QJsonArray nodes = findings[0].toObject()["nodes"].toArray();
    EXPECT_EQ(nodes[0].toObject()["name"].toString(), "Cam 3, the jib");
    EXPECT_EQ(nodes[1].toObject().keys(), (QStringList{"address", "mac"}));
    EXPECT_EQ(findings[0].toObject()["kind"].toString(), "plan-address-taken");
}

}  // namespace
}  // namespace tally::cli
