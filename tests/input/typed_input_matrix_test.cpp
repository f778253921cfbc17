// Every editable element of every window against the texts an operator may type: each gets the
// tool's "Error" notice, does nothing, or is taken as the rules say, and no frame with a value
// that was not checked ever leaves. One table per element family; the node is silent, so a taken
// value shows as exactly one frame sent and no notice.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/dialogs/dialog_world.h"
#include "tool/event_loop.h"

namespace tally {
namespace {

using testing::blackMagicNode;
using testing::DialogWorld;
using testing::pressWithShownValues;
using testing::ScriptedPort;

const std::string kApplySettings = " Применить изменения ";
const std::string kTwentyNines(20, '9');
const std::string kArabicIndicThree = "\xd9\xa3";
const std::string kFullwidthThree = "\xef\xbc\x93";

ui::Notice errorNotice() {
    return {"Error", {" Не корректные данные "}, false, 10, " Cancel ", 0};
}

enum class Outcome { Nothing, Refused, Sent };

struct TypedCase {
    std::string text;
    Outcome outcome;
    Payload payload;  // when sent
};

std::string describe(const std::string& element, const std::string& text) {
    return element + " typed \"" + text + "\"";
}

// Refused: the notice and no frame. Nothing: no notice and no frame. Sent: exactly this frame.
void expectOutcome(const DialogWorld& world, const TypedCase& c, const Opcode& op) {
    switch (c.outcome) {
        case Outcome::Nothing:
            EXPECT_TRUE(world.port.notices.empty());
            EXPECT_TRUE(world.net.sent.empty());
            break;
        case Outcome::Refused:
            EXPECT_EQ(world.port.notices, std::vector<ui::Notice>{errorNotice()});
            EXPECT_TRUE(world.net.sent.empty()) << "a refused value must send nothing";
            break;
        case Outcome::Sent:
            EXPECT_TRUE(world.port.notices.empty());
            ASSERT_EQ(world.net.sent.size(), 1u);
            EXPECT_EQ(world.net.sent[0].opcode, op);
            EXPECT_EQ(world.net.sent[0].payload, c.payload);
            EXPECT_EQ(world.net.sent[0].host, testing::kNodeAddress);
            break;
    }
}

// The texts every whole-number element refuses, whatever its range ("0" and the one above the
// range differ per element and are listed with it).
std::vector<TypedCase> refusedEverywhere() {
    return {{"   ", Outcome::Refused, {}},
            {"abc", Outcome::Refused, {}},
            {"-1", Outcome::Refused, {}},
            {"256", Outcome::Refused, {}},
            {kTwentyNines, Outcome::Refused, {}},
            {kArabicIndicThree, Outcome::Refused, {}},
            {kFullwidthThree, Outcome::Refused, {}},
            {"1.5", Outcome::Refused, {}}};
}

std::vector<TypedCase> withRefused(std::vector<TypedCase> specific) {
    std::vector<TypedCase> all = refusedEverywhere();
    all.insert(all.end(), specific.begin(), specific.end());
    return all;
}

struct World : DialogWorld {
    explicit World(sim::NodeState node = blackMagicNode()) {
        know(node);
        nodeSilent();
    }
};

// ---------------------------------------------------------------------------------------------
// The main window's receiver lists "-CamI-" and "-CamD-" (1 to 20).

TEST(TypedMainWindow, ReceiverLists) {
    struct Element {
        const char* name;
        std::function<ui::Event(const std::string&)> event;
        Opcode opcode;
        std::function<Payload(int)> payload;
    };
    const std::vector<Element> elements{
        {"-CamI- for -Cam-",
         [](const std::string& t) {
             return ScriptedPort::press("-Cam-", {{"-CamI-", t}});
         },
         opcode::SelectReceiver, [](int n) { return Payload{0, 40, 41, n, 40, 41}; }},
        {"-CamI- for -SetCam-",
         [](const std::string& t) {
             return ScriptedPort::press("-SetCam-", {{"-CamI-", t}, {"-CamD-", "2"}});
         },
         opcode::RenumberReceiver, [](int n) { return Payload{0, 40, 41, n, 2, 40, 41}; }},
        {"-CamD- for -SetCam-",
         [](const std::string& t) {
             return ScriptedPort::press("-SetCam-", {{"-CamI-", "2"}, {"-CamD-", t}});
         },
         opcode::RenumberReceiver, [](int n) { return Payload{0, 40, 41, 2, n, 40, 41}; }},
    };
    for (const Element& element : elements) {
        const std::vector<TypedCase> cases = withRefused({
            {"", Outcome::Nothing, {}},  // an empty receiver field does nothing
            {"0", Outcome::Refused, {}},
            {"21", Outcome::Refused, {}},
            {"20", Outcome::Sent, element.payload(20)},
            {" 7 ", Outcome::Sent, element.payload(7)},  // blanks around a number are forgiven
        });
        for (const TypedCase& c : cases) {
            SCOPED_TRACE(describe(element.name, c.text));
            World world;
            dispatchMainEvent(world.app, element.event(c.text));
            expectOutcome(world, c, element.opcode);
        }
    }
}

// The radio channel list "-ChanID-" (1 to 7); the payload carries the node's receiver count and
// inputs unchanged and the channel code last.
TEST(TypedMainWindow, ChannelList) {
    const auto payload = [](int code) {
        return Payload{20, 1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                       11, 12, 13, 14, 15, 16, 17, 18, 19, 20, code};
    };
    const std::vector<TypedCase> cases = withRefused({
        {"", Outcome::Refused, {}},
        {"0", Outcome::Refused, {}},
        {"8", Outcome::Refused, {}},
        {"7", Outcome::Sent, payload(120)},
        {"1", Outcome::Sent, payload(0)},
    });
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(describe("-ChanID-", c.text));
        World world;
        dispatchMainEvent(world.app, ScriptedPort::press("-sendSettings-", {{"-ChanID-", c.text}}));
        expectOutcome(world, c, opcode::ReceiverSettings);
    }
}

// ---------------------------------------------------------------------------------------------
// The brightness dialog's "-CamI-" ("All", 1 to 20) and "-CamD-" ("auto", 1 to 10).

TEST(TypedBrightness, ReceiverAndLevelLists) {
    struct Row {
        const char* key;
        const char* other;  // the other list's text
        TypedCase c;
        Opcode opcode;
    };
    std::vector<Row> rows;
    for (const TypedCase& c : withRefused({{"", Outcome::Refused, {}},
                                           {"0", Outcome::Refused, {}},
                                           {"21", Outcome::Refused, {}},
                                           {"all", Outcome::Refused, {}},
                                           {"20", Outcome::Sent, {0, 40, 41, 20, 10, 40, 41}}})) {
        rows.push_back({"-CamI-", "auto", c, opcode::ReceiverBrightness});
    }
    rows.push_back({"-CamI-",
                    "auto",
                    {"All", Outcome::Sent, {0, 40, 41, 0, 10, 40, 41}},
                    opcode::AllBrightness});
    for (const TypedCase& c : withRefused({{"", Outcome::Refused, {}},
                                           {"0", Outcome::Refused, {}},
                                           {"11", Outcome::Refused, {}},
                                           {"Auto", Outcome::Refused, {}},
                                           {"auto", Outcome::Sent, {0, 40, 41, 0, 10, 40, 41}},
                                           {"10", Outcome::Sent, {0, 40, 41, 0, 9, 40, 41}},
                                           {"1", Outcome::Sent, {0, 40, 41, 0, 0, 40, 41}}})) {
        rows.push_back({"-CamD-", "All", c, opcode::AllBrightness});
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(describe(std::string("brightness ") + row.key, row.c.text));
        World world;
        const std::string otherKey = std::string(row.key) == "-CamI-" ? "-CamD-" : "-CamI-";
        world.port.answerDialog(pressWithShownValues(kApplySettings, [&](ui::Event& e) {
            e.texts[row.key] = row.c.text;
            e.texts[otherKey] = row.other;
        }));
        dispatchMainEvent(world.app, ScriptedPort::press("-SetLight-"));
        expectOutcome(world, row.c, row.opcode);
    }
}

// ---------------------------------------------------------------------------------------------
// The network settings dialog's "-NewIP-" and "-NewATEMIP-": a typed text alone is never four
// numbers; after "10.0.0." it must make the fourth number.

TEST(TypedNetworkSettings, AddressEntries) {
    struct Row {
        std::string text;
        Outcome outcome;
        int fourth;  // when sent
    };
    std::vector<Row> rows;
    for (const std::string& text :
         {std::string(), std::string("   "), std::string("abc"), std::string("-1"),
          std::string("0"), std::string("256"), kTwentyNines, kArabicIndicThree, kFullwidthThree,
          std::string("1.5"), std::string(".")}) {
        rows.push_back({text, Outcome::Refused, 0});
    }
    const std::vector<std::pair<std::string, Outcome>> fourth{{"", Outcome::Refused},
                                                              {"   ", Outcome::Refused},
                                                              {"abc", Outcome::Refused},
                                                              {"-1", Outcome::Refused},
                                                              {"256", Outcome::Refused},
                                                              {kTwentyNines, Outcome::Refused},
                                                              {kArabicIndicThree, Outcome::Refused},
                                                              {kFullwidthThree, Outcome::Refused},
                                                              {"1.5", Outcome::Refused},
                                                              {"0", Outcome::Sent},
                                                              {"255", Outcome::Sent},
                                                              {"007", Outcome::Sent}};
    for (const auto& [text, outcome] : fourth) {
        const int value = text == "255" ? 255 : text == "007" ? 7 : 0;
        rows.push_back({"10.0.0." + text, outcome, value});
    }

    for (const char* key : {"-NewIP-", "-NewATEMIP-"}) {
        const bool own = std::string(key) == "-NewIP-";
        for (const Row& row : rows) {
            SCOPED_TRACE(describe(key, row.text));
            World world;
            world.port.answerDialog(pressWithShownValues(
                kApplySettings, [&](ui::Event& e) { e.texts[key] = row.text; }));
            dispatchMainEvent(world.app, ScriptedPort::press("-SettingsIP-"));
            // The node keeps 127.0.0.2 and its switcher 127.0.0.9 where the other entry is.
            Payload payload = own ? Payload{10, 0, 0, row.fourth, 0, 41, 127, 0, 0, 9, 40, 41}
                                  : Payload{127, 0, 0, 2, 0, 41, 10, 0, 0, row.fourth, 40, 41};
            expectOutcome(world, {row.text, row.outcome, payload}, opcode::NetworkSettings);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The mixer mode list "-MixMode-": only the four names, exactly as offered.

TEST(TypedMixerMode, ModeList) {
    const std::vector<TypedCase> cases = withRefused({
        {"", Outcome::Refused, {}},
        {"0", Outcome::Refused, {}},
        {"4", Outcome::Refused, {}},
        {"vmix", Outcome::Refused, {}},
        {" vMix", Outcome::Refused, {}},
        {"vMix", Outcome::Sent, {0, 0, 0, 0, 1, 40, 41}},
        {"AirRepiter", Outcome::Sent, {0, 0, 0, 0, 3, 40, 41}},
        {"BlackMagic", Outcome::Nothing, {}},  // the node's mode already: nothing to send
    });
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(describe("-MixMode-", c.text));
        World world;
        world.port.answerDialog(pressWithShownValues(
            "Применить", [&](ui::Event& e) { e.texts["-MixMode-"] = c.text; }));
        dispatchMainEvent(world.app, ScriptedPort::press("-ChanMix-"));
        expectOutcome(world, c, opcode::MixerMode);
    }
}

// ---------------------------------------------------------------------------------------------
// The inputs map's "-Uni1-".."-Uni20-": a taken list must hold a whole number that fits a byte
// (the lists offer 0 to 20; a typed 21 goes out as typed); a list that is not taken is not read.

TEST(TypedInputsMap, EveryInputList) {
    // The node's inputs are 1..20 on receivers 1..20, channel 3.
    const auto payload = [](int count, int receiver, int input, int lastTaken) {
        Payload p{count};
        for (int n = 1; n <= 20; ++n) p.push_back(n <= lastTaken ? n : 0);
        p[static_cast<std::size_t>(receiver)] = input;
        p.push_back(40);
        return p;
    };
    struct Typed {
        std::string text;
        std::optional<int> value;  // none: refused when taken
    };
    std::vector<Typed> typed;
    for (const TypedCase& c : refusedEverywhere()) typed.push_back({c.text, std::nullopt});
    typed.push_back({"", std::nullopt});
    typed.push_back({"0", 0});
    typed.push_back({"21", 21});
    typed.push_back({"255", 255});

    for (int n = 1; n <= 20; ++n) {
        const std::string cam = "-Cam" + std::to_string(n) + "-";
        const std::string uni = "-Uni" + std::to_string(n) + "-";
        for (const Typed& t : typed) {
            for (const bool ticked : {true, false}) {
                SCOPED_TRACE(describe(uni, t.text) + (ticked ? " ticked" : " unticked"));
                World world;
                world.port.answerDialog(pressWithShownValues(kApplySettings, [&](ui::Event& e) {
                    e.texts[uni] = t.text;
                    e.ticks[cam] = ticked;
                }));
                dispatchMainEvent(world.app, ScriptedPort::press("-inputs-"));
                TypedCase c{t.text, Outcome::Sent, payload(20, n, 0, 20)};
                if (ticked && t.value) c.payload = payload(20, n, *t.value, 20);
                if (ticked && !t.value) c.outcome = Outcome::Refused;
                expectOutcome(world, c, opcode::ReceiverSettings);
            }
        }
    }

    // Nine receivers: lists 10 to 20 are not read even when ticked.
    sim::NodeState nine = blackMagicNode();
    nine.receiverCount = 9;
    for (int n = 10; n <= 20; ++n) {
        const std::string uni = "-Uni" + std::to_string(n) + "-";
        for (const Typed& t : typed) {
            SCOPED_TRACE(describe(uni, t.text) + " on a nine-receiver node");
            World world(nine);
            world.port.answerDialog(
                pressWithShownValues(kApplySettings, [&](ui::Event& e) { e.texts[uni] = t.text; }));
            dispatchMainEvent(world.app, ScriptedPort::press("-inputs-"));
            expectOutcome(world, {t.text, Outcome::Sent, payload(9, n, 0, 9)},
                          opcode::ReceiverSettings);
        }
    }
}

}  // namespace
}  // namespace tally
