// A choice list drawn with Qt: the keyboard focus can start on a given row without choosing it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "tests/ui/modal.h"
#include "ui/elements.h"
#include "ui/qt_window_port.h"

namespace tally::ui {
namespace {

using tally::testing::childByKey;
using tally::testing::whenModalShown;

WindowSpec addressChoice(int focusRow) {
    Element list = listBox("-LB-", {"127.0.0.1", "10.0.0.5", "192.168.1.5", "172.16.0.9"}, 23, 3);
    list.focusRow = focusRow;
    return {"Net interface",
            {{label("Выберете сетевой интерфейс")},
             {list},
             {blank(3, Justify::Right), button("Cancel", {}, 12)}}};
}

struct FocusCase {
    const char* name;
    int focusRow;
    std::vector<Qt::Key> keys;  // pressed in turn on the focused list
    std::string chosen;         // empty: the dialog is closed without a choice
};

void PrintTo(const FocusCase& c, std::ostream* os) {
    *os << c.name;
}

class ListFocus : public ::testing::TestWithParam<FocusCase> {};

TEST_P(ListFocus, StartsOnTheRowAndOnlyAChoosingKeyChoosesIt) {
    const FocusCase& c = GetParam();
    QtWindowPort port;
    bool listHadFocus = false;
    int currentRow = -2;
    int selectedAtOpening = -1;
    bool currentVisible = false;
    whenModalShown([&](QWidget& dialog) {
        auto* list = childByKey<QListWidget>(dialog, "-LB-");
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        listHadFocus = list->hasFocus();
        currentRow = list->currentRow();
        selectedAtOpening = static_cast<int>(list->selectedItems().size());
        currentVisible =
            list->viewport()->rect().contains(list->visualItemRect(list->currentItem()).center());
        for (const Qt::Key key : c.keys) QTest::keyClick(list, key);
        if (dialog.isVisible()) dialog.close();
    });
    const Event event = port.showDialog(addressChoice(c.focusRow));

    EXPECT_TRUE(listHadFocus);
    EXPECT_EQ(currentRow, c.focusRow >= 0 && c.focusRow < 4 ? c.focusRow : 0);
    EXPECT_TRUE(currentVisible) << "the focused row is scrolled into the list";
    EXPECT_EQ(selectedAtOpening, 0) << "a row waits under the focus, it is not chosen";
    if (c.chosen.empty()) {
        // Closed: no choice, whatever a move highlighted.
        EXPECT_TRUE(event.closed);
        EXPECT_EQ(event.name, "");
    } else {
        EXPECT_FALSE(event.closed);
        EXPECT_EQ(event.name, "-LB-");
        EXPECT_EQ(event.text("-LB-"), c.chosen);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ListFocus,
    ::testing::Values(
        FocusCase{"NoneGivenReturnChoosesTheFirst", -1, {Qt::Key_Return}, "127.0.0.1"},
        FocusCase{"LastRowReturnChoosesIt", 3, {Qt::Key_Return}, "172.16.0.9"},
        FocusCase{"SecondRowUpThenReturn", 1, {Qt::Key_Up, Qt::Key_Return}, "127.0.0.1"},
        FocusCase{"OpeningChoosesNothing", 2, {}, ""},
        FocusCase{"MovesChooseNothing", 2, {Qt::Key_Down, Qt::Key_Up}, ""},
        FocusCase{"RowPastTheEndIsIgnored", 9, {Qt::Key_Return}, "127.0.0.1"}),
    [](const auto& info) { return std::string(info.param.name); });

// Tab goes from the list to "Cancel": the keyboard alone reaches every control.
TEST(ListFocus, TabReachesCancel) {
    QtWindowPort port;
    bool cancelFocused = false;
    whenModalShown([&](QWidget& dialog) {
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        auto* list = childByKey<QListWidget>(dialog, "-LB-");
        QTest::keyClick(list, Qt::Key_Tab);
        auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
        cancelFocused = focused && focused->text() == QStringLiteral("Cancel");
        if (cancelFocused) QTest::keyClick(focused, Qt::Key_Space);
        if (dialog.isVisible()) dialog.close();
    });
    const Event event = port.showDialog(addressChoice(2));
    EXPECT_TRUE(cancelFocused);
    EXPECT_EQ(event.name, "Cancel");
}

}  // namespace
}  // namespace tally::ui
