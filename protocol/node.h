#pragma once
// The node record, the node table and the decoding of status replies into it.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "protocol/frame.h"

namespace tally {

// The reported state of one node, in the record's fixed field order.
struct NodeRecord {
    // The node's current address; every command goes here. Empty only in the placeholder record:
    // no address text can equal it, "0.0.0.0" included.
    std::optional<std::string> addr;
    std::array<std::string, 2> MACad;  // identifies the node in the table
    std::string IP_ATEM;               // the switcher the node follows
    // [0] receiver count, [1]..[20] the switcher input of each receiver (0 for none).
    std::array<int, 21> Tally_Ren{};
    int Channel = 0;  // radio channel number 1..7 (0 only in the placeholder)
    int DHCP = 0;
    std::array<std::string, 2> FW_NAMBER;  // major, minor as decimal texts
    int Mixer_type = 0;                    // 0 BlackMagic, 1 vMix, 2 NetRepiter, 3 AirRepiter
    int Multi_Mode = 0;                    // 1 when the node can change its mixer mode
    std::string addrEPP;                   // the node's configured own address
    int testmode = 0;

    bool operator==(const NodeRecord&) const = default;
};

// One record per MAC pair, in the order the nodes first answered; never empty.
using NodeTable = std::vector<NodeRecord>;

// What the collector hands to the decoder: 92 data bytes (0xFF-filled), then the sender's address.
using StatusBuffer = std::array<std::uint8_t, kStatusBufferLength>;

// Mixer_type of the placeholder record; the main window shows its no-node display for it.
inline constexpr int kNoNodeMixerType = 4;

NodeRecord placeholderRecord();
NodeTable placeholderTable();
// Empties the table to the placeholder alone, keeping its storage: the next collection writes
// into pages the last one touched instead of fresh ones from the system.
void resetTable(NodeTable& Node);

// True when the record at `index` is the placeholder, that is, no node is known.
bool isPlaceholder(const NodeTable& Node, std::size_t index);

// Channel number 1..7 <-> channel code 0..120 in steps of 20. Only these seven pairs exist.
std::optional<int> channelCode(int number);
std::optional<int> channelNumber(int code);

// Firmware gates on the two decimal texts of FW_NAMBER (numeric, so 43.10 is later than 43.5).
bool firmwareAtLeast434(const std::array<std::string, 2>& FW_NAMBER);
bool firmwareAtLeast435(const std::array<std::string, 2>& FW_NAMBER);

// "2100" for high byte 0x21, low byte 0x00.
std::string bytes_to_short(int high, int low);

// The datagram cut or filled with 0xFF to 92 bytes, then the sender's four address bytes.
StatusBuffer statusBuffer(std::span<const std::uint8_t> datagram, const AddressBytes& sender);

// Decodes one status buffer into a record (empty when it is no status reply or carries no valid
// channel code).
std::optional<NodeRecord> decodeStatus(const StatusBuffer& buffer);

// Merges a record by MAC pair: replaces the placeholder, else the first record with the same pair,
// else appends. Scans the table: for a single record. A collection merges through IndexedMerge.
void mergeRecord(NodeTable& Node, NodeRecord record);

// The merge of one collection, with the same rules as mergeRecord, finding the record by its MAC
// pair through an index instead of a scan: a burst of N replies then costs N steps, not N * N / 2.
// Built from the table when the collection starts; while it lives, the table changes only through
// it.
class IndexedMerge {
  public:
    explicit IndexedMerge(NodeTable& Node);
    ~IndexedMerge();
    IndexedMerge(const IndexedMerge&) = delete;
    IndexedMerge& operator=(const IndexedMerge&) = delete;

    // Where a record went, and the address of the record it replaced (none when it was appended
    // or took the placeholder's place).
    struct Merged {
        std::size_t index = 0;
        std::optional<std::string> replacedAddr;
    };
    Merged merge(NodeRecord record);

  private:
    // An open-addressing table of record indices: small and flat, so that a burst of thousands of
    // replies stays in the cache. A slot holds index + 1 (0: empty) and the pair's hash.
    struct Slot {
        std::uint32_t indexPlusOne = 0;
        std::uint32_t hash = 0;
    };
    static std::uint32_t pairHash(const std::array<std::string, 2>& pair);
    // The slot of the first record with this pair, or the empty slot where it would go.
    Slot& slotFor(const std::array<std::string, 2>& pair, std::uint32_t hash);
    void insertIfNew(std::size_t index);
    void rebuild();

    static constexpr std::size_t kRoomForRecords = 4096;

    NodeTable& Node_;
    // A power of two, at most half full. Its storage comes from a spare kept between collections
    // and goes back there, so that a burst does not touch fresh pages for its index.
    std::vector<Slot> slots_;
    std::size_t used_ = 0;
};

// Decodes and merges one status buffer. 1 when it was a status reply and has been merged, else 0.
int analize(const StatusBuffer& buffer, NodeTable& Node);
int analize(const StatusBuffer& buffer, IndexedMerge& merge);

}  // namespace tally
