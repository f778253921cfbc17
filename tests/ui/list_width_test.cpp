// A choice list drawn with Qt is as wide as its widest row as far as the screen allows. On a wide
// screen (this binary's), so that a row fits whatever font the platform gives (wine's is wider
// than the 800 px of the default offscreen screen allows).

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QScreen>
#include <QScrollBar>

#include "tests/ui/modal.h"
#include "ui/elements.h"
#include "ui/qt_window_port.h"

namespace tally::ui {
namespace {

using tally::testing::childByKey;
using tally::testing::whenModalShown;

// Rows are read whole without scrolling when the screen has room; past the screen a scroll bar
// takes over and the list stays on the screen.
TEST(ListWidth, FitsItsWidestRowUpToTheScreen) {
    const QString row =
        QStringLiteral("127.0.0.7  vMix  FW 43.4  channel 3  20 receivers  MAC 0x1a:0x5");
    const QString huge = row.repeated(20);
    struct Seen {
        int width = 0;
        int rowWidth = 0;
        bool scrollsAcross = false;
    };
    auto show = [](const QString& text) {
        QtWindowPort port;
        Seen seen;
        whenModalShown([&](QWidget& dialog) {
            auto* list = childByKey<QListWidget>(dialog, "-NewNode-");
            seen.width = list->viewport()->width();
            seen.rowWidth = list->fontMetrics().horizontalAdvance(text);
            seen.scrollsAcross = list->horizontalScrollBar()->maximum() > 0;
            dialog.close();
        });
        port.showDialog(
            {"Tally ", {{listBox("-NewNode-", {"10.0.0.1", text.toStdString()}, 23, 10)}}});
        return seen;
    };

    const Seen fitting = show(row);
    EXPECT_GE(fitting.width, fitting.rowWidth);
    EXPECT_FALSE(fitting.scrollsAcross);

    const Seen wide = show(huge);
    const int screenWidth = QGuiApplication::primaryScreen()->availableGeometry().width();
    EXPECT_LE(wide.width, screenWidth);
    EXPECT_GT(wide.width, wide.rowWidth / 40);  // still far wider than 23 characters
    EXPECT_TRUE(wide.scrollsAcross);
}

}  // namespace
}  // namespace tally::ui
