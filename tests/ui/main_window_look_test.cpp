// The tool's real main window drawn with Qt after a refresh: every text is shown whole.
// With TALLY_SCREENSHOT_DIR set, each case is also saved there as a PNG for a look by eye.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

#include "dialogs/notices.h"
#include "shell/main_window.h"
#include "shell/state.h"
#include "tests/ui/modal.h"
#include "ui/qt_window_port.h"
#include "ui/theme.h"

namespace tally {
namespace {

// WindowUPD sends nothing; a network is only needed to build the App.
class NoNetwork : public Network {
  public:
    std::vector<AddressEntry> addressEntries() override { return {}; }
    ExchangeReport writefile(const std::string&, const std::string&, const Opcode&, const Payload&,
                             NodeTable&, int&) override {
        return {};
    }
};

NodeRecord node(std::string addr, std::string major, std::string minor, int mixer, int multi,
                int testmode) {
    NodeRecord record;
    record.addr = std::move(addr);
    record.MACad = {"0x1a", "0x5"};
    record.IP_ATEM = "192.168.10.240";
    record.Tally_Ren[0] = 20;
    record.Channel = 3;
    record.DHCP = 1;
    record.FW_NAMBER = {std::move(major), std::move(minor)};
    record.Mixer_type = mixer;
    record.Multi_Mode = multi;
    record.addrEPP = *record.addr;
    record.testmode = testmode;
    return record;
}

struct LookCase {
    const char* name;
    NodeTable table;
};

const LookCase kLooks[] = {
    {"no_node", placeholderTable()},
    {"blackmagic_test_mode",
     {node("192.168.10.21", "43", "5", 0, 1, 1), node("192.168.10.22", "43", "4", 1, 0, 0)}},
    {"vmix_old_firmware", {node("192.168.10.22", "43", "4", 1, 0, 0)}},
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const LookCase& look, std::ostream* out) {
    *out << look.name;
}

class MainWindowLook : public ::testing::TestWithParam<LookCase> {};

TEST_P(MainWindowLook, EveryTextIsShownWhole) {
    ui::applyTheme(*qApp);
    State state;
    state.NetData = {"192.168.10.5", "192.168.10.255"};
    state.Node = GetParam().table;
    ui::QtWindowPort windows;
    NoNetwork network;
    App app{state, windows, network};

    windows.buildMainWindow(mainWindowLayout(state));
    WindowUPD(app, 0);
    QWidget* window = windows.mainWindow();
    ASSERT_NE(window, nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    window->layout()->activate();

    for (QLabel* label : window->findChildren<QLabel*>()) {
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
            << label->text().toStdString();
    }
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
        EXPECT_TRUE(window->rect().contains(button->geometry())) << button->text().toStdString();
    }

    const QString dir = qEnvironmentVariable("TALLY_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        const QString file = dir + QStringLiteral("/main_window_%1.png").arg(GetParam().name);
        EXPECT_TRUE(window->grab().save(file));
    }
    windows.closeMainWindow();
}

INSTANTIATE_TEST_SUITE_P(Looks, MainWindowLook, ::testing::ValuesIn(kLooks),
                         [](const ::testing::TestParamInfo<LookCase>& info) {
                             return std::string(info.param.name);
                         });

// A notice with several lines and a blank line: every line whole, the button at the right.
TEST(NoticeLook, PortBusyNoticeShowsEveryLineWhole) {
    ui::applyTheme(*qApp);
    ui::QtWindowPort windows;
    bool seen = false;
    tally::testing::whenModalShown([&seen](QWidget& dialog) {
        seen = true;
        QCoreApplication::processEvents();
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
        }
        const QString dir = qEnvironmentVariable("TALLY_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            EXPECT_TRUE(dialog.grab().save(dir + QStringLiteral("/notice_port_busy.png")));
        }
        dialog.close();
    });
    windows.showNotice(portBusyNotice("127.0.0.1"));
    EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace tally
