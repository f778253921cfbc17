// A configuration file that a gate refuses on the chosen node: the windows name the file's field
// and the reason, in Russian and in English, and send nothing after the poll. Through the scripted
// port, with nodes that answer polls from their state.

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <set>

#include "rules/node_config.h"
#include "shell/config_windows.h"
#include "shell/main_window.h"
#include "shell/overview.h"
#include "sim/node_behaviour.h"
#include "tests/shell/shell_harness.h"
#include "tests/support/english_windows.h"
#include "tool/event_loop.h"
#include "ui/translation.h"

namespace tally::testing {
namespace {

struct RefusalCase {
    const char* name;
    sim::NodeState source;  // the node the file is saved from (127.0.0.7)
    sim::NodeState target;  // the node it is applied to (127.0.0.8)
    std::vector<std::string> russian;
    std::vector<std::string> english;
};

sim::NodeState mapped(std::uint8_t mac) {
    sim::NodeState state = nodeState(mac);
    for (std::uint8_t k = 0; k < 20; ++k) state.inputs[k] = static_cast<std::uint8_t>(k + 1);
    return state;
}
sim::NodeState nineReceivers(std::uint8_t mac) {
    sim::NodeState state = nodeState(mac);
    state.receiverCount = 9;
    return state;
}
sim::NodeState inMode(sim::NodeState state, std::uint8_t mixerType, std::uint8_t multiMode = 1) {
    state.mixerType = mixerType;
    state.multiMode = multiMode;
    return state;
}

// Every refusal a plan can meet between a file and a node that answered the poll.
std::vector<RefusalCase> refusalCases() {
    return {
        {"map_needs_a_receiver_above_nine",
         mapped(0x1),
         nineReceivers(0x2),
         {" Входы приёмников (поле файла inputs) нельзя применить: ",
          " у устройства 9 приёмников, а файл задаёт вход приёмника выше 9 ",
          " Ничего не отправлено "},
         {" The receivers' inputs (file field inputs) cannot be applied: ",
          " the node serves 9 receivers and the file sets an input for a receiver above 9 ",
          " Nothing was sent "}},
        {"node_cannot_change_its_mode",
         inMode(nodeState(0x1), 0),
         inMode(nodeState(0x2), 1, 0),
         {" Режим микшера (поле файла mode) нельзя применить: ",
          " устройство не умеет менять режим микшера ", " Ничего не отправлено "},
         {" The mixer mode (file field mode) cannot be applied: ",
          " the node cannot change its mixer mode ", " Nothing was sent "}},
        {"repeater_mode_on_old_firmware",
         inMode(nodeState(0x1), 2),
         inMode(nodeState(0x2, 43, 3), 1),
         {" Режим микшера (поле файла mode) нельзя применить: ",
          " прошивка устройства 43.3 не знает режимов повторителя (нужна 43.4) ",
          " Ничего не отправлено "},
         {" The mixer mode (file field mode) cannot be applied: ",
          " the node's firmware 43.3 does not have the repeater modes (43.4 or later needed) ",
          " Nothing was sent "}},
    };
}

// The notice's lines as the windows show them with the loaded translation (none: the source).
std::vector<std::string> shownLines(const ui::Notice& notice) {
    std::vector<std::string> shown;
    for (std::size_t i = 0; i < notice.lines.size(); ++i) {
        const auto filled = notice.lineTemplates.find(i);
        shown.push_back(
            filled == notice.lineTemplates.end()
                ? ui::translatedText(notice.context, notice.lines[i]).toStdString()
                : ui::translatedText(notice.context, filled->second.text, filled->second.values)
                      .toStdString());
    }
    return shown;
}

class ConfigRefusal : public ::testing::TestWithParam<RefusalCase> {
  protected:
    // Saves the source's file, applies it to the target, and returns the last notice.
    ui::Notice applyRefused() {
        const RefusalCase& c = GetParam();
        world_.chooseLoopback();
        world_.nodes = {{"127.0.0.7", c.source}, {"127.0.0.8", c.target}};
        world_.net.replies = [this](const SentFrame& frame) {
            std::vector<FakeNetwork::Datagram> arriving;
            for (const EmulatedNode& node : world_.nodes) {
                if (frame.host == kBroadcast || frame.host == node.addr) {
                    arriving.push_back({node.addr, sim::statusReply(node.state)});
                }
            }
            return arriving;
        };
        press(kOverviewButton);
        const std::string file = folder_.filePath("node.json").toStdString();
        world_.port.fileAnswers.push_back(file);
        press(ui::kOverviewSave, "0x1a:0x1");
        EXPECT_EQ(world_.port.notices.back().title, "Конфигурация сохранена");

        const std::size_t before = world_.net.sent.size();
        world_.port.fileAnswers.push_back(file);
        press(ui::kOverviewApply, "0x1a:0x2");
        EXPECT_TRUE(world_.port.dialogs.empty()) << "no plan to confirm";
        for (std::size_t i = before; i < world_.net.sent.size(); ++i) {
            EXPECT_EQ(world_.net.sent[i].opcode[1], 0x20) << "only polls go out";
        }
        return world_.port.notices.back();
    }

  private:
    void press(const char* name, std::string row = {}) {
        dispatchMainEvent(world_.app,
                          ScriptedPort::press(name, {{ui::kOverviewRowKey, std::move(row)}}));
    }
    Harness world_;
    QTemporaryDir folder_;
};

TEST_P(ConfigRefusal, NamesTheFieldAndTheReasonInRussian) {
    const ui::Notice notice = applyRefused();
    EXPECT_EQ(notice.title, "Конфигурация не применена");
    EXPECT_EQ(shownLines(notice), GetParam().russian);
}

TEST_P(ConfigRefusal, NamesTheFieldAndTheReasonInEnglish) {
    const ui::Notice notice = applyRefused();
    EnglishWindows english;
    EXPECT_EQ(ui::translatedText(notice.context, notice.title).toStdString(),
              "Configuration not applied");
    EXPECT_EQ(shownLines(notice), GetParam().english);
}

INSTANTIATE_TEST_SUITE_P(Gates, ConfigRefusal, ::testing::ValuesIn(refusalCases()),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) {
                             return std::string(info.param.name);
                         });

// Every refusal the rules know has wording of its own in both languages, whichever field it holds
// back: no English reason, no Cyrillic in English, no main-window notice.
TEST(ConfigRefusalWording, EveryRefusalAndFieldIsWordedInBothLanguages) {
    NodeRecord record;
    record.addr = "127.0.0.8";
    record.FW_NAMBER = {"43", "3"};
    record.Mixer_type = 1;
    const std::vector<Refusal> refusals{Refusal::NoNode,       Refusal::InvalidData,
                                        Refusal::OldFirmware,  Refusal::NineReceivers,
                                        Refusal::NotMultiMode, Refusal::RepeaterFirmware,
                                        Refusal::NotBlackMagic};
    const std::vector<std::optional<ConfigField>> fields{
        std::nullopt,         ConfigField::Channel,           ConfigField::Input,
        ConfigField::Mode,    ConfigField::ConfiguredAddress, ConfigField::Dhcp,
        ConfigField::Switcher};
    std::set<std::string> reasons, fieldLines;
    for (const Refusal refusal : refusals) {
        for (const std::optional<ConfigField>& field : fields) {
            Plan plan;
            plan.refusal = refusal;
            plan.refusedField = field;
            const ui::Notice notice = planRefusalNotice(plan, record);
            ASSERT_EQ(notice.lines.size(), 3u);
            reasons.insert(notice.lines[1]);
            fieldLines.insert(notice.lines[0]);
            if (field) {
                EXPECT_NE(notice.lines[0].find("поле файла " + configFieldName(*field)),
                          std::string::npos)
                    << notice.lines[0];
            }
            EnglishWindows english;
            for (const std::string& line : shownLines(notice)) {
                EXPECT_FALSE(hasCyrillic(QString::fromStdString(line))) << line;
            }
        }
    }
    EXPECT_EQ(reasons.size(), refusals.size()) << "one reason per refusal";
    EXPECT_EQ(fieldLines.size(), fields.size()) << "one wording per field";
}

// A file the reader refuses: the notice names the file's field (none for a problem of the whole
// file) and the reason in the windows' language, never "поле -" and never the reader's English.
struct FileCase {
    const char* name;
    const char* field;  // the field the file gets wrong; "" for the whole file
    QByteArray (*bytes)(QJsonObject good);
    std::vector<std::string> russian;  // after the file's path
    std::vector<std::string> english;
};

QByteArray withField(QJsonObject object, const char* field, const QJsonValue& value) {
    object.insert(QString::fromUtf8(field), value);
    return QJsonDocument(object).toJson();
}

const FileCase kFileCases[] = {
    {"not_json",
     "",
     [](QJsonObject) { return QByteArray("{\"mode\": "); },
     {" не принят: ", " не является файлом JSON (ошибка в байте 9) "},
     {" refused: ", " is not a JSON file (error at byte 9) "}},
    {"channel_out_of_range",
     "channel",
     [](QJsonObject good) { return withField(std::move(good), "channel", 9); },
     {" не принят: поле channel ", " должно быть целым числом от 1 до 7 "},
     {" refused: field channel ", " must be a whole number from 1 to 7 "}},
    {"field_missing",
     "mode",
     [](QJsonObject good) {
         good.remove(QStringLiteral("mode"));
         return QJsonDocument(good).toJson();
     },
     {" не принят: поле mode ", " отсутствует "},
     {" refused: field mode ", " is missing "}},
    {"unknown_mode",
     "mode",
     [](QJsonObject good) { return withField(std::move(good), "mode", "ATEM"); },
     {" не принят: поле mode ", " должно быть BlackMagic, vMix, NetRepiter или AirRepiter "},
     {" refused: field mode ", " must be BlackMagic, vMix, NetRepiter or AirRepiter "}},
    {"switcher_not_an_address",
     "switcher",
     [](QJsonObject good) { return withField(std::move(good), "switcher", "10.1.1"); },
     {" не принят: поле switcher ", " должно быть адресом IPv4, например 192.168.1.10 "},
     {" refused: field switcher ", " must be an IPv4 address such as 192.168.1.10 "}},
};

class ConfigFileRefusal : public ::testing::TestWithParam<FileCase> {};

TEST_P(ConfigFileRefusal, NamesTheFieldAndTheReasonInBothLanguages) {
    const FileCase& c = GetParam();
    Harness world;
    world.chooseLoopback();
    world.nodes = {{"127.0.0.8", nodeState(0x2)}};
    world.net.replies = [&world](const SentFrame&) {
        return std::vector<FakeNetwork::Datagram>{
            {"127.0.0.8", sim::statusReply(world.nodes[0].state)}};
    };
    dispatchMainEvent(world.app, ScriptedPort::press(kOverviewButton));

    NodeRecord record;
    record.addr = "127.0.0.8";
    record.MACad = {"0x1a", "0x2"};
    record.FW_NAMBER = {"43", "5"};
    record.Tally_Ren[0] = 20;
    record.Channel = 3;
    record.IP_ATEM = "10.1.1.2";
    record.addrEPP = "127.0.0.8";
    const ConfigRead good = configOf(record, "tally-config 43.5.2022", "2026-12-15T13:40:00Z");
    ASSERT_TRUE(good.config) << good.problem.field << " " << good.problem.reason;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bad.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.bytes(QJsonDocument::fromJson(configJson(*good.config)).object()));
    file.close();
    const ConfigRead read = readConfigFile(path);
    ASSERT_FALSE(read.config);
    ASSERT_EQ(read.problem.field, c.field) << read.problem.reason;

    const std::size_t sent = world.net.sent.size();
    world.port.fileAnswers.push_back(path.toStdString());
    dispatchMainEvent(world.app,
                      ScriptedPort::press(ui::kOverviewApply, {{ui::kOverviewRowKey, "0x1a:0x2"}}));
    EXPECT_EQ(world.net.sent.size(), sent) << "nothing goes out, not even a poll";
    ASSERT_FALSE(world.port.notices.empty());
    const ui::Notice notice = world.port.notices.back();
    const std::string prefix = " Файл " + path.toStdString();
    std::vector<std::string> russian = shownLines(notice);
    ASSERT_EQ(russian.size(), 2u);
    ASSERT_EQ(russian[0].rfind(prefix, 0), 0u) << russian[0];
    russian[0].erase(0, prefix.size());
    EXPECT_EQ(russian, c.russian);

    EnglishWindows english;
    std::vector<std::string> shown = shownLines(notice);
    const std::string englishPrefix = " File " + path.toStdString();
    ASSERT_EQ(shown[0].rfind(englishPrefix, 0), 0u) << shown[0];
    shown[0].erase(0, englishPrefix.size());
    EXPECT_EQ(shown, c.english);
}

INSTANTIATE_TEST_SUITE_P(Files, ConfigFileRefusal, ::testing::ValuesIn(kFileCases),
                         [](const ::testing::TestParamInfo<FileCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tally::testing
