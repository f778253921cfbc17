// The main event loop: the end flag before each read, the close button, the dispatch table.

#include "tool/event_loop.h"

#include <gtest/gtest.h>

#include "tests/shell/shell_harness.h"

namespace tally::testing {
namespace {

TEST(EventLoop, ExitEndsWithoutReadingAnotherEvent) {
    Harness h;
    h.knowNodes({{"127.0.0.7", nodeState(0x05)}});
    h.port.pushMainEvent(ScriptedPort::press("-Exit-"));
    h.port.pushMainEvent(ScriptedPort::press("-sendUpdate-"));
    runEventLoop(h.app);
    EXPECT_EQ(h.state.ButtonCancel, 1);
    EXPECT_EQ(h.port.mainEvents.size(), 1u);
    EXPECT_TRUE(h.net.sent.empty());
}

TEST(EventLoop, CloseButtonEndsAtOnceWithoutAHandler) {
    Harness h;
    h.knowNodes({{"127.0.0.7", nodeState(0x05)}});
    h.port.pushMainEvent(ScriptedPort::closeButton());
    h.port.pushMainEvent(ScriptedPort::press("-sendUpdate-"));
    runEventLoop(h.app);
    EXPECT_EQ(h.state.ButtonCancel, 0);
    EXPECT_EQ(h.port.mainEvents.size(), 1u);
    EXPECT_TRUE(h.net.sent.empty());
}

TEST(EventLoop, EndFlagAlreadySetReadsNothing) {
    Harness h;
    h.state.ButtonCancel = 1;
    h.port.pushMainEvent(ScriptedPort::press("-sendUpdate-"));
    runEventLoop(h.app);
    EXPECT_EQ(h.port.mainEvents.size(), 1u);
}

TEST(EventLoop, UnknownEventsDoNothingAndTheLoopGoesOn) {
    Harness h;
    h.knowNodes({{"127.0.0.7", nodeState(0x05)}});
    h.port.pushMainEvent(ScriptedPort::press("-test_mode-"));
    h.port.pushMainEvent(ScriptedPort::press(" Применить "));
    h.port.pushMainEvent(ScriptedPort::press("-sendUpdate-"));
    runEventLoop(h.app);  // ends on the script's close button
    ASSERT_EQ(h.net.sent.size(), 1u);
    EXPECT_EQ(h.net.sent[0].opcode, opcode::Poll);
    EXPECT_TRUE(h.port.mainEvents.empty());
}

TEST(EventLoop, DispatchesTheDirectCommandsWithTheEventsTexts) {
    Harness h;
    h.knowNodes({{"127.0.0.7", nodeState(0x05)}});
    const std::map<std::string, std::string> texts{
        {"-ChanID-", "2"}, {"-CamI-", "4"}, {"-CamD-", "5"}};
    for (const char* key : {"-sendUpdate-", "-Cam-", "-SetCam-", "-test-", "-sendSettings-"}) {
        h.port.pushMainEvent(ScriptedPort::press(key, texts));
    }
    runEventLoop(h.app);
    std::vector<std::uint8_t> opcodes;
    for (const SentFrame& frame : h.net.sent) opcodes.push_back(frame.opcode[1]);
    EXPECT_EQ(opcodes, (std::vector<std::uint8_t>{0x20, 0xFA, 0xFB, 0xFE, 0x60}));
    ASSERT_EQ(h.net.sent.size(), 5u);
    EXPECT_EQ(h.net.sent[1].payload, (Payload{0, 40, 41, 4, 40, 41}));
    EXPECT_EQ(h.net.sent[2].payload, (Payload{0, 40, 41, 4, 5, 40, 41}));
    EXPECT_EQ(h.net.sent[4].payload.back(), 20);
}

TEST(EventLoop, RefusedChoiceAfterANewSearchEndsTheLoopAfterTheRefresh) {
    Harness h;
    h.knowNodes({{"127.0.0.7", nodeState(0x05)}, {"127.0.0.8", nodeState(0x06)}});
    h.port.answerDialog(ScriptedPort::press("Cancel"));
    h.port.pushMainEvent(ScriptedPort::press("-ChanGadjet-"));
    h.port.pushMainEvent(ScriptedPort::press("-sendUpdate-"));
    runEventLoop(h.app);
    EXPECT_EQ(h.state.ButtonCancel, 1);
    EXPECT_EQ(h.port.shownTitles, std::vector<std::string>{"Tally "});
    EXPECT_EQ(h.port.textOf("-ChanGadjet-"), " Изменить устройство ");
    EXPECT_EQ(h.port.mainEvents.size(), 1u);
    EXPECT_EQ(h.net.sent.size(), 2u);
}

}  // namespace
}  // namespace tally::testing
