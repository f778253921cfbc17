#pragma once
// Loopback addresses for the exchange tests and a helper that plays extra datagrams into a
// running exchange. Case K owns 127.1.K.0/24: the tool sits at 127.1.K.1, emulated nodes from
// 127.1.K.10, injected senders from 127.1.K.20. No two cases share an address.

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "protocol/frame.h"
#include "sim/emulator.h"
#include "sim/loopback.h"

namespace tally::testing {

inline std::string toolAddress(int k) {
    return "127.1." + std::to_string(k) + ".1";
}
inline std::string nodeAddress(int k, int node = 0) {
    return "127.1." + std::to_string(k) + "." + std::to_string(10 + node);
}
inline std::string injectorAddress(int k, int n = 0) {
    return "127.1." + std::to_string(k) + "." + std::to_string(20 + n);
}

// Emulator options for case K: unicast only, so no other test's broadcast reaches it.
inline sim::EmulatorOptions nodesFor(int k, int count = 1) {
    sim::EmulatorOptions options;
    options.firstAddress = nodeAddress(k);
    options.count = count;
    options.listenBroadcast = false;
    return options;
}

struct Injected {
    std::string sender;  // bound with a port the system picks
    Bytes bytes;
};

// Once the emulator has seen the request (so the tool's endpoint is bound and collecting),
// sends each datagram to the tool's port 5454 from its own sender address, in order.
class Injector {
  public:
    Injector(const sim::Emulator& emulator, std::string tool, std::vector<Injected> datagrams)
        : thread_([&emulator, tool = std::move(tool), datagrams = std::move(datagrams)] {
              if (!emulator.waitForFrames(1, std::chrono::seconds(5))) return;
              for (const Injected& datagram : datagrams) {
                  auto socket =
                      sim::LoopbackSocket::bind(addressBytes(datagram.sender), 0, false, nullptr);
                  if (socket) socket->sendTo(datagram.bytes, addressBytes(tool), kPort);
              }
          }) {}
    ~Injector() { thread_.join(); }
    Injector(const Injector&) = delete;
    Injector& operator=(const Injector&) = delete;

  private:
    std::thread thread_;
};

inline double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace tally::testing
