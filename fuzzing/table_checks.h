#pragma once
// What must hold for the node table after any sequence of datagrams, and what a status reply
// must turn into, read straight from the reply's offsets rather than through the decoder.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "protocol/node.h"

namespace tally::fuzz {

// Stops the run with a message; libFuzzer reports the abort as a finding and keeps the input.
[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

inline void require(bool holds, const char* what) {
    if (!holds) fail(what);
}

// Byte k of the status buffer that the collector builds from this datagram.
inline std::uint8_t bufferByte(std::span<const std::uint8_t> datagram, std::size_t k) {
    return k < datagram.size() && k < 92 ? datagram[k] : 0xFF;
}

inline bool carriesChannelCode(std::uint8_t code) {
    return code <= 120 && code % 20 == 0;
}

// A status reply the table takes: opcode 0x2100 low byte first and one of the seven channel codes.
inline bool acceptedReply(std::span<const std::uint8_t> datagram) {
    return bufferByte(datagram, 8) == 0x00 && bufferByte(datagram, 9) == 0x21 &&
           carriesChannelCode(bufferByte(datagram, 51));
}

inline std::string macByteText(std::uint8_t byte) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(byte));
    return text;
}

// Never empty; the placeholder only ever alone; one record per MAC pair; channels 1..7.
inline void checkTable(const NodeTable& Node) {
    static const NodeRecord kPlaceholder = placeholderRecord();
    require(!Node.empty(), "node table is empty");
    for (std::size_t i = 0; i < Node.size(); ++i) {
        const NodeRecord& record = Node[i];
        if (!record.addr) {
            require(Node.size() == 1, "placeholder shares the table with nodes");
            require(record == kPlaceholder, "placeholder record altered");
            continue;
        }
        require(record.Channel >= 1 && record.Channel <= 7, "record channel outside 1..7");
        require(record.DHCP == 0 || record.DHCP == 1, "DHCP is neither 0 nor 1");
        // A table holds a handful of records: pairwise is cheaper than building a set.
        for (std::size_t j = 0; j < i; ++j) {
            require(Node[j].MACad != record.MACad, "two records with the same MACad");
        }
    }
}

// The record for an accepted reply: present, and holding the reply's fields.
inline void checkMerged(const NodeTable& Node, std::span<const std::uint8_t> datagram,
                        const std::string& senderText) {
    const std::array<std::string, 2> mac{macByteText(bufferByte(datagram, 16)),
                                         macByteText(bufferByte(datagram, 17))};
    const NodeRecord* found = nullptr;
    for (const NodeRecord& record : Node) {
        if (record.MACad == mac) found = &record;
    }
    require(found != nullptr, "accepted reply has no record");
    require(found->addr == senderText, "record addr is not the sender");
    require(found->Channel == bufferByte(datagram, 51) / 20 + 1, "channel number wrong");
    require(found->DHCP == (bufferByte(datagram, 14) > 0 ? 1 : 0), "DHCP wrong");
    require(found->testmode == bufferByte(datagram, 15), "testmode wrong");
    require(found->Tally_Ren[0] == bufferByte(datagram, 26), "receiver count wrong");
    for (std::size_t k = 1; k <= 20; ++k) {
        require(found->Tally_Ren[k] == bufferByte(datagram, 28 + k), "receiver input wrong");
    }
    require(found->Mixer_type == bufferByte(datagram, 58), "mixer type wrong");
    require(found->Multi_Mode == bufferByte(datagram, 59), "multi mode wrong");
    require(found->FW_NAMBER[0] == std::to_string(bufferByte(datagram, 54)), "firmware wrong");
    require(found->FW_NAMBER[1] == std::to_string(bufferByte(datagram, 55)), "firmware wrong");
}

// Records are replaced in place and never removed: every MAC pair known before keeps its index.
inline void checkPositionsKept(const NodeTable& before, const NodeTable& after) {
    require(after.size() >= before.size() || (before.size() == 1 && !before[0].addr),
            "records were removed");
    if (before.size() == 1 && !before[0].addr) return;
    require(after.size() <= before.size() + 1, "more than one record appended");
    for (std::size_t i = 0; i < before.size(); ++i) {
        require(after[i].MACad == before[i].MACad, "a record moved");
    }
}

}  // namespace tally::fuzz
