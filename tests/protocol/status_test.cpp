// Status replies decoded field by field from literal bytes.

#include <gtest/gtest.h>

#include "protocol/node.h"
#include "tests/support/hex.h"

namespace tally {
namespace {

using testing::hex;

// A whole 92-byte status reply: configured address 10.0.0.9, DHCP byte 7, test mode 2, MAC bytes
// 0x0a 0x00, switcher 192.168.1.240, 20 receivers with inputs 1..20, channel code 40, firmware
// 43.10, mixer mode 1 (vMix), multi-mode 1.
const std::string kReply =
    "51 75 6f 72 62 79 6e 01 00 21 0a 00 00 09 07 02 0a 00 ff ff "  // 0..19
    "c0 a8 01 f0 00 00 14 00 00 01 02 03 04 05 06 07 08 09 0a 0b "  // 20..39
    "0c 0d 0e 0f 10 11 12 13 14 00 00 28 00 00 2b 0a 00 00 01 01 "  // 40..59
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "              // 60..75
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";              // 76..91

const AddressBytes kSender{10, 0, 0, 7};

StatusBuffer bufferOf(const std::vector<std::uint8_t>& datagram) {
    return statusBuffer(datagram, kSender);
}

TEST(StatusReply, DecodesEveryField) {
    const std::optional<NodeRecord> record = decodeStatus(bufferOf(hex(kReply)));
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->addr, "10.0.0.7");  // where it came from, not what it is configured to
    EXPECT_EQ(record->addrEPP, "10.0.0.9");
    EXPECT_EQ(record->MACad, (std::array<std::string, 2>{"0xa", "0x0"}));
    EXPECT_EQ(record->IP_ATEM, "192.168.1.240");
    EXPECT_EQ(record->Tally_Ren[0], 20);
    for (int k = 1; k <= 20; ++k) EXPECT_EQ(record->Tally_Ren[k], k) << k;
    EXPECT_EQ(record->Channel, 3);
    EXPECT_EQ(record->DHCP, 1);
    EXPECT_EQ(record->FW_NAMBER, (std::array<std::string, 2>{"43", "10"}));
    EXPECT_EQ(record->Mixer_type, 1);
    EXPECT_EQ(record->Multi_Mode, 1);
    EXPECT_EQ(record->testmode, 2);
}

// One byte of the reply changed, and what the record shows for it.
struct ByteCase {
    std::size_t offset;
    std::uint8_t value;
    std::function<bool(const NodeRecord&)> holds;
    const char* what;
};

TEST(StatusReply, SingleBytes) {
    const std::vector<ByteCase> cases = {
        {14, 0, [](const NodeRecord& r) { return r.DHCP == 0; }, "DHCP 0"},
        {14, 1, [](const NodeRecord& r) { return r.DHCP == 1; }, "DHCP 1"},
        {16, 0xab, [](const NodeRecord& r) { return r.MACad[0] == "0xab"; }, "MAC 0xab"},
        {17, 0xcd, [](const NodeRecord& r) { return r.MACad[1] == "0xcd"; }, "MAC 0xcd"},
        {51, 0, [](const NodeRecord& r) { return r.Channel == 1; }, "code 0"},
        {51, 120, [](const NodeRecord& r) { return r.Channel == 7; }, "code 120"},
        {54, 44, [](const NodeRecord& r) { return r.FW_NAMBER[0] == "44"; }, "major 44"},
        {55, 0, [](const NodeRecord& r) { return r.FW_NAMBER[1] == "0"; }, "minor 0"},
        {58, 4, [](const NodeRecord& r) { return r.Mixer_type == 4; }, "mixer 4 as reported"},
        {7, 0, [](const NodeRecord& r) { return r.Channel == 3; }, "byte 7 is not read (0)"},
        {7, 255, [](const NodeRecord& r) { return r.Channel == 3; }, "byte 7 is not read (255)"},
    };
    for (const ByteCase& c : cases) {
        std::vector<std::uint8_t> reply = hex(kReply);
        reply[c.offset] = c.value;
        const std::optional<NodeRecord> record = decodeStatus(bufferOf(reply));
        ASSERT_TRUE(record.has_value()) << c.what;
        EXPECT_TRUE(c.holds(*record)) << c.what;
    }
}

TEST(StatusReply, OnlyOpcode2100IsAStatusReply) {
    for (const auto& [low, high] : {std::pair{0x00, 0x20}, {0x21, 0x00}, {0x00, 0x60}}) {
        std::vector<std::uint8_t> reply = hex(kReply);
        reply[8] = static_cast<std::uint8_t>(low);
        reply[9] = static_cast<std::uint8_t>(high);
        NodeTable table = placeholderTable();
        EXPECT_EQ(analize(bufferOf(reply), table), 0) << low << "," << high;
        EXPECT_EQ(table, placeholderTable());
    }
}

TEST(StatusReply, ChannelCodeOutsideTheSevenIsNotTaken) {
    for (std::uint8_t code : {1, 10, 140, 255}) {
        std::vector<std::uint8_t> reply = hex(kReply);
        reply[51] = code;
        NodeTable table = placeholderTable();
        EXPECT_EQ(analize(bufferOf(reply), table), 0) << int(code);
        EXPECT_EQ(table, placeholderTable());
    }
}

TEST(StatusReply, ShortReplyIsFilledWithFF) {
    std::vector<std::uint8_t> reply = hex(kReply);
    reply.resize(56);
    const StatusBuffer buffer = bufferOf(reply);
    EXPECT_EQ(buffer[55], 0x0a);
    for (std::size_t i = 56; i < 92; ++i) EXPECT_EQ(buffer[i], 0xff) << i;
    const std::optional<NodeRecord> record = decodeStatus(buffer);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->Mixer_type, 255);
    EXPECT_EQ(record->Multi_Mode, 255);
    EXPECT_EQ(record->Channel, 3);
    EXPECT_EQ(record->FW_NAMBER, (std::array<std::string, 2>{"43", "10"}));

    reply.resize(51);  // ends before the channel code
    EXPECT_FALSE(decodeStatus(bufferOf(reply)).has_value());
}

TEST(StatusBufferOf, CutsFillsAndAppendsTheSender) {
    std::vector<std::uint8_t> sixty(60, 0x11);
    StatusBuffer buffer = bufferOf(sixty);
    for (std::size_t i = 0; i < 60; ++i) EXPECT_EQ(buffer[i], 0x11);
    for (std::size_t i = 60; i < 92; ++i) EXPECT_EQ(buffer[i], 0xff);
    EXPECT_EQ(buffer[92], 10);
    EXPECT_EQ(buffer[93], 0);
    EXPECT_EQ(buffer[94], 0);
    EXPECT_EQ(buffer[95], 7);

    std::vector<std::uint8_t> long120(120, 0x22);
    buffer = bufferOf(long120);
    for (std::size_t i = 0; i < 92; ++i) EXPECT_EQ(buffer[i], 0x22);
    EXPECT_EQ(buffer[95], 7);

    buffer = bufferOf({});
    for (std::size_t i = 0; i < 92; ++i) EXPECT_EQ(buffer[i], 0xff);
}

TEST(BytesToShort, TwoDigitsPerByte) {
    EXPECT_EQ(bytes_to_short(0x21, 0x00), "2100");
    EXPECT_EQ(bytes_to_short(0x05, 0xab), "05ab");
    EXPECT_EQ(bytes_to_short(0x00, 0x00), "0000");
    EXPECT_EQ(bytes_to_short(0xff, 0x0f), "ff0f");
}

TEST(ChannelRule, SevenPairsOnly) {
    const int codes[] = {0, 20, 40, 60, 80, 100, 120};
    for (int number = 1; number <= 7; ++number) {
        EXPECT_EQ(channelCode(number), codes[number - 1]);
        EXPECT_EQ(channelNumber(codes[number - 1]), number);
    }
    for (int number : {0, 8, -1}) EXPECT_FALSE(channelCode(number)) << number;
    for (int code : {-20, 10, 140, 255}) EXPECT_FALSE(channelNumber(code)) << code;
}

TEST(FirmwareGates, NumericComparison) {
    struct Case {
        const char* major;
        const char* minor;
        bool from434;
        bool from435;
    };
    const Case cases[] = {
        {"43", "5", true, true},  {"43", "4", true, false},  {"42", "9", false, false},
        {"44", "0", true, true},  {"43", "10", true, true},  {"43", "3", false, false},
        {"0", "0", false, false}, {"40", "0", false, false},
    };
    for (const Case& c : cases) {
        const std::array<std::string, 2> fw{c.major, c.minor};
        EXPECT_EQ(firmwareAtLeast434(fw), c.from434) << c.major << "." << c.minor;
        EXPECT_EQ(firmwareAtLeast435(fw), c.from435) << c.major << "." << c.minor;
    }
}

}  // namespace
}  // namespace tally
