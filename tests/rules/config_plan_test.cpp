// The plan from a configuration file and a node's record: exactly which commands go out, with
// their payloads as literal bytes, in the safe order; what stays; and what refuses the whole plan.

#include "rules/config_plan.h"

#include <gtest/gtest.h>

#include <functional>

namespace tally {
namespace {

// BlackMagic, multi-mode, firmware 43.5, twenty receivers on inputs 1..20, channel 1, static
// address 10.0.0.7, switcher 10.0.0.240.
NodeRecord baseRecord() {
    NodeRecord record;
    record.addr = "10.0.0.7";
    record.MACad = {"0x1a", "0x1"};
    record.IP_ATEM = "10.0.0.240";
    // Slot 0 of Tally_Ren holds the receiver count and slots 1..20 the input each receiver shows;
    // the loop maps receiver n to input n, which is the same map as kInputs.
    record.Tally_Ren[0] = 20;
    for (int n = 1; n <= 20; ++n) record.Tally_Ren[static_cast<std::size_t>(n)] = n;
    record.Channel = 1;
    // Firmware comes as major and minor strings; the cases below change only the minor part, to
    // "3" for the repeater refusal and to "10" to mark other firmware.
    record.FW_NAMBER = {"43", "5"};
    // Per the expectations further down, Mixer_type 0 is the BlackMagic side and 1 is vMix: a node
    // with 1 and a file with mode 0 describe the mode change as "vMix" -> "BlackMagic".
    record.Mixer_type = 0;
    record.Multi_Mode = 1;
    record.addrEPP = "10.0.0.7";
    return record;
}

// Builds the file side the way a saved file would be made from a record; the result's config is
// dereferenced without a check, so every case relies on configOf producing a config for the base
// record.
NodeConfig configFrom(const NodeRecord& record) {
    return *configOf(record, "test 1", "2026-12-15T13:40:00Z").config;
}

// The receiver payload is the count, every input slot, then a channel code; the cases show that
// code as (channel - 1) * 20, so channel 1 gives 0, 2 gives 20, 3 gives 40 and 7 gives 120.
Command receivers(std::vector<int> countInputsCode) {
    return {opcode::ReceiverSettings, std::move(countInputsCode)};
}
// Only the fifth byte varies with the requested mode; the four leading zeros and the trailing 40,
// 41 are the same in every expected mixer command.
Command mixer(int mode) {
    return {opcode::MixerMode, {0, 0, 0, 0, mode, 40, 41}};
}
// As the cases build it, the network payload is the node's address as four octets, a DHCP byte (0
// or 1), 41, the switcher's four octets, then 40, 41.
Command network(std::vector<int> payload) {
    return {opcode::NetworkSettings, std::move(payload)};
}
// The identity map of the base record, receiver n on input n, for cases whose map is unchanged.
const std::vector<int> kInputs = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                  11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
// Count first, then the inputs exactly as passed, then the code; the nine-receiver case still
// passes twenty inputs, so the expected payload keeps twenty slots even when the count is 9.
std::vector<int> receiverPayload(int count, std::vector<int> inputs, int code) {
    std::vector<int> payload{count};
    payload.insert(payload.end(), inputs.begin(), inputs.end());
    payload.push_back(code);
    return payload;
}

// Each case starts from two copies of the base record, one reported by the node and one turned
// into the file, and lets a lambda change either; an empty lambda leaves that side as the base, so
// the SameSendsNothing case compares identical sides.
struct PlanCase {
    const char* name;
    std::function<void(NodeRecord&)> node;  // the target as it reports itself
    std::function<void(NodeConfig&)> file;  // the file, from the base record
    // Passed to planConfig as its only option; when false, address and DHCP changes in the file
    // are not sent.
    bool withAddress = false;
    std::vector<Command> commands;  // in the order they go out
    // Cases that expect a refusal also expect no commands at all.
    Refusal refusal = Refusal::None;
};

// GoogleTest uses this overload to print a failing parameter, so a failure shows the case name
// instead of the raw bytes of the struct.
void PrintTo(const PlanCase& c, std::ostream* out) {
    *out << c.name;
}

class ConfigPlan : public ::testing::TestWithParam<PlanCase> {};

TEST_P(ConfigPlan, SendsExactlyTheseCommandsInThisOrder) {
    const PlanCase& c = GetParam();
    // The file is made from an untouched base record before the case edits it, so every difference
    // between the sides comes from the two lambdas.
    NodeConfig file = configFrom(baseRecord());
    if (c.file) c.file(file);
    NodeRecord node = baseRecord();
    if (c.node) c.node(node);

    // The braces build the options with withAddress as the only member set.
    const Plan plan = planConfig(file, node, {c.withAddress});

    // Refusal and commands are checked separately, so a refused case also fails if any step
    // survives.
    EXPECT_EQ(plan.refusal, c.refusal);
    std::vector<Command> commands;
    // Only the command of each step is compared here; the kind, listed changes, restart flag and
    // answering address are checked by the ConfigPlanSteps tests.
    for (const PlanStep& step : plan.steps) commands.push_back(step.command);
    EXPECT_EQ(commands, c.commands);
}

const auto inputs3To7 = [](NodeConfig& f) { f.inputs[2] = 7; };

// The last argument names each generated test after its case, so the names must stay valid
// GoogleTest test names and unique within the list.
INSTANTIATE_TEST_SUITE_P(Cases, ConfigPlan,
                         ::
                             testing::
                                 Values(PlanCase{"SameSendsNothing", {}, {}, false, {}},
                                        PlanCase{"Channel",
                                                 {},
                                                 [](NodeConfig& f) { f.channel = 3; },
                                                 false,
                                                 {receivers(receiverPayload(20, kInputs, 40))}},
                                        PlanCase{"InputsAndChannelInOneCommand",
                                                 {},
                                                 [](NodeConfig& f) {
                                                     // The file's inputs are zero-based, so index 2 is
                                                     // receiver 3 and index 19 is receiver 20; both input
                                                     // changes and channel 2 (code 20) go out together in
                                                     // a single receiver command.
                                                     f.inputs[2] = 7;
                                                     f.inputs[19] = 0;
                                                     f.channel = 2;
                                                 },
                                                 false,
                                                 {receivers(receiverPayload(
                                                     20, {1,  2,  7,  4,  5,  6,  7,  8,  9,  10,
                                                          11, 12, 13, 14, 15, 16, 17, 18, 19, 0},
                                                     20))}},
                                        PlanCase{"Mode",
                                                 {},
                                                 [](NodeConfig& f) { f.mode = 2; },
                                                 false,
                                                 {mixer(2)}},
                                        PlanCase{
                                            "Switcher",
                                            {},
                                            [](NodeConfig& f) { f.switcher = "10.0.0.250"; },
                                            false,
                                            {network({10, 0, 0, 7, 0, 41, 10, 0, 0, 250, 40, 41})}},
                                        // A clone keeps the target's address and DHCP unless asked.
                                        PlanCase{"AddressAndDhcpKeptByDefault",
                                                 {},
                                                 [](NodeConfig& f) {
                                                     // Without withAddress both changes are held back and
                                                     // nothing is sent; the NameWhatIsKept test shows
                                                     // such values landing in plan.kept.
                                                     f.configuredAddress = "10.0.0.8";
                                                     f.dhcp = true;
                                                 },
                                                 false,
                                                 {}},
                                        PlanCase{
                                            "AddressAndDhcpWithAddress",
                                            {},
                                            [](NodeConfig& f) {
                                                f.configuredAddress = "10.0.0.8";
                                                f.dhcp = true;
                                            },
                                            true,
                                            {network({10, 0, 0, 8, 1, 41, 10, 0, 0, 240, 40, 41})}},
                                        PlanCase{
                                            "KeptAddressStillSendsTheSwitcher",
                                            [](NodeRecord& r) { r.DHCP = 1; },
                                            [](NodeConfig& f) {
                                                f.configuredAddress = "10.0.0.8";
                                                f.dhcp = false;
                                                f.switcher = "10.0.0.250";
                                            },
                                            false,
                                            {network({10, 0, 0, 7, 1, 41, 10, 0, 0, 250, 40, 41})}},
                                        PlanCase{"ReceiversThenModeThenNetwork",
                                                 {},
                                                 [](NodeConfig& f) {
                                                     // Channel 7 gives code 120, and the three commands
                                                     // must come out in this order.
                                                     f.channel = 7;
                                                     f.mode = 3;
                                                     f.switcher = "10.0.0.250";
                                                 },
                                                 false,
                                                 {receivers(receiverPayload(20, kInputs, 120)),
                                                  mixer(3),
                                                  network({10, 0, 0, 7, 0, 41, 10, 0, 0, 250, 40,
                                                           41})}},
                                        // The map is for BlackMagic only: it follows the change
                                        // into BlackMagic, still before the network settings, and
                                        // carries the channel with it.
                                        PlanCase{
                                            "MapAfterTheChangeIntoBlackMagic",
                                            [](NodeRecord& r) { r.Mixer_type = 1; },
                                            [](NodeConfig& f) {
                                                // The node is in vMix (Mixer_type 1), so the mixer
                                                // command to mode 0 goes first and the receiver map
                                                // with channel 2 (code 20) follows it, with the
                                                // network command last.
                                                f.inputs[2] = 7;
                                                f.channel = 2;
                                                f.switcher = "10.0.0.250";
                                            },
                                            false,
                                            {mixer(0),
                                             receivers(receiverPayload(20,
                                                                       {1,  2,  7,  4,  5,  6,  7,
                                                                        8,  9,  10, 11, 12, 13, 14,
                                                                        15, 16, 17, 18, 19, 20},
                                                                       20)),
                                             network({10, 0, 0, 7, 0, 41, 10, 0, 0, 250, 40, 41})}},
                                        PlanCase{
                                            "ChannelBeforeTheChangeIntoBlackMagicWhenTheMapMatches",
                                            [](NodeRecord& r) { r.Mixer_type = 1; },
                                            [](NodeConfig& f) { f.channel = 2; },
                                            false,
                                            {receivers(receiverPayload(20, kInputs, 20)),
                                             mixer(0)}},
                                        // A file in vMix: its map means nothing, so the node keeps
                                        // its own.
                                        PlanCase{"FileInVmixKeepsTheNodesMap",
                                                 {},
                                                 [](NodeConfig& f) {
                                                     // Mode 1 is vMix here, so only the mixer command
                                                     // goes out and the change of receiver 3 to input 7
                                                     // is not sent.
                                                     f.mode = 1;
                                                     f.inputs[2] = 7;
                                                 },
                                                 false,
                                                 {mixer(1)}},
                                        PlanCase{"NineReceiverNodeTakesAMapOfNine",
                                                 [](NodeRecord& r) {
                                                     // The node reports nine receivers and clears slots
                                                     // 10..20, so its map matches a nine-slot file.
                                                     r.Tally_Ren[0] = 9;
                                                     for (int n = 10; n <= 20; ++n)
                                                         r.Tally_Ren[static_cast<std::size_t>(n)] =
                                                             0;
                                                 },
                                                 [](NodeConfig& f) {
                                                     // Indices 9..19 are receivers 10..20, cleared to
                                                     // match the node; only receiver 1 moves to input 5,
                                                     // and channel 1 gives code 0 after the nine real
                                                     // inputs and eleven zeros.
                                                     for (int k = 9; k < 20; ++k)
                                                         f.inputs[static_cast<std::size_t>(k)] = 0;
                                                     f.inputs[0] = 5;
                                                 },
                                                 false,
                                                 {receivers(receiverPayload(9, {5, 2, 3, 4, 5, 6, 7,
                                                                                8, 9, 0, 0, 0, 0, 0,
                                                                                0, 0, 0, 0, 0, 0},
                                                                            0))}},
                                        // Refusals stop the whole plan, also the steps that would
                                        // come before the refused one.
                                        PlanCase{"NineReceiverNodeRefusesReceiverTen",
                                                 [](NodeRecord& r) { r.Tally_Ren[0] = 9; },
                                                 [](NodeConfig& f) { f.channel = 2; },
                                                 false,
                                                 {},
                                                 Refusal::NineReceivers},
                                        PlanCase{"NoMultiModeRefusesEvenTheChannel",
                                                 [](NodeRecord& r) { r.Multi_Mode = 0; },
                                                 [](NodeConfig& f) {
                                                     // A node that is not multi-mode refuses the plan,
                                                     // and the channel change that needs no mode switch
                                                     // is dropped with it.
                                                     f.channel = 2;
                                                     f.mode = 1;
                                                 },
                                                 false,
                                                 {},
                                                 Refusal::NotMultiMode},
                                        PlanCase{"RepeaterNeedsFirmware434",
                                                 [](NodeRecord& r) {
                                                     // With firmware 43.3 a move to mode 2 is refused,
                                                     // while the base firmware 43.5 lets the Mode case
                                                     // send mixer(2).
                                                     r.FW_NAMBER = {"43", "3"};
                                                 },
                                                 [](NodeConfig& f) {
                                                     f.channel = 2;
                                                     f.mode = 2;
                                                 },
                                                 false,
                                                 {},
                                                 Refusal::RepeaterFirmware},
                                        PlanCase{"NoNode",
                                                 [](NodeRecord& r) { r = placeholderRecord(); },
                                                 {},
                                                 false,
                                                 {},
                                                 Refusal::NoNode}),
                         [](const ::testing::TestParamInfo<PlanCase>& info) {
                             // Uses each case's name as the generated test's suffix.
                             return info.param.name;
                         });

// What the plan tells a person: each step's fields, old -> new, and where the node answers next.
TEST(ConfigPlanSteps, DescribeTheirFieldsAndWhereTheNodeAnswers) {
    // The node is in vMix and the file in BlackMagic with receiver 3 on input 7, channel 2 and a
    // new address, planned with withAddress, so all three step kinds appear.
    NodeRecord node = baseRecord();
    node.Mixer_type = 1;
    NodeConfig file = configFrom(baseRecord());
    file.inputs[2] = 7;
    file.channel = 2;
    file.configuredAddress = "10.0.0.8";

    const Plan plan = planConfig(file, node, {true});

    // Three steps in the order mixer, receivers, network; ASSERT stops the test here so the
    // indexing below stays in range.
    ASSERT_EQ(plan.steps.size(), 3u);
    EXPECT_EQ(plan.steps[0].kind, StepKind::MixerMode);
    // A field change carries the field, a receiver number (0 where it does not apply), and the old
    // and new values as text; the mode is shown by mixer name.
    EXPECT_EQ(plan.steps[0].changes,
              (std::vector<FieldChange>{{ConfigField::Mode, 0, "vMix", "BlackMagic"}}));
    // The mixer step restarts the node, yet the node still answers at its old address afterwards.
    EXPECT_TRUE(plan.steps[0].restarts);
    EXPECT_EQ(plan.steps[0].answersAt, "10.0.0.7");
    EXPECT_EQ(plan.steps[1].kind, StepKind::ReceiverSettings);
    // The channel is listed before the inputs, and the input change is numbered 3, one-based, for
    // f.inputs[2].
    EXPECT_EQ(plan.steps[1].changes, (std::vector<FieldChange>{{ConfigField::Channel, 0, "1", "2"},
                                                               {ConfigField::Input, 3, "3", "7"}}));
    // Changing receivers does not restart the node.
    EXPECT_FALSE(plan.steps[1].restarts);
    EXPECT_EQ(plan.steps[2].kind, StepKind::NetworkSettings);
    EXPECT_EQ(
        plan.steps[2].changes,
        (std::vector<FieldChange>{{ConfigField::ConfiguredAddress, 0, "10.0.0.7", "10.0.0.8"}}));
    // Only after the network step does the node answer at the file's address.
    EXPECT_EQ(plan.steps[2].answersAt, "10.0.0.8");
    // Every difference was sent, so nothing is kept, and the matching MAC means the file belongs
    // to this node.
    EXPECT_TRUE(plan.kept.empty());
    EXPECT_FALSE(plan.otherNode);
}

TEST(ConfigPlanSteps, NameWhatIsKeptAndWhereTheFileCameFrom) {
    NodeRecord node = baseRecord();
    // The second part of the MAC differs, making the file another node's, and firmware 43.10
    // against the file's 43.5 marks other firmware.
    node.MACad = {"0x1a", "0x2"};
    node.FW_NAMBER = {"43", "10"};
    NodeConfig file = configFrom(baseRecord());
    // The file is in vMix, so the input 1 change is kept rather than sent, and withAddress false
    // keeps the DHCP and address changes as well.
    file.mode = 1;
    file.inputs[0] = 9;
    file.dhcp = true;
    file.configuredAddress = "10.0.0.8";

    const Plan plan = planConfig(file, node, {false});

    // Kept changes appear as input, then DHCP shown as "off" -> "on", then address, using the same
    // old -> new form as the steps.
    EXPECT_EQ(plan.kept, (std::vector<FieldChange>{
                             {ConfigField::Input, 1, "1", "9"},
                             {ConfigField::Dhcp, 0, "off", "on"},
                             {ConfigField::ConfiguredAddress, 0, "10.0.0.7", "10.0.0.8"}}));
    EXPECT_TRUE(plan.otherNode);
    EXPECT_TRUE(plan.otherFirmware);
    // Both sides report twenty receivers, and nothing was refused, so no field is named.
    EXPECT_FALSE(plan.otherReceivers);
    EXPECT_EQ(plan.refusedField, std::nullopt);
}

TEST(ConfigPlanSteps, RefusalNamesTheField) {
    NodeRecord node = baseRecord();
    node.Multi_Mode = 0;
    NodeConfig file = configFrom(baseRecord());
    file.mode = 1;
    // A mode change on a node that is not multi-mode names Mode as the refused field; the empty
    // braces leave the options at their defaults.
    EXPECT_EQ(planConfig(file, node, {}).refusedField, ConfigField::Mode);
}

}  // namespace
}  // namespace tally
