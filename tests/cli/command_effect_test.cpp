// Whether a status reply shows what a command set: the rule that keeps a late copy of the poll's
// reply from counting as the node's answer. No network.

#include "cli/command_effect.h"

#include <gtest/gtest.h>

#include <functional>

namespace tally::cli {
namespace {

// BlackMagic, twenty receivers with receiver k on input k, channel 1, static 10.0.0.7, switcher
// 10.0.0.240, test mode off.
NodeRecord polled() {
    NodeRecord record;
    record.addr = "10.0.0.7";
    record.MACad = {"0x1a", "0x1"};
    record.IP_ATEM = "10.0.0.240";
    record.Tally_Ren[0] = 20;
    for (int k = 1; k <= 20; ++k) record.Tally_Ren[static_cast<std::size_t>(k)] = k;
    record.Channel = 1;
    record.FW_NAMBER = {"43", "5"};
    record.Multi_Mode = 1;
    record.addrEPP = "10.0.0.7";
    return record;
}

// The receiver settings as the record holds them, with channel `channel` and receiver 4 on
// `input4`.
Command receiverSettings(const NodeRecord& record, int channel, int input4) {
    std::array<int, 22> tallyRen{};
    for (std::size_t i = 0; i < 21; ++i) tallyRen[i] = record.Tally_Ren[i];
    tallyRen[4] = input4;
    tallyRen[21] = (channel - 1) * 20;
    return receiverSettingsCommand(tallyRen);
}

// Network settings: own address 10.0.0.8, DHCP `dhcp`, switcher 10.0.0.241.
Command networkSettings(bool dhcp) {
    return networkSettingsCommand({10, 0, 0, 8, dhcp ? 1 : 0, 41, 10, 0, 0, 241, 40, 41});
}

struct EffectCase {
    const char* name;
    std::function<NodeRecord()> before;  // the record the command was checked against
    Command sent;
    std::function<void(NodeRecord&)> reply;  // turns `before` into the reply that came
    EffectSeen seen;
    std::string difference;
};

void PrintTo(const EffectCase& c, std::ostream* os) {
    *os << c.name;
}

NodeRecord nineReceivers() {
    NodeRecord record = polled();
    record.Tally_Ren[0] = 9;
    return record;
}

NodeRecord inTestMode(int byte) {
    NodeRecord record = polled();
    record.testmode = byte;
    return record;
}

const EffectCase kCases[] = {
    {"ChannelShown", polled, receiverSettings(polled(), 3, 4), [](NodeRecord& r) { r.Channel = 3; },
     EffectSeen::Shown, ""},
    {"ChannelUnchanged", polled, receiverSettings(polled(), 3, 4), [](NodeRecord&) {},
     EffectSeen::NotShown, "channel 1, not 3"},
    {"InputShown", polled, receiverSettings(polled(), 1, 9),
     [](NodeRecord& r) { r.Tally_Ren[4] = 9; }, EffectSeen::Shown, ""},
    {"InputUnchanged", polled, receiverSettings(polled(), 1, 9), [](NodeRecord&) {},
     EffectSeen::NotShown, "receiver 4 input 4, not 9"},
    // A nine-receiver node reports anything for receivers 10..20: not compared.
    {"UnservedReceiverIgnored", nineReceivers, receiverSettings(nineReceivers(), 1, 4),
     [](NodeRecord& r) { r.Tally_Ren[15] = 0; }, EffectSeen::Shown, ""},
    {"TestSwitchedOn", polled, testCommand(), [](NodeRecord& r) { r.testmode = 1; },
     EffectSeen::Shown, ""},
    {"TestStillOff", polled, testCommand(), [](NodeRecord&) {}, EffectSeen::NotShown,
     "test mode still off"},
    {"TestSwitchedOff", [] { return inTestMode(1); }, testCommand(),
     [](NodeRecord& r) { r.testmode = 0; }, EffectSeen::Shown, ""},
    {"TestStillOn", [] { return inTestMode(1); }, testCommand(),
     [](NodeRecord& r) { r.testmode = 1; }, EffectSeen::NotShown, "test mode still on"},
    // Only 1 means on, as on the main window's button: a byte of 2 is off before and after.
    {"TestByteTwoIsOff", [] { return inTestMode(2); }, testCommand(),
     [](NodeRecord& r) { r.testmode = 2; }, EffectSeen::NotShown, "test mode still off"},
    {"ModeShown", polled, mixerModeCommand(1), [](NodeRecord& r) { r.Mixer_type = 1; },
     EffectSeen::Shown, ""},
    {"ModeUnchanged", polled, mixerModeCommand(1), [](NodeRecord&) {}, EffectSeen::NotShown,
     "mode BlackMagic, not vMix"},
    {"NetworkShown", polled, networkSettings(false),
     [](NodeRecord& r) {
         r.addrEPP = "10.0.0.8";
         r.IP_ATEM = "10.0.0.241";
     },
     EffectSeen::Shown, ""},
    {"NetworkUnchanged", polled, networkSettings(false), [](NodeRecord&) {}, EffectSeen::NotShown,
     "configured address 10.0.0.7, not 10.0.0.8, switcher 10.0.0.240, not 10.0.0.241"},
    // With DHCP on, the node may report the address its server gave it.
    {"DhcpAddressNotCompared", polled, networkSettings(true),
     [](NodeRecord& r) {
         r.DHCP = 1;
         r.IP_ATEM = "10.0.0.241";
     },
     EffectSeen::Shown, ""},
    {"DhcpStillOff", polled, networkSettings(true), [](NodeRecord& r) { r.IP_ATEM = "10.0.0.241"; },
     EffectSeen::NotShown, "DHCP off, not on"},
    {"SelectNotReported", polled, Command{opcode::SelectReceiver, {0, 40, 41, 3, 40, 41}},
     [](NodeRecord&) {}, EffectSeen::NotReported, ""},
    {"RenumberNotReported", polled, Command{opcode::RenumberReceiver, {0, 40, 41, 3, 4, 40, 41}},
     [](NodeRecord&) {}, EffectSeen::NotReported, ""},
    {"BrightnessNotReported", polled, Command{opcode::AllBrightness, {0, 40, 41, 0, 10, 40, 41}},
     [](NodeRecord&) {}, EffectSeen::NotReported, ""},
};

class CommandEffect : public ::testing::TestWithParam<EffectCase> {};

TEST_P(CommandEffect, CountsOnlyAReplyThatShowsIt) {
    const EffectCase& c = GetParam();
    const NodeRecord before = c.before();
    NodeRecord answered = before;
    c.reply(answered);

    const Effect effect = effectInReply(c.sent, before, answered);

    EXPECT_EQ(effect.seen, c.seen);
    EXPECT_EQ(effect.difference, c.difference);
}

INSTANTIATE_TEST_SUITE_P(Replies, CommandEffect, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tally::cli
