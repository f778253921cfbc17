// A poll compared with a studio plan: a table of studios (missing, drift per field, not in the
// plan, an address taken, clean), then how the plan's findings join the pre-show check's.

#include "rules/plan_check.h"

#include <gtest/gtest.h>

#include <functional>

namespace tally {
namespace {

constexpr Severity P = Severity::Problem;
constexpr Severity N = Severity::Note;

NodeRecord record(int host) {
    NodeRecord r;
    r.addr = "10.0.0." + std::to_string(host);
    r.MACad = {"0x1a", "0x" + std::to_string(host - 10)};
    r.IP_ATEM = "10.0.0.240";
    r.Tally_Ren[0] = 20;
    for (int k = 1; k <= 20; ++k) r.Tally_Ren[static_cast<std::size_t>(k)] = k;
    r.Channel = host - 10;
    r.FW_NAMBER = {"43", "5"};
    r.Multi_Mode = 1;
    r.addrEPP = *r.addr;
    return r;
}

// The entry that a node's record gives, named.
PlanEntry entryOf(const NodeRecord& r, const std::string& name) {
    const ConfigRead read = configOf(r, "tally-cli 1", "2026-12-15T13:40:00Z");
    EXPECT_TRUE(read.config) << read.problem.field;
    return {name, *read.config};
}

// Cam 1 at 10.0.0.11 (0x1a:0x1) on channel 1, Cam 2 at 10.0.0.12 (0x1a:0x2) on channel 2.
struct Studio {
    StudioPlan plan{"Studio", {entryOf(record(11), "Cam 1"), entryOf(record(12), "Cam 2")}};
    std::vector<CheckedNode> nodes{{record(11), true}, {record(12), true}};
};

FindingNode cam(int host) {
    return {"10.0.0." + std::to_string(host),
            {"0x1a", "0x" + std::to_string(host - 10)},
            "Cam " + std::to_string(host - 10)};
}

struct PlanCase {
    const char* name;
    std::function<void(Studio&)> change;
    std::vector<Finding> expected;
};

void PrintTo(const PlanCase& c, std::ostream* out) {
    *out << c.name;
}

class PlanComparison : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PlanComparison, FindsWhatDiffersFromThePlan) {
    Studio studio;
    GetParam().change(studio);
    EXPECT_EQ(planFindings(studio.plan, studio.nodes), GetParam().expected);
}

auto editNode(int index, std::function<void(NodeRecord&)> edit) {
    return [index, edit](Studio& s) { edit(s.nodes[static_cast<std::size_t>(index)].record); };
}
auto editEntry(int index, std::function<void(NodeConfig&)> edit) {
    return
        [index, edit](Studio& s) { edit(s.plan.entries[static_cast<std::size_t>(index)].config); };
}
Finding drift(int host, std::vector<std::string> values) {
    return {P, FindingKind::PlanDrift, {cam(host)}, std::move(values)};
}

INSTANTIATE_TEST_SUITE_P(
    Studios, PlanComparison,
    ::testing::Values(
        PlanCase{"Clean", [](Studio&) {}, {}},
        PlanCase{"MissingNodeNamedAtItsPlannedAddress",
                 [](Studio& s) { s.nodes.pop_back(); },
                 {{P, FindingKind::PlanMissing, {cam(12)}, {}}}},
        PlanCase{"StoppedNodeIsMissingWhereItWasLastHeard",
                 [](Studio& s) {
                     s.nodes[1].answering = false;
                     s.nodes[1].record.addr = "10.0.0.99";
                 },
                 {{P, FindingKind::PlanMissing,
                   {{"10.0.0.99", {"0x1a", "0x2"}, "Cam 2"}}, {}}}},
        PlanCase{"ChannelDrift", editNode(1, [](NodeRecord& r) { r.Channel = 4; }),
                 {drift(12, {"channel", "4", "2"})}},
        PlanCase{"ModeDrift", editNode(0, [](NodeRecord& r) { r.Mixer_type = 1; }),
                 {drift(11, {"mode", "vMix", "BlackMagic"})}},
        PlanCase{"UnnamedModeDrift", editNode(0, [](NodeRecord& r) { r.Mixer_type = 9; }),
                 {drift(11, {"mode", "9", "BlackMagic"})}},
        PlanCase{"InputDriftOnePerReceiver",
                 editNode(0,
                          [](NodeRecord& r) {
                              r.Tally_Ren[3] = 7;
                              r.Tally_Ren[20] = 0;
                          }),
                 {drift(11, {"inputs", "7", "3", "3"}), drift(11, {"inputs", "0", "20", "20"})}},
        // The map means nothing outside BlackMagic: a vMix entry's inputs are not compared.
        PlanCase{"InputsOfAVmixEntryAreNotCompared",
                 [](Studio& s) {
                     s.plan.entries[0].config.mode = 1;
                     s.nodes[0].record.Mixer_type = 1;
                     s.nodes[0].record.Tally_Ren[3] = 7;
                 },
                 {}},
        // Receivers a nine-receiver node does not serve report nothing that counts.
        PlanCase{"UnservedReceiversAreNotCompared",
                 [](Studio& s) {
                     s.nodes[0].record.Tally_Ren[0] = 9;
                     s.plan.entries[0] = entryOf(s.nodes[0].record, "Cam 1");
                     s.nodes[0].record.Tally_Ren[15] = 99;
                 },
                 {}},
        PlanCase{"DhcpDrift", editNode(1, [](NodeRecord& r) { r.DHCP = 1; }),
                 {drift(12, {"dhcp", "on", "off"})}},
        PlanCase{"ConfiguredAddressDrift",
                 editNode(1, [](NodeRecord& r) { r.addrEPP = "10.0.0.50"; }),
                 {drift(12, {"configuredAddress", "10.0.0.50", "10.0.0.12"})}},
        PlanCase{"ConfiguredAddressOfADhcpEntryIsNotCompared",
                 [](Studio& s) {
                     s.plan.entries[1].config.dhcp = true;
                     s.nodes[1].record.DHCP = 1;
                     s.nodes[1].record.addrEPP = "10.0.0.50";
                 },
                 {}},
        PlanCase{"SwitcherDrift", editEntry(0, [](NodeConfig& c) { c.switcher = "10.0.0.241"; }),
                 {drift(11, {"switcher", "10.0.0.240", "10.0.0.241"})}},
        PlanCase{"TestModeOnIsDrift", editNode(1, [](NodeRecord& r) { r.testmode = 1; }),
                 {drift(12, {"testMode", "on", "off"})}},
        PlanCase{"SeveralFieldsOneFindingEachInFieldOrder",
                 editNode(0,
                          [](NodeRecord& r) {
                              r.IP_ATEM = "10.0.0.241";
                              r.Channel = 7;
                          }),
                 {drift(11, {"channel", "7", "1"}),
                  drift(11, {"switcher", "10.0.0.241", "10.0.0.240"})}},
        // Firmware and receiver count are there to check against, not to be set: no drift.
        PlanCase{"FirmwareIsNoDrift", editNode(0, [](NodeRecord& r) { r.FW_NAMBER = {"43", "6"}; }),
                 {}},
        PlanCase{"NodeNotInThePlanIsANote",
                 [](Studio& s) { s.nodes.push_back({record(13), true}); },
                 {{N, FindingKind::NotInPlan, {{"10.0.0.13", {"0x1a", "0x3"}}}, {}}}},
        PlanCase{"StoppedNodeNotInThePlanIsNotANote",
                 [](Studio& s) { s.nodes.push_back({record(13), false}); },
                 {}},
        // Cam 2 is off; a stranger answers from its address: missing, and its address is taken.
        PlanCase{"AddressTakenByAStranger",
                 [](Studio& s) {
                     NodeRecord stranger = record(13);
                     stranger.addr = "10.0.0.12";
                     stranger.addrEPP = "10.0.0.12";
                     s.nodes[1] = {stranger, true};
                 },
                 {{P, FindingKind::PlanMissing, {cam(12)}, {}},
                  {P, FindingKind::PlanAddressTaken,
                   {cam(12), {"10.0.0.12", {"0x1a", "0x3"}}}, {"10.0.0.12"}},
                  {N, FindingKind::NotInPlan, {{"10.0.0.12", {"0x1a", "0x3"}}}, {}}}},
        // Cam 1 answers from Cam 2's address beside Cam 2 (listed after it, so a lookup that
        // keeps one node per address finds Cam 2 alone): drift for Cam 1, and Cam 2's address is
        // taken by Cam 1, named as such.
        PlanCase{"AddressTakenByAnotherPlannedNode",
                 [](Studio& s) {
                     std::swap(s.nodes[0], s.nodes[1]);
                     s.nodes[1].record.addr = "10.0.0.12";
                     s.nodes[1].record.addrEPP = "10.0.0.12";
                 },
                 {{P, FindingKind::PlanDrift,
                   {{"10.0.0.12", {"0x1a", "0x1"}, "Cam 1"}},
                   {"configuredAddress", "10.0.0.12", "10.0.0.11"}},
                  {P, FindingKind::PlanAddressTaken,
                   {cam(12), {"10.0.0.12", {"0x1a", "0x1"}, "Cam 1"}}, {"10.0.0.12"}}}}),
    [](const ::testing::TestParamInfo<PlanCase>& info) { return info.param.name; });

// The plan's findings join the check's: problems first, the check's test mode problem said
// once (as drift), a planned node that stopped answering missing and not also stopped, and every
// planned node that a check finding names carries its name.
TEST(PlanCheck, JoinsThePreShowCheckAndNamesPlannedNodes) {
    Studio studio;
    studio.nodes[0].record.testmode = 1;
    studio.nodes[1].record.DHCP = 1;  // the plan wants DHCP too: only the check's note
    studio.plan.entries[1].config.dhcp = true;
    studio.plan.entries.push_back(entryOf(record(15), "Cam 5"));
    studio.nodes.push_back({record(13), true});   // not in the plan
    studio.nodes.push_back({record(14), false});  // not in the plan, stopped
    studio.nodes.push_back({record(15), false});  // Cam 5, stopped
    const InterfaceScope scope{"10.0.0.1", "255.255.255.0"};

    const std::vector<Finding> expected{
        {P, FindingKind::PlanMissing, {cam(15)}, {}},
        drift(11, {"testMode", "on", "off"}),
        {N, FindingKind::Dhcp, {cam(12)}, {}},
        {N, FindingKind::StoppedAnswering, {{"10.0.0.14", {"0x1a", "0x4"}}}, {}},
        {N, FindingKind::NotInPlan, {{"10.0.0.13", {"0x1a", "0x3"}}}, {}},
    };
    EXPECT_EQ(planCheck(studio.plan, studio.nodes, scope, {}), expected);
}

TEST(PlanCheck, FindingIdsAreStable) {
    EXPECT_EQ(findingId(FindingKind::PlanMissing), "plan-missing");
    EXPECT_EQ(findingId(FindingKind::PlanDrift), "plan-drift");
    EXPECT_EQ(findingId(FindingKind::PlanAddressTaken), "plan-address-taken");
    EXPECT_EQ(findingId(FindingKind::NotInPlan), "not-in-plan");
}

}  // namespace
}  // namespace tally
