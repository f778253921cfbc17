// The studio plan file: the exact text it writes (key order, one entry's inputs on one line), the
// same bytes for an unchanged plan, a table of bad plans with the field named, and a node file and
// a plan each refused where the other is expected.

#include "rules/studio_plan.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <functional>

namespace tally {
namespace {

NodeConfig entryConfig(const char* macLow, int channel) {
    NodeConfig config;
    config.mode = 0;
    config.channel = channel;
    for (int k = 0; k < 20; ++k) config.inputs[static_cast<std::size_t>(k)] = k + 1;
    config.switcher = "10.0.0.240";
    config.configuredAddress = std::string("10.0.0.") + (macLow + 2);
    config.receivers = 20;
    config.mac = {"0x1a", macLow};
    config.firmware = {"43", "5"};
    config.toolVersion = "tally-cli 43.5.2022";
    config.savedAt = "2026-12-15T13:40:00Z";
    return config;
}

StudioPlan samplePlan() {
    // A name with a quote, a backslash and Cyrillic letters: free text, escaped as JSON wants.
    return {
        "Studio \"A\"",
        {{"Cam 3, the jib", entryConfig("0x5", 2)}, {"Камера 1 \\ кран", entryConfig("0x6", 4)}}};
}

// Written out in full, by hand: what a person sees in an editor.
const char* const kSampleText = R"({
    "formatVersion": 1,
    "name": "Studio \"A\"",
    "entries": [
        {
            "name": "Cam 3, the jib",
            "mac": "0x1a:0x5",
            "mode": "BlackMagic",
            "channel": 2,
            "inputs": [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20],
            "dhcp": false,
            "switcher": "10.0.0.240",
            "configuredAddress": "10.0.0.5",
            "receivers": 20,
            "firmware": "43.5",
            "savedBy": "tally-cli 43.5.2022",
            "savedAt": "2026-12-15T13:40:00Z"
        },
        {
            "name": "Камера 1 \\ кран",
            "mac": "0x1a:0x6",
            "mode": "BlackMagic",
            "channel": 4,
            "inputs": [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20],
            "dhcp": false,
            "switcher": "10.0.0.240",
            "configuredAddress": "10.0.0.6",
            "receivers": 20,
            "firmware": "43.5",
            "savedBy": "tally-cli 43.5.2022",
            "savedAt": "2026-12-15T13:40:00Z"
        }
    ]
}
)";

TEST(StudioPlanFile, WritesEntriesInPlanOrderWithKeysInAFixedOrder) {
    EXPECT_EQ(planJson(samplePlan()).toStdString(), kSampleText);
}

TEST(StudioPlanFile, AnEmptyPlanIsStillAPlan) {
    const StudioPlan empty{"Empty", {}};
    const PlanRead read = parsePlan(planJson(empty));
    ASSERT_TRUE(read.plan) << read.problem.field << " " << read.problem.reason;
    EXPECT_EQ(*read.plan, empty);
}

TEST(StudioPlanFile, RoundTripsAndAnUnchangedPlanResavesToTheSameBytes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("studio.json");
    std::string error;
    ASSERT_TRUE(writePlanFile(path, samplePlan(), &error)) << error;
    const PlanRead read = readPlanFile(path);
    ASSERT_TRUE(read.plan) << read.problem.field << " " << read.problem.reason;
    EXPECT_EQ(*read.plan, samplePlan());

    QFile first(path);
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    const QByteArray before = first.readAll();
    first.close();
    ASSERT_TRUE(writePlanFile(path, *read.plan, &error)) << error;
    QFile second(path);
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    EXPECT_EQ(second.readAll(), before);
}

// A replaced unit is written after the configuration, read back as it was, and leaves every other
// entry's bytes as they were.
TEST(StudioPlanFile, AReplacedMacPairAndItsTimeRoundTripAfterTheConfiguration) {
    StudioPlan plan = samplePlan();
    plan.entries[0].config.mac = {"0x2a", "0x1"};
    plan.entries[0].replaced = PlanReplacement{{"0x1a", "0x5"}, "2026-12-15T19:00:00Z"};
    const std::string text = planJson(plan).toStdString();
    EXPECT_NE(text.find("            \"savedAt\": \"2026-12-15T13:40:00Z\",\n"
                        "            \"replacedMac\": \"0x1a:0x5\",\n"
                        "            \"replacedAt\": \"2026-12-15T19:00:00Z\"\n"
                        "        },\n"),
              std::string::npos)
        << text;
    // The other entry is written exactly as in a plan without any replacement.
    const std::string sample = kSampleText;
    const std::string secondEntry =
        sample.substr(sample.find("        {\n            \"name\": \"Камера"));
    EXPECT_NE(text.find(secondEntry), std::string::npos);

    const PlanRead read = parsePlan(planJson(plan));
    ASSERT_TRUE(read.plan) << read.problem.field << " " << read.problem.reason;
    EXPECT_EQ(*read.plan, plan);
    EXPECT_EQ(planJson(*read.plan), planJson(plan));
}

// A plan edited by hand in another layout (keys shuffled, everything on one line) reads the same.
TEST(StudioPlanFile, ReadsAnyLayoutOfTheSameJson) {
    const QJsonObject object = QJsonDocument::fromJson(kSampleText).object();
    const PlanRead read = parsePlan(QJsonDocument(object).toJson(QJsonDocument::Compact));
    ASSERT_TRUE(read.plan) << read.problem.field << " " << read.problem.reason;
    EXPECT_EQ(*read.plan, samplePlan());
}

TEST(StudioPlanFile, ANodeFileAndAPlanAreEachRefusedWhereTheOtherIsExpected) {
    const PlanRead nodeAsPlan = parsePlan(configJson(entryConfig("0x5", 2)));
    EXPECT_FALSE(nodeAsPlan.plan);
    EXPECT_EQ(nodeAsPlan.problem.field, "");
    EXPECT_EQ(nodeAsPlan.problem.reason,
              "is one node's configuration file, not a studio plan (a list of nodes)");

    const ConfigRead planAsNode = parseConfig(planJson(samplePlan()));
    EXPECT_FALSE(planAsNode.config);
    EXPECT_EQ(planAsNode.problem.field, "");
    EXPECT_EQ(planAsNode.problem.reason,
              "is a studio plan (a list of nodes), not one node's configuration file");
}

struct BadPlan {
    const char* name;
    std::function<void(QJsonObject&)> spoil;
    const char* field;  // the field the refusal names
};

void PrintTo(const BadPlan& bad, std::ostream* out) {
    *out << bad.name;
}

// Changes one entry of the plan object.
auto inEntry(int index, std::function<void(QJsonObject&)> change) {
    return [index, change](QJsonObject& plan) {
        QJsonArray entries = plan["entries"].toArray();
        QJsonObject object = entries[index].toObject();
        change(object);
        entries[index] = object;
        plan["entries"] = entries;
    };
}

class StudioPlanBadFile : public ::testing::TestWithParam<BadPlan> {};

TEST_P(StudioPlanBadFile, IsRefusedWithTheFieldNamed) {
    QJsonObject object = QJsonDocument::fromJson(planJson(samplePlan())).object();
    GetParam().spoil(object);
    const PlanRead read = parsePlan(QJsonDocument(object).toJson());
    EXPECT_FALSE(read.plan);
    EXPECT_EQ(read.problem.field, GetParam().field) << read.problem.reason;
    EXPECT_FALSE(read.problem.reason.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Fields, StudioPlanBadFile,
    ::testing::Values(
        BadPlan{"VersionMissing", [](QJsonObject& o) { o.remove("formatVersion"); },
                "formatVersion"},
        BadPlan{"VersionTwo", [](QJsonObject& o) { o["formatVersion"] = 2; }, "formatVersion"},
        BadPlan{"UnknownKey", [](QJsonObject& o) { o["studio"] = "A"; }, "studio"},
        BadPlan{"NameMissing", [](QJsonObject& o) { o.remove("name"); }, "name"},
        BadPlan{"NameNumber", [](QJsonObject& o) { o["name"] = 3; }, "name"},
        BadPlan{"EntriesMissing", [](QJsonObject& o) { o.remove("entries"); }, "entries"},
        BadPlan{"EntriesAnObject", [](QJsonObject& o) { o["entries"] = QJsonObject{}; }, "entries"},
        BadPlan{"EntryNotAnObject",
                [](QJsonObject& o) {
                    QJsonArray entries = o["entries"].toArray();
                    entries[1] = "Cam 1";
                    o["entries"] = entries;
                },
                "entries[1]"},
        BadPlan{"EntryNameMissing", inEntry(1, [](QJsonObject& e) { e.remove("name"); }),
                "entries[1].name"},
        BadPlan{"EntryNameBlank", inEntry(0, [](QJsonObject& e) { e["name"] = "  "; }),
                "entries[0].name"},
        BadPlan{"EntryNameTwice", inEntry(1, [](QJsonObject& e) { e["name"] = "Cam 3, the jib"; }),
                "entries[1].name"},
        BadPlan{"EntryMacTwice", inEntry(1, [](QJsonObject& e) { e["mac"] = "0x1a:0x5"; }),
                "entries[1].mac"},
        BadPlan{"EntryChannelEight", inEntry(1, [](QJsonObject& e) { e["channel"] = 8; }),
                "entries[1].channel"},
        BadPlan{"EntryInputAbove255",
                inEntry(0,
                        [](QJsonObject& e) {
                            QJsonArray inputs = e["inputs"].toArray();
                            inputs[6] = 300;
                            e["inputs"] = inputs;
                        }),
                "entries[0].inputs[6]"},
        BadPlan{"EntryUnknownField", inEntry(0, [](QJsonObject& e) { e["label"] = "jib"; }),
                "entries[0].label"},
        BadPlan{"EntryFormatVersion", inEntry(0, [](QJsonObject& e) { e["formatVersion"] = 1; }),
                "entries[0].formatVersion"},
        BadPlan{"EntryMacMissing", inEntry(1, [](QJsonObject& e) { e.remove("mac"); }),
                "entries[1].mac"},
        BadPlan{"EntrySwitcherNoAddress",
                inEntry(1, [](QJsonObject& e) { e["switcher"] = "atem"; }), "entries[1].switcher"},
        BadPlan{"ReplacedMacWithoutTime",
                inEntry(1, [](QJsonObject& e) { e["replacedMac"] = "0x1a:0x9"; }),
                "entries[1].replacedAt"},
        BadPlan{"ReplacedTimeWithoutMac",
                inEntry(1, [](QJsonObject& e) { e["replacedAt"] = "2026-12-15T13:40:00Z"; }),
                "entries[1].replacedMac"},
        BadPlan{"ReplacedMacNotAPair",
                inEntry(0,
                        [](QJsonObject& e) {
                            e["replacedMac"] = "0x1a";
                            e["replacedAt"] = "2026-12-15T13:40:00Z";
                        }),
                "entries[0].replacedMac"},
        BadPlan{"ReplacedMacNotBytes",
                inEntry(0,
                        [](QJsonObject& e) {
                            e["replacedMac"] = "cam:3";
                            e["replacedAt"] = "2026-12-15T13:40:00Z";
                        }),
                "entries[0].replacedMac"},
        BadPlan{"ReplacedAtNoTime",
                inEntry(0,
                        [](QJsonObject& e) {
                            e["replacedMac"] = "0x1a:0x9";
                            e["replacedAt"] = "yesterday";
                        }),
                "entries[0].replacedAt"}),
    [](const ::testing::TestParamInfo<BadPlan>& info) { return info.param.name; });

TEST(StudioPlanFile, RefusesWhatIsNoJsonObject) {
    for (const char* text : {"", "{", "[]", "\"plan\""}) {
        const PlanRead read = parsePlan(QByteArray(text));
        EXPECT_FALSE(read.plan) << text;
        EXPECT_EQ(read.problem.field, "") << text;
    }
}

// The writer holds the reader's rules: a plan it could not read back is not written.
TEST(StudioPlanFile, APlanTheReaderWouldRefuseIsNotWritten) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("studio.json");
    StudioPlan doubled = samplePlan();
    doubled.entries[1].name = doubled.entries[0].name;
    std::string error;
    EXPECT_FALSE(writePlanFile(path, doubled, &error));
    EXPECT_NE(error.find("entries[1].name"), std::string::npos) << error;
    EXPECT_FALSE(QFile::exists(path));
}

}  // namespace
}  // namespace tally
