#include "protocol/frame.h"

#include <charconv>

namespace tally {

namespace {
constexpr int kFixed40 = 40;
constexpr int kFixed41 = 41;
}  // namespace

AddressBytes addressBytes(std::string_view text) {
    AddressBytes bytes{};
    std::size_t part = 0;
    bool started = false;
    for (char c : text) {
        if (c == '.') {
            ++part;
            started = false;
            if (part >= bytes.size()) break;
        } else if (c >= '0' && c <= '9') {
            const int digit = c - '0';
            bytes[part] = static_cast<std::uint8_t>(started ? bytes[part] * 10 + digit : digit);
            started = true;
        }
    }
    return bytes;
}

std::string addressText(const AddressBytes& bytes) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) text += '.';
        text += std::to_string(bytes[i]);
    }
    return text;
}

bool isCanonicalAddress(std::string_view text) {
    int parts = 0;
    std::size_t pos = 0;
    while (parts < 4) {
        const std::size_t end = text.find('.', pos);
        const std::string_view part =
            text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        if (part.empty() || part.size() > 3 || (part.size() > 1 && part[0] == '0')) return false;
        // Only the ten digits form a part: from_chars alone would take a leading minus sign.
        for (char c : part) {
            if (c < '0' || c > '9') return false;
        }
        int value = 0;
        const auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        if (ec != std::errc{} || ptr != part.data() + part.size() || value > 255) return false;
        ++parts;
        if (end == std::string_view::npos) return parts == 4;
        pos = end + 1;
    }
    return false;
}

Command pollCommand() {
    return {opcode::Poll, {}};
}

Command testCommand() {
    return {opcode::Test, {}};
}

Command receiverSettingsCommand(const std::array<int, 22>& tallyRen) {
    return {opcode::ReceiverSettings, Payload(tallyRen.begin(), tallyRen.end())};
}

Command mixerModeCommand(int mode) {
    return {opcode::MixerMode, {0, 0, 0, 0, mode, kFixed40, kFixed41}};
}

Command networkSettingsCommand(const std::array<int, 12>& payload) {
    return {opcode::NetworkSettings, Payload(payload.begin(), payload.end())};
}

Command selectReceiverCommand(int receiver) {
    return {opcode::SelectReceiver, {0, kFixed40, kFixed41, receiver, kFixed40, kFixed41}};
}

Command renumberReceiverCommand(int receiver, int newNumber) {
    return {opcode::RenumberReceiver,
            {0, kFixed40, kFixed41, receiver, newNumber, kFixed40, kFixed41}};
}

Command receiverBrightnessCommand(int receiver, int level) {
    return {opcode::ReceiverBrightness,
            {0, kFixed40, kFixed41, receiver, level, kFixed40, kFixed41}};
}

Command allBrightnessCommand(int level) {
    return {opcode::AllBrightness, {0, kFixed40, kFixed41, 0, level, kFixed40, kFixed41}};
}

std::optional<Bytes> requestFrame(std::string_view IPlisten, const Opcode& SOpcode,
                                  const Payload& Smsg) {
    if (!isCanonicalAddress(IPlisten)) return std::nullopt;
    for (int value : Smsg) {
        if (value < 0 || value > 255) return std::nullopt;
    }
    Bytes frame(kFrameId.begin(), kFrameId.end());
    frame.push_back(kVersionByte);
    frame.push_back(SOpcode[0]);
    frame.push_back(SOpcode[1]);
    const AddressBytes own = addressBytes(IPlisten);
    frame.insert(frame.end(), own.begin(), own.end());
    frame.push_back(kPortMarker);
    frame.push_back(kPortMarker);
    if (Smsg.empty()) {
        frame.insert(frame.end(), kDefaultPayloadLength, 0);
    } else {
        for (int value : Smsg) frame.push_back(static_cast<std::uint8_t>(value));
    }
    return frame;
}

}  // namespace tally
