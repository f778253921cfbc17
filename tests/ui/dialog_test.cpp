// A one-shot dialog drawn with Qt: its first event, with the values of its inputs.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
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

TEST(QtDialog, ListSelectionIsTheEventAtOnce) {
    QtWindowPort port;
    whenModalShown(
        [](QWidget& dialog) { childByKey<QListWidget>(dialog, "-LB-")->setCurrentRow(1); });
    const Event event = port.showDialog(settingsForm(false));
    EXPECT_FALSE(event.closed);
    EXPECT_EQ(event.name, "-LB-");
    EXPECT_EQ(event.text("-LB-"), "192.168.0.10");
    EXPECT_FALSE(anyDialogVisible());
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
