// Request frames byte for byte, one row per command; the expected bytes are literals.

#include "protocol/frame.h"

#include <gtest/gtest.h>

#include "tests/support/hex.h"

namespace tally {
namespace {

using testing::hex;

// "Quorbyn", version 1, then the opcode bytes.
const std::string kHead = "51 75 6f 72 62 79 6e 01 ";
// Own address 192.168.1.10 and the port marker 54, 54.
const std::string kOwn = " c0 a8 01 0a 36 36 ";
const std::string kZeros27 =
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";

struct FrameCase {
    const char* name;
    Command command;
    std::string expected;
    std::size_t length;
};

class FrameBytes : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameBytes, MatchesTheWireLayout) {
    const FrameCase& c = GetParam();
    const std::optional<Bytes> frame =
        requestFrame("192.168.1.10", c.command.opcode, c.command.payload);
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->size(), c.length);
    EXPECT_EQ(*frame, hex(c.expected));
}

std::array<int, 22> receiverSettings() {
    std::array<int, 22> tallyRen{};
    tallyRen[0] = 20;
    for (int k = 1; k <= 20; ++k) tallyRen[k] = k;
    tallyRen[21] = 40;
    return tallyRen;
}

INSTANTIATE_TEST_SUITE_P(
    EveryCommand, FrameBytes,
    ::testing::Values(
        FrameCase{"poll", pollCommand(), kHead + "00 20" + kOwn + kZeros27, 43},
        FrameCase{"test", testCommand(), kHead + "00 fe" + kOwn + kZeros27, 43},
        FrameCase{"receiver_settings", receiverSettingsCommand(receiverSettings()),
                  kHead + "00 60" + kOwn +
                      "14 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 10 11 12 13 14 28",
                  38},
        FrameCase{"network_settings",
                  networkSettingsCommand({192, 168, 1, 50, 1, 41, 192, 168, 1, 240, 40, 41}),
                  kHead + "00 f8" + kOwn + "c0 a8 01 32 01 29 c0 a8 01 f0 28 29", 28},
        FrameCase{"mixer_mode", mixerModeCommand(2),
                  kHead + "00 f7" + kOwn + "00 00 00 00 02 28 29", 23},
        FrameCase{"select_receiver", selectReceiverCommand(5),
                  kHead + "00 fa" + kOwn + "00 28 29 05 28 29", 22},
        FrameCase{"renumber_receiver", renumberReceiverCommand(3, 12),
                  kHead + "00 fb" + kOwn + "00 28 29 03 0c 28 29", 23},
        FrameCase{"receiver_brightness", receiverBrightnessCommand(7, 9),
                  kHead + "00 fc" + kOwn + "00 28 29 07 09 28 29", 23},
        FrameCase{"all_brightness", allBrightnessCommand(10),
                  kHead + "00 fd" + kOwn + "00 28 29 00 0a 28 29", 23}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RequestFrame, RefusesValuesThatDoNotFitOneByte) {
    for (int value : {-1, 256, 1000}) {
        EXPECT_FALSE(requestFrame("10.0.0.1", opcode::SelectReceiver, {0, 40, 41, value, 40, 41}))
            << value;
    }
    EXPECT_TRUE(requestFrame("10.0.0.1", opcode::SelectReceiver, {0, 40, 41, 255, 40, 41}));
}

TEST(RequestFrame, RefusesAnOwnAddressThatIsNoAddress) {
    for (const char* own : {"", "10.0.0", "10.0.0.256", "a.b.c.d", "10.0.0.1.2"}) {
        EXPECT_FALSE(requestFrame(own, opcode::Poll, {})) << own;
    }
}

TEST(AddressText, ReadsAndWritesDottedDecimal) {
    EXPECT_EQ(addressBytes("192.168.1.10"), (AddressBytes{192, 168, 1, 10}));
    EXPECT_EQ(addressBytes("10.0.0.7"), (AddressBytes{10, 0, 0, 7}));
    EXPECT_EQ(addressBytes("255.255.255.255"), (AddressBytes{255, 255, 255, 255}));
    EXPECT_EQ(addressText({10, 0, 0, 7}), "10.0.0.7");
    EXPECT_EQ(addressText({0, 0, 0, 0}), "0.0.0.0");
    EXPECT_EQ(addressText({192, 168, 1, 240}), "192.168.1.240");
}

TEST(AddressText, CanonicalFormOnly) {
    for (const char* good : {"0.0.0.0", "127.0.0.1", "255.255.255.255", "10.20.30.40"}) {
        EXPECT_TRUE(isCanonicalAddress(good)) << good;
    }
    for (const char* bad :
         {"", "1.2.3", "1.2.3.4.", "01.2.3.4", "1..3.4", "256.1.1.1", " 1.2.3.4", "1.2.3.4 ",
          "1,2,3,4", "+1.2.3.4", "1.2.3.4444", "-1.2.3.4", "1.2.3.-5", "1.-0.3.4"}) {
        EXPECT_FALSE(isCanonicalAddress(bad)) << bad;
    }
}

}  // namespace
}  // namespace tally
