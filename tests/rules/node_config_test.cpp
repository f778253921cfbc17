// A node's configuration file: what a bad file is refused for (the field named), a round trip
// through the file, and a write that cannot complete.

#include "rules/node_config.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#endif

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <functional>

namespace tally {
namespace {

NodeConfig sampleConfig() {
    NodeConfig config;
    config.mode = 2;
    config.channel = 3;
    for (int k = 0; k < 20; ++k) config.inputs[static_cast<std::size_t>(k)] = 20 - k;
    config.inputs[4] = 0;
    config.dhcp = true;
    config.switcher = "192.168.1.240";
    config.configuredAddress = "192.168.1.17";
    config.receivers = 20;
    config.mac = {"0x1a", "0x7"};
    config.firmware = {"43", "10"};
    config.toolVersion = "tally-cli 43.5.2022";
    config.savedAt = "2026-12-15T13:40:00Z";
    return config;
}

QJsonObject sampleObject() {
    return QJsonDocument::fromJson(configJson(sampleConfig())).object();
}

// The file as a person reads it: literal names and values, checked field by field.
TEST(NodeConfigFile, WritesReadableNamedFields) {
    const QJsonObject object = sampleObject();
    EXPECT_EQ(object.keys(), (QStringList{"channel", "configuredAddress", "dhcp", "firmware",
                                          "formatVersion", "inputs", "mac", "mode", "receivers",
                                          "savedAt", "savedBy", "switcher"}));
    EXPECT_EQ(object["formatVersion"], QJsonValue(1));
    EXPECT_EQ(object["mode"], QJsonValue("NetRepiter"));
    EXPECT_EQ(object["channel"], QJsonValue(3));
    EXPECT_EQ(object["dhcp"], QJsonValue(true));
    EXPECT_EQ(object["mac"], QJsonValue("0x1a:0x7"));
    EXPECT_EQ(object["firmware"], QJsonValue("43.10"));
    EXPECT_EQ(object["inputs"].toArray().size(), 20);
    EXPECT_EQ(object["inputs"].toArray()[0], QJsonValue(20));
    EXPECT_EQ(object["inputs"].toArray()[4], QJsonValue(0));
}

TEST(NodeConfigFile, RoundTripsThroughAFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("node.json");
    std::string error;
    ASSERT_TRUE(writeConfigFile(path, sampleConfig(), &error)) << error;
    const ConfigRead read = readConfigFile(path);
    ASSERT_TRUE(read.config) << read.problem.field << " " << read.problem.reason;
    EXPECT_EQ(*read.config, sampleConfig());
}

struct BadFile {
    const char* name;
    std::function<void(QJsonObject&)> spoil;
    const char* field;  // the field the refusal names
};

void PrintTo(const BadFile& bad, std::ostream* out) {
    *out << bad.name;
}

class NodeConfigBadFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(NodeConfigBadFile, IsRefusedWithTheFieldNamed) {
    QJsonObject object = sampleObject();
    GetParam().spoil(object);
    const ConfigRead read = parseConfig(QJsonDocument(object).toJson());
    EXPECT_FALSE(read.config);
    EXPECT_EQ(read.problem.field, GetParam().field) << read.problem.reason;
    EXPECT_FALSE(read.problem.reason.empty());
}

void set(QJsonObject& object, const char* field, const QJsonValue& value) {
    object[QString::fromLatin1(field)] = value;
}
auto setting(const char* field, QJsonValue value) {
    return [field, value](QJsonObject& object) { set(object, field, value); };
}
auto removing(const char* field) {
    return [field](QJsonObject& object) { object.remove(QString::fromLatin1(field)); };
}
auto settingInput(int k, QJsonValue value) {
    return [k, value](QJsonObject& object) {
        QJsonArray inputs = object["inputs"].toArray();
        inputs[k] = value;
        object["inputs"] = inputs;
    };
}

INSTANTIATE_TEST_SUITE_P(
    Fields, NodeConfigBadFile,
    ::testing::Values(
        BadFile{"VersionMissing", removing("formatVersion"), "formatVersion"},
        BadFile{"VersionTwo", setting("formatVersion", 2), "formatVersion"},
        BadFile{"VersionText", setting("formatVersion", "1"), "formatVersion"},
        // An unknown version wins over every other fault: its fields may mean something else.
        BadFile{"VersionTwoChannelGone",
                [](QJsonObject& o) {
                    o["formatVersion"] = 2;
                    o.remove("channel");
                },
                "formatVersion"},
        BadFile{"UnknownField", setting("chanel", 3), "chanel"},
        BadFile{"ModeMissing", removing("mode"), "mode"},
        BadFile{"ModeUnknown", setting("mode", "ATEM"), "mode"},
        BadFile{"ModeNumber", setting("mode", 0), "mode"},
        BadFile{"ChannelMissing", removing("channel"), "channel"},
        BadFile{"ChannelZero", setting("channel", 0), "channel"},
        BadFile{"ChannelEight", setting("channel", 8), "channel"},
        BadFile{"ChannelFraction", setting("channel", 2.5), "channel"},
        BadFile{"ChannelText", setting("channel", "3"), "channel"},
        BadFile{"InputsMissing", removing("inputs"), "inputs"},
        BadFile{"InputsNineLong",
                [](QJsonObject& o) {
                    QJsonArray inputs;
                    for (int k = 0; k < 9; ++k) inputs.append(k);
                    o["inputs"] = inputs;
                },
                "inputs"},
        BadFile{"InputsNotAList", setting("inputs", 5), "inputs"},
        BadFile{"InputAbove255", settingInput(3, 256), "inputs[3]"},
        BadFile{"InputNegative", settingInput(19, -1), "inputs[19]"},
        BadFile{"InputText", settingInput(0, "4"), "inputs[0]"},
        BadFile{"DhcpNumber", setting("dhcp", 1), "dhcp"},
        BadFile{"DhcpMissing", removing("dhcp"), "dhcp"},
        BadFile{"SwitcherNotAnAddress", setting("switcher", "192.168.1"), "switcher"},
        BadFile{"SwitcherLeadingZero", setting("switcher", "192.168.1.010"), "switcher"},
        BadFile{"ConfiguredAddressOutOfRange", setting("configuredAddress", "10.0.0.256"),
                "configuredAddress"},
        BadFile{"ReceiversTen", setting("receivers", 10), "receivers"},
        BadFile{"NineReceiversWithInputTen", [](QJsonObject& o) { o["receivers"] = 9; },
                "inputs[9]"},
        BadFile{"MacUpperCase", setting("mac", "0x1A:0x7"), "mac"},
        BadFile{"MacOnePart", setting("mac", "0x1a"), "mac"},
        BadFile{"FirmwareNoDot", setting("firmware", "435"), "firmware"},
        BadFile{"FirmwareMinor256", setting("firmware", "43.256"), "firmware"},
        BadFile{"SavedByEmpty", setting("savedBy", ""), "savedBy"},
        BadFile{"SavedAtNoDate", setting("savedAt", "yesterday"), "savedAt"},
        BadFile{"SavedAtMissing", removing("savedAt"), "savedAt"}),
    [](const ::testing::TestParamInfo<BadFile>& info) { return info.param.name; });

TEST(NodeConfigFile, RefusesWhatIsNoJsonObject) {
    for (const char* text : {"", "{", "[1, 2]", "\"node\""}) {
        const ConfigRead read = parseConfig(QByteArray(text));
        EXPECT_FALSE(read.config) << text;
        EXPECT_EQ(read.problem.field, "") << text;
    }
}

// Nothing a node may report that no file could hold gets written.
TEST(NodeConfigFile, RecordsThatNoFileCanHoldAreRefusedWithTheField) {
    NodeRecord record;
    record.addr = "10.0.0.7";
    record.MACad = {"0x1a", "0x1"};
    record.IP_ATEM = "10.0.0.240";
    record.Tally_Ren[0] = 20;
    record.Channel = 2;
    record.FW_NAMBER = {"43", "5"};
    record.addrEPP = "10.0.0.7";
    ASSERT_TRUE(configOf(record, "t 1", "2026-12-15T13:40:00Z").config);

    NodeRecord unnamedMode = record;
    unnamedMode.Mixer_type = 255;
    EXPECT_EQ(configOf(unnamedMode, "t 1", "2026-12-15T13:40:00Z").problem.field, "mode");
    NodeRecord oddCount = record;
    oddCount.Tally_Ren[0] = 12;
    EXPECT_EQ(configOf(oddCount, "t 1", "2026-12-15T13:40:00Z").problem.field, "receivers");
}

// A nine-receiver node's reports for receivers 10..20 mean nothing: they are saved as 0.
TEST(NodeConfigFile, NineReceiverNodeSavesItsUnservedReceiversAsZero) {
    NodeRecord record;
    record.addr = "10.0.0.7";
    record.MACad = {"0x1a", "0x1"};
    record.IP_ATEM = "10.0.0.240";
    record.Tally_Ren.fill(7);
    record.Tally_Ren[0] = 9;
    record.Channel = 1;
    record.FW_NAMBER = {"43", "5"};
    record.addrEPP = "10.0.0.7";
    const ConfigRead read = configOf(record, "t 1", "2026-12-15T13:40:00Z");
    ASSERT_TRUE(read.config) << read.problem.field;
    EXPECT_EQ(read.config->inputs[8], 7);
    EXPECT_EQ(read.config->inputs[9], 0);
    EXPECT_EQ(read.config->inputs[19], 0);
}

// The file may not grow past a few bytes (as on a full disk): the write fails and the old file
// stays whole, with no temporary file left beside it.
TEST(NodeConfigFile, WriteThatCannotCompleteLeavesTheOldFileIntact) {
#ifdef _WIN32
    GTEST_SKIP() << "the file size limit that plays a full disk is POSIX";
#else
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("node.json");
    std::string error;
    ASSERT_TRUE(writeConfigFile(path, sampleConfig(), &error)) << error;
    QFile before(path);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray old = before.readAll();
    before.close();

    NodeConfig other = sampleConfig();
    other.channel = 7;
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = writeConfigFile(path, other, &error);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    EXPECT_FALSE(error.empty());
    QFile after(path);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"node.json"});
#endif
}

TEST(NodeConfigFile, NamesFilesByMacPair) {
    EXPECT_EQ(configFileName({"0x1a", "0x1"}), "0x1a-0x1.json");
}

}  // namespace
}  // namespace tally
