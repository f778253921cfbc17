#include "sim/loopback.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace tally::sim {

namespace {

std::uint32_t toInteger(const AddressBytes& address) {
    return (std::uint32_t{address[0]} << 24) | (std::uint32_t{address[1]} << 16) |
           (std::uint32_t{address[2]} << 8) | std::uint32_t{address[3]};
}

AddressBytes fromInteger(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
            static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

sockaddr_in socketAddress(const AddressBytes& address, std::uint16_t port) {
    sockaddr_in socketAddress{};
    socketAddress.sin_family = AF_INET;
    socketAddress.sin_port = htons(port);
    socketAddress.sin_addr.s_addr = htonl(toInteger(address));
    return socketAddress;
}

void setError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

}  // namespace

bool isLoopback(const AddressBytes& address) {
    return address[0] == 127;
}

std::vector<AddressBytes> nodeAddresses(const AddressBytes& first, int count) {
    std::vector<AddressBytes> addresses;
    if (count <= 0) return addresses;
    std::uint32_t next = toInteger(first);
    for (int i = 0; i < count; ++i) {
        while ((next & 0xFF) == 0 || (next & 0xFF) == 0xFF) ++next;
        const AddressBytes address = fromInteger(next);
        if (!isLoopback(address) || address == kLoopbackBroadcast) return {};
        addresses.push_back(address);
        ++next;
    }
    return addresses;
}

LoopbackSocket::~LoopbackSocket() {
    if (fd_ >= 0) ::close(fd_);
}

LoopbackSocket::LoopbackSocket(LoopbackSocket&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {}

LoopbackSocket& LoopbackSocket::operator=(LoopbackSocket&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

std::optional<LoopbackSocket> LoopbackSocket::bind(const AddressBytes& address, std::uint16_t port,
                                                   bool shared, std::string* error) {
    const std::string where = addressText(address) + ":" + std::to_string(port);
    if (!isLoopback(address)) {
        setError(error, "refusing to bind " + where + ": only 127.0.0.0/8 is allowed");
        return std::nullopt;
    }
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        setError(error, "cannot open a socket for " + where + ": " + std::strerror(errno));
        return std::nullopt;
    }
    LoopbackSocket socket(fd);
    if (shared) {
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    }
    const sockaddr_in local = socketAddress(address, port);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        setError(error, "cannot bind " + where + ": " + std::strerror(errno));
        return std::nullopt;
    }
    return socket;
}

std::optional<Datagram> LoopbackSocket::receive(std::size_t maxLength) {
    Datagram datagram;
    datagram.bytes.resize(maxLength);
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    const ssize_t length = ::recvfrom(fd_, datagram.bytes.data(), datagram.bytes.size(), 0,
                                      reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (length < 0) return std::nullopt;
    datagram.bytes.resize(static_cast<std::size_t>(length));
    datagram.sender = fromInteger(ntohl(from.sin_addr.s_addr));
    datagram.senderPort = ntohs(from.sin_port);
    return datagram;
}

bool LoopbackSocket::sendTo(const Bytes& bytes, const AddressBytes& address, std::uint16_t port) {
    if (!isLoopback(address)) return false;
    const sockaddr_in to = socketAddress(address, port);
    const ssize_t sent = ::sendto(fd_, bytes.data(), bytes.size(), 0,
                                  reinterpret_cast<const sockaddr*>(&to), sizeof to);
    return sent == static_cast<ssize_t>(bytes.size());
}

}  // namespace tally::sim
