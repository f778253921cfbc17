// Receivers named one by one (tally-cli's inputs command) against the node's record: the inputs
// map's rules, except that naming a receiver the node does not serve is refused.

#include <gtest/gtest.h>

#include "rules/node_commands.h"

namespace tally {
namespace {

// BlackMagic, channel 3 (code 40), receiver k on input k; nine or twenty receivers.
NodeRecord nodeServing(int receivers, int mixerType = 0) {
    NodeRecord record = placeholderRecord();
    record.addr = "10.0.0.7";
    record.MACad = {"0x1a", "0x5"};
    record.Mixer_type = mixerType;
    record.Channel = 3;
    record.Tally_Ren[0] = receivers;
    for (int k = 1; k <= 20; ++k) record.Tally_Ren[static_cast<std::size_t>(k)] = k;
    return record;
}

struct NamedCase {
    const char* name;
    int receivers;
    int mixerType;
    NamedInputs named;
    Refusal refusal;
    // Receiver -> the input sent, for the receivers that differ from the record's (0 for none).
    std::map<int, int> changed;
};

void PrintTo(const NamedCase& c, std::ostream* os) {
    *os << c.name;
}

class NamedInputsRule : public ::testing::TestWithParam<NamedCase> {};

TEST_P(NamedInputsRule, DecidesAsTheMapWouldOrRefusesAnUnservedReceiver) {
    const NamedCase& c = GetParam();
    const NodeRecord record = nodeServing(c.receivers, c.mixerType);
    const Checked checked = namedInputsCheck(record, c.named);
    EXPECT_EQ(checked.refusal, c.refusal);
    if (c.refusal != Refusal::None) {
        EXPECT_FALSE(checked.command);
        return;
    }
    ASSERT_TRUE(checked.command);
    Payload expected{c.receivers};
    for (int k = 1; k <= 20; ++k) {
        const bool served = c.receivers == 20 || k <= 9;
        const auto change = c.changed.find(k);
        expected.push_back(change != c.changed.end() ? change->second : served ? k : 0);
    }
    expected.push_back(40);
    EXPECT_EQ(checked.command->opcode, opcode::ReceiverSettings);
    EXPECT_EQ(checked.command->payload, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NamedInputsRule,
    ::testing::Values(
        NamedCase{"SetAndUntick",
                  20,
                  0,
                  {{2, "7"}, {15, std::nullopt}},
                  Refusal::None,
                  {{2, 7}, {15, 0}}},
        NamedCase{"NothingNamedSendsTheRecordsMap", 20, 0, {}, Refusal::None, {}},
        // The map sends receivers 10..20 of a nine-receiver node as 0 without a word.
        NamedCase{"NineServedNamedWithin", 9, 0, {{9, "1"}}, Refusal::None, {{9, 1}}},
        // Naming one of them is refused, set or unticked alike.
        NamedCase{"NineServedNamesTen", 9, 0, {{10, "3"}}, Refusal::NineReceivers, {}},
        NamedCase{
            "NineServedUntickedTwenty", 9, 0, {{20, std::nullopt}}, Refusal::NineReceivers, {}},
        NamedCase{"InputAbove255", 20, 0, {{1, "256"}}, Refusal::InvalidData, {}},
        NamedCase{"InputNotANumber", 20, 0, {{1, "x"}}, Refusal::InvalidData, {}},
        NamedCase{"ReceiverOutOfRange", 20, 0, {{21, "1"}}, Refusal::InvalidData, {}},
        // The BlackMagic gate comes before everything else.
        NamedCase{"VMixNode", 9, 1, {{10, "x"}}, Refusal::NotBlackMagic, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tally
