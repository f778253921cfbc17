// The exchange's edges over real UDP on loopback: endless noise, the sender blamed for it, and
// replies dropped at a full receive buffer. Case K owns 127.8.K.0/24 (the tool at .1, the node at
// .10, other senders from .20), unicast only.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "protocol/exchange.h"
#include "sim/emulator.h"
#include "sim/loopback.h"
#include "tests/exchange/loopback_plan.h"

namespace tally {
namespace {

using namespace std::chrono_literals;
using testing::secondsSince;

std::string edgeAddress(int k, int host) {
    return "127.8." + std::to_string(k) + "." + std::to_string(host);
}

struct EdgeNode {
    explicit EdgeNode(int k, sim::EmulatorOptions options = {})
        : emulator([&] {
              options.firstAddress = edgeAddress(k, 10);
              options.listenBroadcast = false;
              return options;
          }()) {
        std::string error;
        ok = emulator.start(&error);
        EXPECT_TRUE(ok) << error;
    }
    sim::Emulator emulator;
    bool ok = false;
};

// Once the node has seen the request (the tool is collecting), sends `count` copies of `bytes`
// from `sender` to the tool's port 5454 as fast as it can.
class Flood {
  public:
    Flood(const sim::Emulator& emulator, const std::string& sender, const std::string& tool,
          Bytes bytes, int count)
        : thread_([&emulator, sender, tool, bytes = std::move(bytes), count, this] {
              if (!emulator.waitForFrames(1, 5s)) return;
              auto socket = sim::LoopbackSocket::bind(addressBytes(sender), 0, false, nullptr);
              if (!socket) return;
              for (int i = 0; i < count; ++i) {
                  if (socket->sendTo(bytes, addressBytes(tool), kPort)) ++sent_;
              }
          }) {}
    ~Flood() { join(); }
    Flood(const Flood&) = delete;
    Flood& operator=(const Flood&) = delete;
    int join() {
        if (thread_.joinable()) thread_.join();
        return sent_;
    }

  private:
    int sent_ = 0;
    std::thread thread_;
};

// Noise without end: writefile still returns by the ceiling plus one wait, keeps the reply, and
// blames the sender still sending. Every 100 ms, and as fast as a 1 ms timer goes.
class EndlessNoise : public ::testing::TestWithParam<std::chrono::milliseconds> {};

TEST_P(EndlessNoise, EndsWithinTheCeilingPlusOneWait) {
    const int k = GetParam() >= 100ms ? 1 : 2;
    sim::EmulatorOptions options;
    options.chatter = true;
    options.chatterCount = 0;
    options.chatterInterval = GetParam();
    EdgeNode node(k, options);
    ASSERT_TRUE(node.ok);
    NodeTable Node = placeholderTable();
    int MsgCount = 0;

    const auto start = std::chrono::steady_clock::now();
    const ExchangeReport report =
        writefile(edgeAddress(k, 1), edgeAddress(k, 10), opcode::Poll, {}, Node, MsgCount);
    const double seconds = secondsSince(start);

    EXPECT_TRUE(report.cutShort);
    EXPECT_GE(seconds, 2.9);
    EXPECT_LT(seconds, 4.0);  // 3 s ceiling + 0.3 s wait, with room for a loaded machine
    EXPECT_EQ(report.busiestSender, edgeAddress(k, 10));
    // Judged on the last second only: fewer than the collection's datagrams, more than a few.
    EXPECT_LT(report.busiestSenderDatagrams, report.datagrams);
    EXPECT_GT(report.busiestSenderDatagrams, 3);
    EXPECT_EQ(MsgCount, 1);
    ASSERT_EQ(Node.size(), 1u);
    EXPECT_EQ(Node[0].addr, std::optional<std::string>(edgeAddress(k, 10)));
}

INSTANTIATE_TEST_SUITE_P(Intervals, EndlessNoise, ::testing::Values(100ms, 1ms),
                         [](const auto& info) {
                             return "Every" + std::to_string(info.param.count()) + "ms";
                         });

// A burst early in the collection is not blamed for a cut made by a node still sending at it.
TEST(ExchangeEdges, TheSenderStillSendingAtTheCutIsBlamedNotAnEarlyBurst) {
    constexpr int k = 3;
    sim::EmulatorOptions options;
    options.chatter = true;
    options.chatterCount = 0;
    options.chatterInterval = 50ms;
    EdgeNode node(k, options);
    ASSERT_TRUE(node.ok);
    NodeTable Node = placeholderTable();
    int MsgCount = 0;
    ExchangeReport report;
    {
        Flood burst(node.emulator, edgeAddress(k, 20), edgeAddress(k, 1), Bytes(20, 0x55), 150);
        report = writefile(edgeAddress(k, 1), edgeAddress(k, 10), opcode::Poll, {}, Node, MsgCount);
    }
    EXPECT_TRUE(report.cutShort);
    EXPECT_EQ(report.busiestSender, edgeAddress(k, 10));
}

// More than the receive buffer holds arrives at once: the exchange says how many the kernel
// dropped. The smallest buffer the kernel grants, and datagrams of 60,000 bytes, so that hardly
// more than one fits.
TEST(ExchangeEdges, AFloodLargerThanTheBufferIsCountedAsDropped) {
    constexpr int k = 4;
    sim::EmulatorOptions options;
    options.silent = true;
    EdgeNode node(k, options);
    ASSERT_TRUE(node.ok);
    NodeTable Node = placeholderTable();
    int MsgCount = 0;
    ExchangeReport report;
    int sent = 0;
    {
        Flood flood(node.emulator, edgeAddress(k, 20), edgeAddress(k, 1), Bytes(60000, 0x55), 2000);
        report = writefile(edgeAddress(k, 1), edgeAddress(k, 10), opcode::Poll, {}, Node, MsgCount,
                           ReceiveBufferRequest{1, false});
        sent = flood.join();
    }
    ASSERT_EQ(sent, 2000);
    EXPECT_GT(report.dropped, 0);
    // Every datagram was either read or counted as dropped (none can be both).
    EXPECT_LE(report.datagrams + report.dropped, sent);
    EXPECT_EQ(report.busiestSender, edgeAddress(k, 20));
}

}  // namespace
}  // namespace tally
