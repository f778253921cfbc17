#pragma once
// Loopback-only UDP for the node emulator: address helpers and a small owning socket.
// The emulator binds and sends inside 127.0.0.0/8 only, so it can never reach a real network.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "protocol/frame.h"

namespace tally::sim {

inline constexpr AddressBytes kLoopbackBroadcast{127, 255, 255, 255};

// True for 127.0.0.0/8.
bool isLoopback(const AddressBytes& address);

// `count` node addresses from `first` upward, skipping those that end in .0 or .255 so every
// node has an ordinary host address. Empty when any of them would leave 127.0.0.0/8 or hit the
// loopback broadcast address.
std::vector<AddressBytes> nodeAddresses(const AddressBytes& first, int count);

struct Datagram {
    Bytes bytes;
    AddressBytes sender{};
    std::uint16_t senderPort = 0;
};

// A non-blocking IPv4 datagram socket bound to a loopback address.
class LoopbackSocket {
  public:
    LoopbackSocket() = default;
    ~LoopbackSocket();
    LoopbackSocket(LoopbackSocket&& other) noexcept;
    LoopbackSocket& operator=(LoopbackSocket&& other) noexcept;
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;

    // Binds address:port. `shared` lets several sockets hold the same address (the broadcast
    // listener of several emulators). Refuses any address outside 127.0.0.0/8.
    static std::optional<LoopbackSocket> bind(const AddressBytes& address, std::uint16_t port,
                                              bool shared, std::string* error);

    int descriptor() const { return fd_; }
    // Next waiting datagram, or nothing when none is waiting. A longer datagram is cut to
    // `maxLength`.
    std::optional<Datagram> receive(std::size_t maxLength = 2048);
    // Refuses destinations outside 127.0.0.0/8.
    bool sendTo(const Bytes& bytes, const AddressBytes& address, std::uint16_t port);

  private:
    explicit LoopbackSocket(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace tally::sim
