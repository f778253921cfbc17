#include "protocol/node.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <mutex>

namespace tally {

namespace {

// Offsets of the status reply's fields.
constexpr std::size_t kOpcodeLow = 8;
constexpr std::size_t kOpcodeHigh = 9;
constexpr std::size_t kConfiguredAddress = 10;
constexpr std::size_t kDhcp = 14;
constexpr std::size_t kTestMode = 15;
constexpr std::size_t kMac = 16;
constexpr std::size_t kSwitcherAddress = 20;
constexpr std::size_t kReceiverCount = 26;
constexpr std::size_t kInputsBase = 28;  // receiver k's input sits at 28 + k
constexpr std::size_t kChannelCode = 51;
constexpr std::size_t kFirmwareMajor = 54;
constexpr std::size_t kFirmwareMinor = 55;
constexpr std::size_t kMixerType = 58;
constexpr std::size_t kMultiMode = 59;
constexpr std::size_t kSender = 92;

AddressBytes addressAt(const StatusBuffer& buffer, std::size_t offset) {
    return {buffer[offset], buffer[offset + 1], buffer[offset + 2], buffer[offset + 3]};
}

// "0x" and the byte in lower-case hex without leading zeros ("0x1a", "0x5", "0x0"), as printf's
// "0x%x" writes it, without printf's cost on every reply of a burst.
std::string macText(std::uint8_t byte) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text = "0x";
    if (byte >= 16) text += kDigits[byte >> 4];
    text += kDigits[byte & 0xF];
    return text;
}

int decimal(const std::string& text) {
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

bool firmwareAtLeast(const std::array<std::string, 2>& FW_NAMBER, int minor) {
    const int major = decimal(FW_NAMBER[0]);
    return major > 43 || (major == 43 && decimal(FW_NAMBER[1]) >= minor);
}

}  // namespace

NodeRecord placeholderRecord() {
    NodeRecord record;
    record.addr = std::nullopt;
    record.MACad = {"0x00", "0x00"};
    record.IP_ATEM = "0.0.0.0";
    record.Channel = 0;
    record.FW_NAMBER = {"0", "0"};
    record.Mixer_type = kNoNodeMixerType;
    record.addrEPP = "0.0.0.0";
    return record;
}

NodeTable placeholderTable() {
    return {placeholderRecord()};
}

void resetTable(NodeTable& Node) {
    Node.clear();
    Node.push_back(placeholderRecord());
}

bool isPlaceholder(const NodeTable& Node, std::size_t index) {
    return index < Node.size() && !Node[index].addr.has_value();
}

std::optional<int> channelCode(int number) {
    if (number < 1 || number > 7) return std::nullopt;
    return (number - 1) * 20;
}

std::optional<int> channelNumber(int code) {
    if (code < 0 || code > 120 || code % 20 != 0) return std::nullopt;
    return code / 20 + 1;
}

bool firmwareAtLeast434(const std::array<std::string, 2>& FW_NAMBER) {
    return firmwareAtLeast(FW_NAMBER, 4);
}

bool firmwareAtLeast435(const std::array<std::string, 2>& FW_NAMBER) {
    return firmwareAtLeast(FW_NAMBER, 5);
}

std::string bytes_to_short(int high, int low) {
    char text[8];
    std::snprintf(text, sizeof text, "%02x%02x", static_cast<unsigned>(high & 0xFF),
                  static_cast<unsigned>(low & 0xFF));
    return text;
}

StatusBuffer statusBuffer(std::span<const std::uint8_t> datagram, const AddressBytes& sender) {
    StatusBuffer buffer;
    buffer.fill(kFillByte);
    const std::size_t kept = std::min(datagram.size(), kStatusDataLength);
    std::copy_n(datagram.begin(), kept, buffer.begin());
    std::copy(sender.begin(), sender.end(), buffer.begin() + kSender);
    return buffer;
}

std::optional<NodeRecord> decodeStatus(const StatusBuffer& buffer) {
    // bytes_to_short(high, low) == "2100", compared as bytes: no text formatted per reply.
    if (buffer[kOpcodeHigh] != opcode::StatusReply[1] ||
        buffer[kOpcodeLow] != opcode::StatusReply[0])
        return std::nullopt;
    // A reply without one of the seven channel codes (a short one carries 0xFF there) has no
    // channel number, and every window relies on one: such a reply is not taken.
    const std::optional<int> channel = channelNumber(buffer[kChannelCode]);
    if (!channel) return std::nullopt;

    NodeRecord record;
    record.addr = addressText(addressAt(buffer, kSender));
    record.MACad = {macText(buffer[kMac]), macText(buffer[kMac + 1])};
    record.IP_ATEM = addressText(addressAt(buffer, kSwitcherAddress));
    record.Tally_Ren[0] = buffer[kReceiverCount];
    for (std::size_t k = 1; k <= 20; ++k) record.Tally_Ren[k] = buffer[kInputsBase + k];
    record.Channel = *channel;
    record.DHCP = buffer[kDhcp] > 0 ? 1 : 0;
    record.FW_NAMBER = {std::to_string(buffer[kFirmwareMajor]),
                        std::to_string(buffer[kFirmwareMinor])};
    record.Mixer_type = buffer[kMixerType];
    record.Multi_Mode = buffer[kMultiMode];
    record.addrEPP = addressText(addressAt(buffer, kConfiguredAddress));
    record.testmode = buffer[kTestMode];
    return record;
}

void mergeRecord(NodeTable& Node, NodeRecord record) {
    if (Node.empty()) {
        Node.push_back(std::move(record));
        return;
    }
    if (isPlaceholder(Node, 0)) {
        Node[0] = std::move(record);
        return;
    }
    const auto same = std::find_if(Node.begin(), Node.end(), [&](const NodeRecord& known) {
        return known.MACad == record.MACad;
    });
    if (same != Node.end()) {
        *same = std::move(record);
    } else {
        Node.push_back(std::move(record));
    }
}

namespace {

// Index storage that outlived its collection. Collections may run on several threads at once
// (tests, the benchmark), so each takes a spare or makes one, and gives it back.
template <typename Slot>
class SpareSlots {
  public:
    std::vector<Slot> take() {
        const std::lock_guard<std::mutex> hold(mutex_);
        if (spares_.empty()) return {};
        std::vector<Slot> slots = std::move(spares_.back());
        spares_.pop_back();
        return slots;
    }
    void giveBack(std::vector<Slot> slots) {
        const std::lock_guard<std::mutex> hold(mutex_);
        if (spares_.size() < kKept) spares_.push_back(std::move(slots));
    }

  private:
    static constexpr std::size_t kKept = 4;
    std::mutex mutex_;
    std::vector<std::vector<Slot>> spares_;
};

}  // namespace

template <typename Slot>
static SpareSlots<Slot>& spareSlots() {
    static SpareSlots<Slot> spares;
    return spares;
}

IndexedMerge::IndexedMerge(NodeTable& Node) : Node_(Node), slots_(spareSlots<Slot>().take()) {
    // Room for a whole /20 at once, so that a burst never copies the table or the index while it
    // grows. Pages are touched only as records arrive; a table kept between searches
    // (resetTable) and the spare index pay this once per run.
    if (Node_.capacity() < kRoomForRecords) Node_.reserve(kRoomForRecords);
    if (slots_.capacity() < kRoomForRecords * 4) slots_.reserve(kRoomForRecords * 4);
    rebuild();
}

IndexedMerge::~IndexedMerge() {
    spareSlots<Slot>().giveBack(std::move(slots_));
}

std::uint32_t IndexedMerge::pairHash(const std::array<std::string, 2>& pair) {
    const std::hash<std::string> text;
    return static_cast<std::uint32_t>(text(pair[0]) * 31 + text(pair[1]));
}

IndexedMerge::Slot& IndexedMerge::slotFor(const std::array<std::string, 2>& pair,
                                          std::uint32_t hash) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        Slot& slot = slots_[at];
        if (slot.indexPlusOne == 0) return slot;
        if (slot.hash == hash && Node_[slot.indexPlusOne - 1].MACad == pair) return slot;
    }
}

// The first index of a pair stays: a later record with the same pair is never indexed.
void IndexedMerge::insertIfNew(std::size_t index) {
    if ((used_ + 1) * 2 > slots_.size()) {
        rebuild();  // indexes every record up to the table's end, this one included
        return;
    }
    const std::uint32_t hash = pairHash(Node_[index].MACad);
    Slot& slot = slotFor(Node_[index].MACad, hash);
    if (slot.indexPlusOne != 0) return;
    slot = {static_cast<std::uint32_t>(index + 1), hash};
    ++used_;
}

// Every record is indexed, the placeholder too, so that a lookup finds exactly what mergeRecord's
// scan would find.
void IndexedMerge::rebuild() {
    std::size_t size = 16;
    while (size < Node_.size() * 4) size *= 2;
    slots_.assign(size, Slot{});
    used_ = 0;
    for (std::size_t i = 0; i < Node_.size(); ++i) {
        const std::uint32_t hash = pairHash(Node_[i].MACad);
        Slot& slot = slotFor(Node_[i].MACad, hash);
        if (slot.indexPlusOne != 0) continue;
        slot = {static_cast<std::uint32_t>(i + 1), hash};
        ++used_;
    }
}

IndexedMerge::Merged IndexedMerge::merge(NodeRecord record) {
    if (isPlaceholder(Node_, 0)) {
        // Happens once per table at most: a decoded record is never a placeholder. The pair that
        // index 0 held may now belong to a later record, so the index is built afresh.
        Node_[0] = std::move(record);
        rebuild();
        return {};
    }
    const std::uint32_t hash = pairHash(record.MACad);
    const Slot& slot = slotFor(record.MACad, hash);
    if (slot.indexPlusOne != 0) {
        // Same pair: the slot stays true.
        NodeRecord& known = Node_[slot.indexPlusOne - 1];
        Merged merged{slot.indexPlusOne - 1, std::move(known.addr)};
        known = std::move(record);
        return merged;
    }
    Node_.push_back(std::move(record));
    insertIfNew(Node_.size() - 1);
    return {Node_.size() - 1, std::nullopt};
}

int analize(const StatusBuffer& buffer, NodeTable& Node) {
    std::optional<NodeRecord> record = decodeStatus(buffer);
    if (!record) return 0;
    mergeRecord(Node, std::move(*record));
    return 1;
}

int analize(const StatusBuffer& buffer, IndexedMerge& merge) {
    std::optional<NodeRecord> record = decodeStatus(buffer);
    if (!record) return 0;
    merge.merge(std::move(*record));
    return 1;
}

}  // namespace tally
