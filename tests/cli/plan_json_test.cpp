// diff --json for scripts: every changed value carries its kind, numbers as JSON numbers and
// DHCP as a boolean, in the plan's steps and in what it keeps. No network.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <set>

#include "cli/plan_output.h"

namespace tally::cli {
namespace {

NodeRecord node() {
    NodeRecord record;
    record.addr = "10.0.0.7";
    record.MACad = {"0x1a", "0x1"};
    record.IP_ATEM = "10.0.0.240";
    record.Tally_Ren[0] = 20;
    for (int k = 1; k <= 20; ++k) record.Tally_Ren[static_cast<std::size_t>(k)] = k;
    record.Channel = 1;
    record.FW_NAMBER = {"43", "5"};
    record.Multi_Mode = 1;
    record.addrEPP = "10.0.0.7";
    return record;
}

// Every field of the file differs from the node.
NodeConfig everythingElse() {
    NodeConfig config;
    config.mode = 0;
    config.channel = 3;
    for (int k = 0; k < 20; ++k) config.inputs[static_cast<std::size_t>(k)] = k + 1;
    config.inputs[3] = 9;
    config.dhcp = true;
    config.switcher = "10.0.0.241";
    config.configuredAddress = "10.0.0.8";
    config.receivers = 20;
    config.mac = {"0x1a", "0x1"};
    config.firmware = {"43", "5"};
    return config;
}

void expectKinds(const QJsonArray& changes, std::set<std::string>& seen) {
    for (const QJsonValue& value : changes) {
        const QJsonObject change = value.toObject();
        const std::string field = change["field"].toString().toStdString();
        seen.insert(field);
        for (const char* end : {"from", "to"}) {
            const QJsonValue v = change[QLatin1String(end)];
            if (field == "channel" || field == "inputs") {
                EXPECT_TRUE(v.isDouble()) << field << " " << end;
            } else if (field == "dhcp") {
                EXPECT_TRUE(v.isBool()) << field << " " << end;
            } else {
                EXPECT_TRUE(v.isString()) << field << " " << end;
            }
        }
    }
}

TEST(PlanJson, NumbersAndBooleansKeepTheirKind) {
    for (const bool withAddress : {false, true}) {
        const NodeRecord record = node();
        const Plan plan = planConfig(everythingElse(), record, {withAddress});
        const QJsonObject json = planJson(plan, record, "node.json", "");

        std::set<std::string> seen;
        for (const QJsonValue& step : json["steps"].toArray()) {
            expectKinds(step.toObject()["changes"].toArray(), seen);
        }
        expectKinds(json["kept"].toArray(), seen);
        // The cases the kinds are about did come up.
        EXPECT_TRUE(seen.count("channel") && seen.count("inputs") && seen.count("dhcp"))
            << "with address " << withAddress;
    }
    const Plan plan = planConfig(everythingElse(), node(), {true});
    const QJsonObject json = planJson(plan, node(), "node.json", "");
    for (const QJsonValue& step : json["steps"].toArray()) {
        for (const QJsonValue& change : step.toObject()["changes"].toArray()) {
            const QJsonObject object = change.toObject();
            if (object["field"] == QJsonValue("channel")) {
                EXPECT_EQ(object["from"], QJsonValue(1));
                EXPECT_EQ(object["to"], QJsonValue(3));
            }
            if (object["field"] == QJsonValue("dhcp")) {
                EXPECT_EQ(object["from"], QJsonValue(false));
                EXPECT_EQ(object["to"], QJsonValue(true));
            }
        }
    }
}

}  // namespace
}  // namespace tally::cli
