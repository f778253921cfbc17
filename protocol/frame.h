#pragma once
// The node protocol's request frames: constants, address texts and every command's payload.
// Plain C++ with no sockets, so the bytes can be checked by tables.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tally {

using Bytes = std::vector<std::uint8_t>;
using AddressBytes = std::array<std::uint8_t, 4>;

// Payload values as callers compute them. A frame carries bytes only, so a value outside 0..255
// makes the frame unbuildable rather than silently wrapping.
using Payload = std::vector<int>;

// The two opcode bytes in wire order, low byte first (`SendOpcode`).
using Opcode = std::array<std::uint8_t, 2>;

inline constexpr std::uint16_t kPort = 5454;
inline constexpr std::string_view kFrameId = "Quorbyn";
inline constexpr std::uint8_t kVersionByte = 1;
inline constexpr std::uint8_t kPortMarker = 54;
inline constexpr std::size_t kHeaderLength = 16;
inline constexpr std::size_t kDefaultPayloadLength = 27;
inline constexpr std::chrono::milliseconds kSilence{300};
inline constexpr std::size_t kReceiveBufferLength = 1024;
inline constexpr std::size_t kStatusDataLength = 92;
inline constexpr std::size_t kStatusBufferLength = 96;
inline constexpr std::uint8_t kFillByte = 0xFF;

namespace opcode {
inline constexpr Opcode Poll{0x00, 0x20};
inline constexpr Opcode ReceiverSettings{0x00, 0x60};
inline constexpr Opcode MixerMode{0x00, 0xF7};
inline constexpr Opcode NetworkSettings{0x00, 0xF8};
inline constexpr Opcode SelectReceiver{0x00, 0xFA};
inline constexpr Opcode RenumberReceiver{0x00, 0xFB};
inline constexpr Opcode ReceiverBrightness{0x00, 0xFC};
inline constexpr Opcode AllBrightness{0x00, 0xFD};
inline constexpr Opcode Test{0x00, 0xFE};
inline constexpr Opcode StatusReply{0x00, 0x21};
}  // namespace opcode

// Reads a dotted-decimal text character by character: "." moves to the next part, a digit extends
// the current part. Meant for canonical texts from the platform; anything else is not validated.
AddressBytes addressBytes(std::string_view text);

// Four bytes as dotted decimal without leading zeros ("10.0.0.7").
std::string addressText(const AddressBytes& bytes);

// True when the text is a canonical dotted-decimal IPv4 address (four parts 0..255, no leading
// zeros). Used before a text from outside reaches addressBytes.
bool isCanonicalAddress(std::string_view text);

// One command: its opcode and payload. An empty payload stands for the default payload.
struct Command {
    Opcode opcode{};
    Payload payload;
    bool operator==(const Command&) const = default;
};

Command pollCommand();
Command testCommand();
// `Tally_Ren`: receiver count, the twenty inputs, the channel code.
Command receiverSettingsCommand(const std::array<int, 22>& tallyRen);
Command mixerModeCommand(int mode);
// The 12-byte payload that the network settings dialog builds.
Command networkSettingsCommand(const std::array<int, 12>& payload);
Command selectReceiverCommand(int receiver);
Command renumberReceiverCommand(int receiver, int newNumber);
Command receiverBrightnessCommand(int receiver, int level);
Command allBrightnessCommand(int level);

// The whole request frame from `IPlisten`, the opcode bytes and the payload (`Smsg`; empty means
// the default 27 bytes of 0). Empty when a payload value lies outside 0..255 or the own address is
// not a canonical address text: such a frame is never sent.
std::optional<Bytes> requestFrame(std::string_view IPlisten, const Opcode& SOpcode,
                                  const Payload& Smsg);

}  // namespace tally
