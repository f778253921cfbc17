// A one-shot dialog drawn with Qt: its first event, with the values of its inputs.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <set>

#include "tests/ui/modal.h"
#include "ui/qt_window_port.h"

namespace tally::ui {
namespace {

using tally::testing::childByKey;
using tally::testing::whenModalShown;

Element label(std::string text) {
    Element element;
    element.text = std::move(text);
    return element;
}

Element input(ElementKind kind, std::string key) {
    Element element;
    element.kind = kind;
    element.key = std::move(key);
    return element;
}

Element button(std::string text, std::string key = {}) {
    Element element;
    element.kind = ElementKind::Button;
    element.text = std::move(text);
    element.key = std::move(key);
    element.width = 10;
    return element;
}

// A settings form with one input of every kind.
WindowSpec settingsForm(bool dhcpTicked) {
    Element address = input(ElementKind::Entry, "-IP-");
    address.preset = "10.0.0.5";
    address.width = 15;
    Element mode = input(ElementKind::Combo, "-Mode-");
    mode.entries = {"BlackMagic", "vMix"};
    mode.preset = "custom";  // need not be one of the entries
    mode.height = 4;
    Element dhcp = input(ElementKind::CheckBox, "-DHCP-");
    dhcp.text = "DHCP";
    dhcp.checked = dhcpTicked;
    Element list = input(ElementKind::ListBox, "-LB-");
    list.entries = {"127.0.0.1", "192.168.0.10"};
    list.width = 23;
    list.height = 3;
    return {"Settings",
            {{label("IP адрес"), address},
             {label("Mixer"), mode, dhcp},
             {list},
             {button(" Применить ", "-apply-"), button(" Cancel ")}}};
}

bool anyDialogVisible() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<QDialog*>(window) && window->isVisible()) return true;
    }
    return false;
}

TEST(QtDialog, UntouchedInputsReportTheirPresets) {
    QtWindowPort port;
    whenModalShown([](QWidget& dialog) { childByKey<QPushButton>(dialog, "-apply-")->click(); });
    const Event event = port.showDialog(settingsForm(true));

    EXPECT_FALSE(event.closed);
    EXPECT_EQ(event.name, "-apply-");
    const std::map<std::string, std::string> texts{
        {"-IP-", "10.0.0.5"}, {"-Mode-", "custom"}, {"-LB-", ""}};
    EXPECT_EQ(event.texts, texts);
    EXPECT_EQ(event.ticks, (std::map<std::string, bool>{{"-DHCP-", true}}));
    EXPECT_FALSE(anyDialogVisible());
}

TEST(QtDialog, ButtonPressCarriesWhatTheOperatorEntered) {
    QtWindowPort port;
    whenModalShown([](QWidget& dialog) {
        auto* address = childByKey<QLineEdit>(dialog, "-IP-");
        address->clear();
        QTest::keyClicks(address, "192.168.1.7");
        auto* mode = childByKey<QComboBox>(dialog, "-Mode-");
        mode->lineEdit()->clear();
        QTest::keyClicks(mode->lineEdit(), "17");
        childByKey<QCheckBox>(dialog, "-DHCP-")->click();
        childByKey<QPushButton>(dialog, "-apply-")->click();
    });
    const Event event = port.showDialog(settingsForm(false));

    EXPECT_EQ(event.name, "-apply-");
    EXPECT_EQ(event.text("-IP-"), "192.168.1.7");
    EXPECT_EQ(event.text("-Mode-"), "17");
    EXPECT_TRUE(event.ticked("-DHCP-"));
    EXPECT_EQ(event.text("-LB-"), "");
}

TEST(QtDialog, ButtonWithoutKeyReportsItsExactText) {
    QtWindowPort port;
    whenModalShown([](QWidget& dialog) {
        for (QPushButton* candidate : dialog.findChildren<QPushButton*>()) {
            if (candidate->text() == QStringLiteral(" Cancel ")) candidate->click();
        }
    });
    const Event event = port.showDialog(settingsForm(false));
    EXPECT_FALSE(event.closed);
    EXPECT_EQ(event.name, " Cancel ");
}

TEST(QtDialog, ClickOnARowIsTheEventAtOnce) {
    QtWindowPort port;
    whenModalShown([](QWidget& dialog) {
        auto* list = childByKey<QListWidget>(dialog, "-LB-");
        // Another row highlighted first: the event carries the clicked one.
        list->setCurrentRow(0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(1)).center());
    });
    const Event event = port.showDialog(settingsForm(false));
    EXPECT_FALSE(event.closed);
    EXPECT_EQ(event.name, "-LB-");
    EXPECT_EQ(event.text("-LB-"), "192.168.0.10");
    EXPECT_FALSE(anyDialogVisible());
}

TEST(QtDialog, HighlightingARowChoosesNothing) {
    QtWindowPort port;
    bool stillOpen = false;
    whenModalShown([&stillOpen](QWidget& dialog) {
        childByKey<QListWidget>(dialog, "-LB-")->setCurrentRow(1);
        stillOpen = dialog.isVisible();
        dialog.close();
    });
    const Event event = port.showDialog(settingsForm(false));
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(event.closed);
}

// A choice list as the node chooser shows it: a prompt, the list, "Cancel".
WindowSpec chooser() {
    Element list = input(ElementKind::ListBox, "-NewNode-");
    list.entries = {"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4", "10.0.0.5"};
    list.width = 23;
    list.height = 3;
    return {"Tally ", {{label("Выберете устройство")}, {list}, {button("Cancel")}}};
}

struct KeyCase {
    const char* name;
    std::vector<Qt::Key> keys;  // pressed in turn on the focused list
    // The row chosen; empty: none, and `closedByKeys` tells whether the keys closed the dialog.
    std::string chosen;
    bool closedByKeys = false;
};

void PrintTo(const KeyCase& keyCase, std::ostream* out) {
    *out << keyCase.name;
}

const KeyCase kKeyCases[] = {
    {"DownDownReturnChoosesTheThirdRow", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, "10.0.0.3"},
    {"EnterChooses", {Qt::Key_Down, Qt::Key_Enter}, "10.0.0.2"},
    {"SpaceChooses", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Space}, "10.0.0.4"},
    {"ReturnChoosesTheFocusedFirstRow", {Qt::Key_Return}, "10.0.0.1"},
    {"EndReturnChoosesTheLastRow", {Qt::Key_End, Qt::Key_Return}, "10.0.0.5"},
    {"UpMovesBack", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Return}, "10.0.0.2"},
    {"HomeMovesToTheFirstRow", {Qt::Key_End, Qt::Key_Home, Qt::Key_Return}, "10.0.0.1"},
    {"SingleDownChoosesNothing", {Qt::Key_Down}, ""},
    {"MovesChooseNothing",
     {Qt::Key_Down, Qt::Key_PageDown, Qt::Key_End, Qt::Key_PageUp, Qt::Key_Home, Qt::Key_Up},
     ""},
    {"EscapeCloses", {Qt::Key_Escape}, "", true},
    {"EscapeAfterMovesCloses", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Escape}, "", true},
};

class ListKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ListKeys, OnlyAChoosingKeyChoosesTheFocusedRow) {
    const KeyCase& keyCase = GetParam();
    QtWindowPort port;
    bool listHadFocus = false;
    bool openAfterKeys = false;
    whenModalShown([&](QWidget& dialog) {
        auto* list = childByKey<QListWidget>(dialog, "-NewNode-");
        // As an operator finds it once the window is active: the list is the first control, so
        // it holds the focus.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        listHadFocus = list->hasFocus();
        for (const Qt::Key key : keyCase.keys) {
            QTest::keyClick(list, key);
            if (!dialog.isVisible()) break;
        }
        openAfterKeys = dialog.isVisible();
        if (openAfterKeys) dialog.close();
    });
    const Event event = port.showDialog(chooser());

    EXPECT_TRUE(listHadFocus);
    if (!keyCase.chosen.empty()) {
        EXPECT_FALSE(openAfterKeys);
        EXPECT_FALSE(event.closed);
        EXPECT_EQ(event.name, "-NewNode-");
        EXPECT_EQ(event.text("-NewNode-"), keyCase.chosen);
    } else {
        EXPECT_EQ(openAfterKeys, !keyCase.closedByKeys);
        EXPECT_TRUE(event.closed);
        EXPECT_EQ(event.name, "");
    }
    EXPECT_FALSE(anyDialogVisible());
}

INSTANTIATE_TEST_SUITE_P(Chooser, ListKeys, ::testing::ValuesIn(kKeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) {
                             return std::string(info.param.name);
                         });

// Hovering a row shows the whole row, one field per line, as text even when it looks like markup.
TEST(QtDialog, RowToolTipShowsOneFieldPerLine) {
    QtWindowPort port;
    Element list = input(ElementKind::ListBox, "-NewNode-");
    list.entries = {"10.0.0.7  vMix  FW 43.4  channel 3  MAC 0x1a:0x5", "  <b>x</b>   y & z  ",
                    "127.0.0.1"};
    list.width = 10;
    list.height = 3;
    QString shown;
    std::vector<QString> lines;
    whenModalShown([&](QWidget& dialog) {
        auto* widget = childByKey<QListWidget>(dialog, "-NewNode-");
        for (int row = 0; row < widget->count(); ++row) {
            QTextDocument document;
            document.setHtml(widget->item(row)->toolTip());
            lines.push_back(document.toPlainText());
        }
        // What the operator sees when the pointer rests on the first row.
        // Near the row's left end: a row wider than the list reaches past its edge.
        const QRect firstRow = widget->visualItemRect(widget->item(0));
        const QPoint inFirstRow(firstRow.left() + 20, firstRow.center().y());
        QHelpEvent hover(QEvent::ToolTip, inFirstRow, widget->viewport()->mapToGlobal(inFirstRow));
        QApplication::sendEvent(widget->viewport(), &hover);
        if (QToolTip::isVisible()) shown = QToolTip::text();
        QToolTip::hideText();
        dialog.close();
    });
    port.showDialog({"Tally ", {{list}}});

    const std::vector<QString> expected{
        QStringLiteral("10.0.0.7\nvMix\nFW 43.4\nchannel 3\nMAC 0x1a:0x5"),
        QStringLiteral("<b>x</b>\ny & z"), QStringLiteral("127.0.0.1")};
    EXPECT_EQ(lines, expected);
    EXPECT_FALSE(shown.isEmpty());
    QTextDocument document;
    document.setHtml(shown);
    EXPECT_EQ(document.toPlainText(), expected.front());
}

TEST(QtDialog, CloseButtonGivesClosed) {
    QtWindowPort port;
    whenModalShown([](QWidget& dialog) { dialog.close(); });
    const Event event = port.showDialog(settingsForm(true));
    EXPECT_TRUE(event.closed);
    EXPECT_EQ(event.name, "");
    EXPECT_FALSE(anyDialogVisible());
}

TEST(QtDialog, WidgetsShowTheDescription) {
    QtWindowPort port;
    whenModalShown([](QWidget& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Settings"));
        EXPECT_FALSE(dialog.windowIcon().isNull());
        auto* mode = childByKey<QComboBox>(dialog, "-Mode-");
        EXPECT_TRUE(mode->isEditable());
        EXPECT_EQ(mode->count(), 2);
        EXPECT_EQ(mode->currentText(), QStringLiteral("custom"));
        EXPECT_EQ(mode->maxVisibleItems(), 4);
        EXPECT_EQ(mode->accessibleName(), QStringLiteral("Mixer"));
        EXPECT_EQ(childByKey<QLineEdit>(dialog, "-IP-")->accessibleName(),
                  QStringLiteral("IP адрес"));
        EXPECT_EQ(childByKey<QCheckBox>(dialog, "-DHCP-")->accessibleName(),
                  QStringLiteral("DHCP"));
        // Nothing to its left in its row.
        auto* list = childByKey<QListWidget>(dialog, "-LB-");
        EXPECT_EQ(list->accessibleName(), QString());
        EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
        EXPECT_TRUE(list->selectedItems().isEmpty());
        dialog.close();
    });
    port.showDialog(settingsForm(false));
}

// Tab moves through the controls in row order, left to right.
TEST(QtDialog, TabOrderFollowsRows) {
    QtWindowPort port;
    std::vector<QString> order;
    whenModalShown([&order](QWidget& dialog) {
        const std::set<QString> keys{"-IP-", "-Mode-", "-DHCP-", "-LB-", "-apply-"};
        QWidget* first = childByKey<QLineEdit>(dialog, "-IP-");
        QWidget* step = first;
        do {
            // The chain also holds inner widgets (a combo's edit): name them by their element.
            for (QWidget* owner = step; owner && owner != &dialog; owner = owner->parentWidget()) {
                if (keys.count(owner->objectName()) &&
                    std::find(order.begin(), order.end(), owner->objectName()) == order.end()) {
                    order.push_back(owner->objectName());
                    break;
                }
            }
            step = step->nextInFocusChain();
        } while (step != first);
        dialog.close();
    });
    port.showDialog(settingsForm(false));
    const std::vector<QString> expected{"-IP-", "-Mode-", "-DHCP-", "-LB-", "-apply-"};
    EXPECT_EQ(order, expected);
}

}  // namespace
}  // namespace tally::ui
