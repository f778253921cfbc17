// The tool's real overview drawn with Qt beside the main window it opens from: every header and
// cell whole, and the findings under the table. With TALLY_SCREENSHOT_DIR set, both windows are
// saved there as PNGs for a look by eye.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>

#include "rules/config_plan.h"
#include "rules/node_config.h"
#include "shell/config_windows.h"
#include "shell/main_window.h"
#include "shell/overview.h"
#include "shell/state.h"
#include "tests/support/no_network.h"
#include "ui/overview_window.h"
#include "ui/qt_window_port.h"
#include "tests/ui/modal.h"
#include "ui/theme.h"

namespace tally {
namespace {

using testing::NoNetwork;

NodeRecord studioNode(std::string addr, std::string macLow, int mixer, int channel,
                      std::string minor, int testmode) {
    NodeRecord record;
    record.addr = addr;
    record.MACad = {"0x1a", std::move(macLow)};
    record.IP_ATEM = "192.168.10.240";
    record.Tally_Ren[0] = 20;
    for (int k = 1; k <= 20; ++k) record.Tally_Ren[static_cast<std::size_t>(k)] = k;
    record.Channel = channel;
    record.FW_NAMBER = {"43", std::move(minor)};
    record.Mixer_type = mixer;
    record.Multi_Mode = 1;
    record.addrEPP = std::move(addr);
    record.testmode = testmode;
    return record;
}

TEST(OverviewLook, ThreeNodesOneSilentOneInTestMode) {
    ui::applyTheme(*qApp);
    State state;
    state.NetData = {"192.168.10.5", "192.168.10.255", "255.255.255.0"};
    const NodeTable first{studioNode("192.168.10.21", "0x1", 0, 1, "5", 1),
                          studioNode("192.168.10.22", "0x2", 1, 3, "4", 0),
                          studioNode("192.168.10.23", "0x3", 0, 5, "5", 0)};
    state.overview.nodes.takePoll(first, "19:58:40");
    state.overview.nodes.takePoll({first[0], first[1]}, "19:59:10");
    state.overview.lastPoll = "19:59:10";
    ui::QtWindowPort windows;
    NoNetwork network;
    App app{state, windows, network};

    windows.buildMainWindow(mainWindowWithOverview(state));
    WindowUPD(app, 0);
    windows.showOverview(overviewContent(state));
    ui::OverviewWindow* overview = windows.overviewWindow();
    ASSERT_NE(overview, nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    overview->layout()->activate();

    QTableView* table = overview->table();
    ASSERT_EQ(table->model()->rowCount(), 3);
    QHeaderView* header = table->horizontalHeader();
    for (int column = 0; column + 1 < table->model()->columnCount(); ++column) {
        const QString caption = table->model()->headerData(column, Qt::Horizontal).toString();
        EXPECT_GE(header->sectionSize(column), header->fontMetrics().horizontalAdvance(caption))
            << caption.toStdString();
    }
    EXPECT_GE(overview->findings()->count(), 1);

    const QString dir = qEnvironmentVariable("TALLY_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        EXPECT_TRUE(overview->grab().save(dir + QStringLiteral("/overview.png")));
        EXPECT_TRUE(windows.mainWindow()->grab().save(
            dir + QStringLiteral("/main_window_with_overview_button.png")));
    }
    windows.closeMainWindow();
}

}  // namespace
}  // namespace tally

namespace tally {
namespace {

// The plan dialog for a spare in vMix mode that takes a BlackMagic studio node's file: every line
// whole. Saved as plan_dialog.png with TALLY_SCREENSHOT_DIR.
TEST(OverviewLook, PlanDialogShowsEveryStepAndChange) {
    ui::applyTheme(*qApp);
    NodeRecord source = studioNode("192.168.10.21", "0x1", 0, 4, "5", 0);
    source.Tally_Ren[2] = 7;
    NodeRecord spare = studioNode("192.168.10.30", "0x9", 1, 1, "5", 0);
    spare.IP_ATEM = "192.168.10.250";
    const ConfigRead config = configOf(source, "tally-config 43.5.2022", "2026-12-15T19:40:00Z");
    ASSERT_TRUE(config.config);
    const Plan plan = planConfig(*config.config, spare, {});
    ASSERT_EQ(plan.steps.size(), 3u);

    ui::QtWindowPort windows;
    bool seen = false;
    tally::testing::whenModalShown([&seen](QWidget& dialog) {
        seen = true;
        QCoreApplication::processEvents();
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
                << label->text().toStdString();
        }
        const QString dir = qEnvironmentVariable("TALLY_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            EXPECT_TRUE(dialog.grab().save(dir + QStringLiteral("/plan_dialog.png")));
        }
        dialog.close();
    });
    windows.showDialog(planDialog("/home/operator/studio-a/0x1a-0x1.json", *config.config, spare,
                                  plan, false));
    EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace tally
