// What tally-cli's exit code and output promise: exit 0 only when the node itself answered the
// command in the command's own collection, and warnings that name the real sender of noise.
// Cases K = 140..159 (nodes at 127.4.K.10 and up); every case binds kOwn, port 5454.

#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "cli/node_exchange.h"
#include "sim/loopback.h"
#include "tests/cli/cli_world.h"

namespace tally::testing {
namespace {

using namespace std::chrono_literals;

// A node at cliNode(k) that answers polls with its status reply and hands the first command to
// `onCommand` instead of answering it. Lives until the object ends.
class PollOnlyNode {
  public:
    using OnCommand = std::function<void()>;

    PollOnlyNode(int k, sim::NodeState state, OnCommand onCommand)
        : state_(std::move(state)), onCommand_(std::move(onCommand)) {
        std::string error;
        socket_ = sim::LoopbackSocket::bind(addressBytes(cliNode(k)), kPort, false, &error);
        EXPECT_TRUE(socket_.has_value()) << error;
        if (socket_) thread_ = std::thread([this] { run(); });
    }
    ~PollOnlyNode() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    PollOnlyNode(const PollOnlyNode&) = delete;
    PollOnlyNode& operator=(const PollOnlyNode&) = delete;

    int commandsSeen() const { return commands_; }

  private:
    void run() {
        while (!stop_) {
            pollfd watched{socket_->descriptor(), POLLIN, 0};
            if (::poll(&watched, 1, 20) <= 0) continue;
            while (const std::optional<sim::Datagram> frame = socket_->receive()) {
                if (frame->bytes.size() < 10) continue;
                const Opcode op{frame->bytes[8], frame->bytes[9]};
                if (op == opcode::Poll) {
                    socket_->sendTo(sim::statusReply(state_), addressBytes(kOwn), kPort);
                } else if (commands_++ == 0 && onCommand_) {
                    onCommand_();
                }
            }
        }
    }

    sim::NodeState state_;
    OnCommand onCommand_;
    std::optional<sim::LoopbackSocket> socket_;
    std::atomic<bool> stop_{false};
    std::atomic<int> commands_{0};
    std::thread thread_;
};

// A status reply of `state` to the tool's port from `sender`.
void replyFrom(const std::string& sender, const sim::NodeState& state) {
    auto socket = sim::LoopbackSocket::bind(addressBytes(sender), 0, false, nullptr);
    ASSERT_TRUE(socket.has_value());
    socket->sendTo(sim::statusReply(state), addressBytes(kOwn), kPort);
}

sim::NodeState withMacLow(std::uint8_t low) {
    sim::NodeState state = plainNode();
    state.mac = {0x1a, low};
    return state;
}

struct NoReplyCase {
    const char* name;
    int k;
    // What arrives during the command's collection instead of the node's reply: from
    // cliNode(k, 1), a reply with this second MAC byte; 0: nothing.
    std::uint8_t otherMacLow;
};

void PrintTo(const NoReplyCase& c, std::ostream* os) {
    *os << c.name;
}

class CliNoReply : public ::testing::TestWithParam<NoReplyCase> {};

// The node answered the poll, never the command: exit 1, and the polled record is not printed as
// its answer, whatever else answered meanwhile.
TEST_P(CliNoReply, EndsWithExitOneAndPrintsNoRecord) {
    const NoReplyCase& c = GetParam();
    const sim::NodeState node = withMacLow(1);
    PollOnlyNode polled(c.k, node, [&c] {
        if (c.otherMacLow != 0) replyFrom(cliNode(c.k, 1), withMacLow(c.otherMacLow));
    });

    const CliRun run = runCli(args({"test", cliNode(c.k), "--from", kOwn}));

    EXPECT_EQ(polled.commandsSeen(), 1);
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("tally-cli: no reply from " + cliNode(c.k) + " to the command"),
              std::string::npos)
        << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Answers, CliNoReply,
    ::testing::Values(NoReplyCase{"Silence", 140, 0},
                      // Another node's reply is no answer from this one.
                      NoReplyCase{"AnotherNodeAnswers", 141, 2},
                      // Nor is a reply with this node's MAC pair from another address.
                      NoReplyCase{"SameMacFromAnotherAddress", 142, 1}),
    [](const auto& info) { return std::string(info.param.name); });

struct LateCopyCase {
    const char* name;
    int k;
    std::vector<std::string> words;  // the command's name, then its words after NODE
    int exitCode;
    std::string err;  // the line on standard error, after "tally-cli: node NODE "
};

void PrintTo(const LateCopyCase& c, std::ostream* os) {
    *os << c.name;
}

class CliLateCopy : public ::testing::TestWithParam<LateCopyCase> {};

// The node answered the poll, and what arrives in the command's collection is a second copy of
// that reply (a late duplicate), from the node's address with its MAC pair. Where a reply reports
// what the command sets, that copy does not show it: exit 7, no record printed. Where it cannot
// (select, renumber, brightness), a reply is all there is: exit 0, as the help says.
TEST_P(CliLateCopy, CountsOnlyWhereTheReplyShowsTheCommand) {
    const LateCopyCase& c = GetParam();
    const sim::NodeState node = withMacLow(1);
    PollOnlyNode polled(c.k, node, [&c, &node] { replyFrom(cliNode(c.k), node); });

    const CliRun run = runCli(commandLine(c.words, cliNode(c.k), kOwn));

    EXPECT_EQ(polled.commandsSeen(), 1);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.out << run.err;
    if (c.exitCode == 7) {
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "tally-cli: node " + cliNode(c.k) + " " + c.err + "\n");
    } else {
        EXPECT_NE(run.out.find("\n" + cliNode(c.k) + " "), std::string::npos) << run.out;
        EXPECT_EQ(run.err, "");
    }
}

const std::string kNotTaken = ": the command may not have taken effect (see 'tally-cli show')";

INSTANTIATE_TEST_SUITE_P(
    Answers, CliLateCopy,
    ::testing::Values(
        LateCopyCase{"Channel",
                     150,
                     {"channel", "3"},
                     7,
                     "answered, but its reply shows channel 1, not 3" + kNotTaken},
        LateCopyCase{"TestMode",
                     151,
                     {"test"},
                     7,
                     "answered, but its reply shows test mode still off" + kNotTaken},
        LateCopyCase{"Inputs",
                     152,
                     {"inputs", "2=7"},
                     7,
                     "answered, but its reply shows receiver 2 input 2, not 7" + kNotTaken},
        LateCopyCase{"Mixer",
                     153,
                     {"mixer", "vMix"},
                     7,
                     "answered, but its reply shows mode BlackMagic, not vMix" + kNotTaken},
        LateCopyCase{
            "Network",
            154,
            {"network", "--switcher", "192.168.1.241"},
            7,
            "answered, but its reply shows switcher 192.168.1.240, not 192.168.1.241" + kNotTaken},
        LateCopyCase{"Select", 155, {"select", "3"}, 0, ""},
        LateCopyCase{"Renumber", 156, {"renumber", "3", "4"}, 0, ""},
        LateCopyCase{"Brightness", 157, {"brightness", "all", "auto"}, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A second program on this computer keeps sending to port 5454: its datagrams arrive from the
// own address, and the warning says so in words.
TEST(CliNoise, FromThisComputerIsNamedAsThisComputer) {
    constexpr int k = 143;
    sim::EmulatorOptions options;
    options.firstAddress = cliNode(k);
    options.listenBroadcast = false;
    options.base = plainNode();
    sim::Emulator emulator(options);
    ASSERT_TRUE(emulator.start());
    std::atomic<bool> stop{false};
    std::thread noise([&] {
        if (!emulator.waitForFrames(1, 10s)) return;
        auto socket = sim::LoopbackSocket::bind(addressBytes(kOwn), 0, false, nullptr);
        if (!socket) return;
        while (!stop) {
            socket->sendTo(Bytes{1, 2, 3}, addressBytes(kOwn), kPort);
            std::this_thread::sleep_for(2ms);  // the pace of the noise, not a synchronisation
        }
    });

    const CliRun run = runCli(args({"show", cliNode(k), "--from", kOwn}));
    stop = true;
    noise.join();

    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "tally-cli: warning: this computer, " + std::string(kOwn) +
                           ", kept sending to port 5454; replies were taken for 3 s only\n");
    EXPECT_NE(run.out.find("\n" + cliNode(k) + " "), std::string::npos) << run.out;
}

}  // namespace
}  // namespace tally::testing
