// tally-node-sim: plays one or many tally nodes on loopback, for tests, demos and operators who
// want to learn the tool without hardware.

#include <csignal>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/emulator.h"

namespace {

constexpr std::string_view kHelp = R"(Usage: tally-node-sim [options]

Plays tally nodes on loopback (127.0.0.0/8 only). Each node binds its own address, port 5454,
and answers the poll and every command of the tool with a status reply sent to port 5454 of the
address that the request frame carries. Node i (counting from 0) gets address first+i (addresses
ending in .0 or .255 are skipped) and the MAC pair 0x1a,i+1 (see --mac-first). Every frame received
is printed as one line per node that heard it (a broadcast poll once for each node):
  <node address> <sender address:port> <opcode hex> <frame bytes hex>
Ends on Ctrl+C (SIGINT) or SIGTERM.

Nodes:
  --first ADDR         address of the first node (default 127.0.0.2); must lie in 127.0.0.0/8
  --count N            number of nodes, 1..4096 (default 1)
  --mac-first N        first MAC byte, 0..255 (default 26 = 0x1a): node i reports the pair
                       N+(i+1)/256, (i+1)%256. Give separate processes separate values
  --no-broadcast       do not share the 127.255.255.255:5454 listener that hears broadcast
                       polls; the nodes then answer only frames sent to their own address

Reported state (every node starts with it):
  --firmware MAJ.MIN   firmware version (default 43.5)
  --mixer M            mixer mode: 0 BlackMagic, 1 vMix, 2 NetRepiter, 3 AirRepiter (default 0)
  --multi 0|1          1 when the node can change its mixer mode (default 1)
  --receivers 9|20     receiver count (default 20); receiver k starts on switcher input k
  --channel 1..7       radio channel (default 1)
  --dhcp 0|1           1 when the node takes its address from a DHCP server (default 0)
  --switcher ADDR      the switcher address it reports (default 192.168.1.240; never contacted)

Faults:
  --silent             receive and print frames, never answer
  --delay MS           answer MS milliseconds after the frame arrived (default 0)
  --length N           status reply length in bytes, 1..1024 (default 92); 56 leaves mixer
                       mode and multi mode unsent, 51 leaves the channel unsent, 120 adds zeros
  --foreign            right after each reply, send a frame with the identifier and opcode 0x2200
  --chatter            after each reply, send datagrams without the frame identifier
  --chatter-interval MS  spacing of those datagrams after the reply (default 200)
  --chatter-count N    how many of them (default 1; 0: without end, until the emulator stops)

Restart:
  --restart-after MS   after a mixer mode or network settings command a node answers it, is
                       silent for MS milliseconds, then answers again with its new state, at its
                       new configured address where that changed and lies in 127.0.0.0/8 (DHCP
                       off). Without this option nodes never restart

  --help               this text
)";

std::optional<int> number(std::string_view text, int low, int high) {
    try {
        std::size_t used = 0;
        const int value = std::stoi(std::string(text), &used);
        if (used != text.size() || value < low || value > high) return std::nullopt;
        return value;
    } catch (...) {
        return std::nullopt;
    }
}

std::string hexBytes(const tally::Bytes& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t byte : bytes) {
        if (!text.empty()) text += ' ';
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    }
    return text;
}

std::string opcodeHex(const tally::Bytes& bytes) {
    if (bytes.size() < 10) return "----";
    return hexBytes({bytes[9]}) + hexBytes({bytes[8]});
}

int usageError(const std::string& text) {
    std::cerr << "tally-node-sim: " << text << "\nTry --help.\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using tally::sim::EmulatorOptions;
    EmulatorOptions options;
    options.base.switcherAddress = {192, 168, 1, 240};
    int receivers = 20;
    int channel = 1;

    const std::vector<std::string_view> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        auto value = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
        auto integer = [&](int low, int high) -> std::optional<int> {
            const auto text = value();
            return text ? number(*text, low, high) : std::nullopt;
        };
        auto bad = [&] { return usageError("bad or missing value for " + std::string(arg)); };

        if (arg == "--help" || arg == "-h") {
            std::cout << kHelp;
            return 0;
        } else if (arg == "--first") {
            const auto text = value();
            if (!text || !tally::isCanonicalAddress(*text)) return bad();
            options.firstAddress = std::string(*text);
        } else if (arg == "--count") {
            const auto n = integer(1, 4096);
            if (!n) return bad();
            options.count = *n;
        } else if (arg == "--mac-first") {
            const auto n = integer(0, 255);
            if (!n) return bad();
            options.macFirst = static_cast<std::uint8_t>(*n);
        } else if (arg == "--no-broadcast") {
            options.listenBroadcast = false;
        } else if (arg == "--firmware") {
            const auto text = value();
            const std::size_t dot = text ? text->find('.') : std::string_view::npos;
            if (dot == std::string_view::npos) return bad();
            const auto major = number(text->substr(0, dot), 0, 255);
            const auto minor = number(text->substr(dot + 1), 0, 255);
            if (!major || !minor) return bad();
            options.base.firmwareMajor = static_cast<std::uint8_t>(*major);
            options.base.firmwareMinor = static_cast<std::uint8_t>(*minor);
        } else if (arg == "--mixer") {
            const auto n = integer(0, 255);
            if (!n) return bad();
            options.base.mixerType = static_cast<std::uint8_t>(*n);
        } else if (arg == "--multi") {
            const auto n = integer(0, 1);
            if (!n) return bad();
            options.base.multiMode = static_cast<std::uint8_t>(*n);
        } else if (arg == "--receivers") {
            const auto n = integer(9, 20);
            if (!n || (*n != 9 && *n != 20)) return bad();
            receivers = *n;
        } else if (arg == "--channel") {
            const auto n = integer(1, 7);
            if (!n) return bad();
            channel = *n;
        } else if (arg == "--dhcp") {
            const auto n = integer(0, 1);
            if (!n) return bad();
            options.base.dhcp = static_cast<std::uint8_t>(*n);
        } else if (arg == "--switcher") {
            const auto text = value();
            if (!text || !tally::isCanonicalAddress(*text)) return bad();
            options.base.switcherAddress = tally::addressBytes(*text);
        } else if (arg == "--silent") {
            options.silent = true;
        } else if (arg == "--delay") {
            const auto n = integer(0, 60000);
            if (!n) return bad();
            options.replyDelay = std::chrono::milliseconds(*n);
        } else if (arg == "--length") {
            const auto n = integer(1, 1024);
            if (!n) return bad();
            options.replyLength = static_cast<std::size_t>(*n);
        } else if (arg == "--foreign") {
            options.foreignOpcodeAfterReply = true;
        } else if (arg == "--chatter") {
            options.chatter = true;
        } else if (arg == "--chatter-interval") {
            const auto n = integer(0, 60000);
            if (!n) return bad();
            options.chatterInterval = std::chrono::milliseconds(*n);
        } else if (arg == "--chatter-count") {
            const auto n = integer(0, 1000);
            if (!n) return bad();
            options.chatterCount = *n;
        } else if (arg == "--restart-after") {
            const auto n = integer(0, 600000);
            if (!n) return bad();
            options.restartSilence = std::chrono::milliseconds(*n);
        } else {
            return usageError("unknown option " + std::string(arg));
        }
    }
    options.base.receiverCount = static_cast<std::uint8_t>(receivers);
    for (int k = 1; k <= 20; ++k) {
        options.base.inputs[static_cast<std::size_t>(k - 1)] =
            static_cast<std::uint8_t>(k <= receivers ? k : 0);
    }
    options.base.channelCode = static_cast<std::uint8_t>((channel - 1) * 20);
    // Runs on the emulator's only thread, so the lines never interleave.
    // Frames are printed, not kept: the program may run for days.
    options.keepFrames = false;
    options.onFrame = [](const tally::sim::ReceivedFrame& frame, const std::string& node) {
        std::printf("%s %s:%u %s %s\n", node.c_str(), frame.sender.c_str(),
                    static_cast<unsigned>(frame.senderPort), opcodeHex(frame.bytes).c_str(),
                    hexBytes(frame.bytes).c_str());
        std::fflush(stdout);
    };

    // Block the stop signals before the emulator's thread starts, so only sigwait sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    tally::sim::Emulator emulator(options);
    std::string error;
    if (!emulator.start(&error)) {
        std::cerr << "tally-node-sim: " << error << "\n";
        return 1;
    }
    std::cerr << "tally-node-sim: " << emulator.count() << " node(s) from " << emulator.address(0)
              << " to " << emulator.address(emulator.count() - 1)
              << (options.listenBroadcast ? ", hearing broadcast polls" : "") << "; Ctrl+C ends\n";

    int received = 0;
    sigwait(&stopSignals, &received);
    emulator.stop();
    std::cerr << "tally-node-sim: stopped\n";
    return 0;
}
