// The main window drawn with Qt: built from its description, updated by key, read event by event.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "tests/ui/modal.h"
#include "ui/element_style.h"
#include "ui/qt_window_port.h"
#include "ui/theme.h"

namespace tally::ui {
namespace {

using tally::testing::childByKey;

Element label(std::string text, std::string key = {}) {
    Element element;
    element.text = std::move(text);
    element.key = std::move(key);
    return element;
}

Element button(std::string text, std::string key, std::optional<ColorPair> colors) {
    Element element;
    element.kind = ElementKind::Button;
    element.text = std::move(text);
    element.key = std::move(key);
    element.width = 16;
    element.font = Font{"Helvetica", 8};
    element.colors = std::move(colors);
    return element;
}

Element combo(std::string key, int last, int width) {
    Element element;
    element.kind = ElementKind::Combo;
    element.key = std::move(key);
    for (int i = 1; i <= last; ++i) element.entries.push_back(std::to_string(i));
    element.width = width;
    element.height = 10;
    return element;
}

const ColorPair kNormal{"black", "#fdcb52"};

// A few rows shaped like the tool's main window.
WindowSpec smallMainWindow() {
    return {"Настройка Tally",
            {{label("", "-NodeMac-"), label(" "), label("", "-FW_NAMBER-")},
             {button(" тест ", "-test-", kNormal), label("Radio Channel:"), combo("-ChanID-", 7, 3),
              button(" Применить ", "-sendSettings-", kNormal)},
             {label("Приемник"), combo("-CamI-", 20, 2), button("Выход", "-Exit-", std::nullopt)}}};
}

class QtMainWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        port.buildMainWindow(smallMainWindow());
        window = port.mainWindow();
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override { port.closeMainWindow(); }

    // Lets the layout follow the texts written so far.
    void settle() {
        // A window grows through the window system, whose events are handled on the next pass.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        window->layout()->activate();
    }

    QColor backgroundOf(QPushButton* widget) {
        settle();
        const QImage image = widget->grab().toImage();
        // Left of the centred caption, inside the border.
        return image.pixelColor(4, image.height() / 2);
    }

    QtWindowPort port;
    QWidget* window = nullptr;
};

TEST_F(QtMainWindow, IsShownWithTitleIconAndKeysAsObjectNames) {
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Настройка Tally"));
    EXPECT_FALSE(window->windowIcon().isNull());
    EXPECT_NE(childByKey<QLabel>(*window, "-NodeMac-"), nullptr);
    EXPECT_NE(childByKey<QLabel>(*window, "-FW_NAMBER-"), nullptr);
    EXPECT_NE(childByKey<QPushButton>(*window, "-test-"), nullptr);
    EXPECT_NE(childByKey<QComboBox>(*window, "-ChanID-"), nullptr);
    EXPECT_NE(childByKey<QPushButton>(*window, "-Exit-"), nullptr);
}

TEST_F(QtMainWindow, ControlsHaveAccessibleNames) {
    EXPECT_EQ(childByKey<QPushButton>(*window, "-test-")->accessibleName(), QStringLiteral("тест"));
    EXPECT_EQ(childByKey<QComboBox>(*window, "-ChanID-")->accessibleName(),
              QStringLiteral("Radio Channel:"));
    EXPECT_EQ(childByKey<QComboBox>(*window, "-CamI-")->accessibleName(),
              QStringLiteral("Приемник"));
    port.update("-test-", {std::string(" Сканировать сеть "), std::nullopt});
    EXPECT_EQ(childByKey<QPushButton>(*window, "-test-")->accessibleName(),
              QStringLiteral("Сканировать сеть"));
}

TEST_F(QtMainWindow, CombosStartEmptyAndEditable) {
    auto* channel = childByKey<QComboBox>(*window, "-ChanID-");
    EXPECT_TRUE(channel->isEditable());
    EXPECT_EQ(channel->count(), 7);
    EXPECT_EQ(channel->currentText(), QString());
    EXPECT_EQ(channel->maxVisibleItems(), 10);
    // Two characters of width still show "20" whole.
    auto* receiver = childByKey<QComboBox>(*window, "-CamI-");
    EXPECT_GE(receiver->lineEdit()->width(),
              receiver->fontMetrics().horizontalAdvance(QStringLiteral("20")));
}

TEST_F(QtMainWindow, UpdateWritesTextsAndKeepsWhatItDoesNotName) {
    port.update("-NodeMac-", {std::string("MAC: 0x1a :0x5"), std::nullopt});
    port.update("-ChanID-", {std::string("3"), std::nullopt});
    port.update("-test-", {std::nullopt, ColorPair{"yellow", "red"}});
    port.update("-test-", {std::string(" тест 2 "), std::nullopt});
    port.update("-no-such-key-", {std::string("ignored"), ColorPair{"red", "red"}});

    EXPECT_EQ(childByKey<QLabel>(*window, "-NodeMac-")->text(), QStringLiteral("MAC: 0x1a :0x5"));
    EXPECT_EQ(childByKey<QComboBox>(*window, "-ChanID-")->currentText(), QStringLiteral("3"));
    auto* test = childByKey<QPushButton>(*window, "-test-");
    EXPECT_EQ(test->text(), QStringLiteral(" тест 2 "));
    EXPECT_TRUE(test->styleSheet().contains(QStringLiteral("color: #ffff00")));
    EXPECT_TRUE(test->styleSheet().contains(QStringLiteral("background-color: #ff0000")));
    EXPECT_EQ(backgroundOf(test), QColor(Qt::red));
}

TEST_F(QtMainWindow, ButtonsPaintTheirColourPairs) {
    EXPECT_EQ(backgroundOf(childByKey<QPushButton>(*window, "-sendSettings-")), QColor("#fdcb52"));
    // X11's grey, not the web's #808080.
    port.update("-sendSettings-", {std::nullopt, ColorPair{"grey", "#fdcb52"}});
    EXPECT_TRUE(childByKey<QPushButton>(*window, "-sendSettings-")
                    ->styleSheet()
                    .contains(QStringLiteral("color: #bebebe")));
    port.update("-sendSettings-", {std::nullopt, ColorPair{"black", "green"}});
    EXPECT_EQ(backgroundOf(childByKey<QPushButton>(*window, "-sendSettings-")), QColor("#00ff00"));
    // A button without colours wears the theme's button colours.
    EXPECT_EQ(backgroundOf(childByKey<QPushButton>(*window, "-Exit-")),
              QColor(QString::fromStdString(themeButtonColors().background)));
    // An unknown colour name falls back instead of leaving the button unstyled.
    port.update("-sendSettings-", {std::nullopt, ColorPair{"no-such-colour", "#zz"}});
    EXPECT_EQ(backgroundOf(childByKey<QPushButton>(*window, "-sendSettings-")),
              QColor(QString::fromStdString(themeButtonColors().background)));
}

TEST_F(QtMainWindow, MarkupInATextShowsLiterally) {
    port.update("-NodeMac-", {std::string("<b>x</b>"), std::nullopt});
    auto* mac = childByKey<QLabel>(*window, "-NodeMac-");
    EXPECT_EQ(mac->textFormat(), Qt::PlainText);
    EXPECT_EQ(mac->text(), QStringLiteral("<b>x</b>"));
    port.update("-test-", {std::string("A&B"), std::nullopt});
    // No mnemonic: the ampersand stays visible.
    EXPECT_EQ(childByKey<QPushButton>(*window, "-test-")->text(), QStringLiteral("A&&B"));
}

TEST_F(QtMainWindow, LabelWithoutWidthFollowsItsText) {
    auto* mac = childByKey<QLabel>(*window, "-NodeMac-");
    const QString longText = QStringLiteral("MAC: 0x1a :0x5   and a good deal more text");
    port.update("-NodeMac-", {longText.toStdString(), std::nullopt});
    settle();
    EXPECT_GE(mac->width(), mac->fontMetrics().horizontalAdvance(longText));
    port.update("-NodeMac-", {std::string("x"), std::nullopt});
    settle();
    EXPECT_LT(mac->width(), mac->fontMetrics().horizontalAdvance(longText));
}

TEST_F(QtMainWindow, ButtonsAreSizedInCharactersOfTheirFont) {
    auto* test = childByKey<QPushButton>(*window, "-test-");
    EXPECT_EQ(test->font().pointSize(), 8);
    EXPECT_EQ(test->font().families().value(0), QStringLiteral("Helvetica"));
    EXPECT_TRUE(test->font().families().contains(QStringLiteral("DejaVu Sans")));
    settle();
    EXPECT_GE(test->width(), 16 * charWidth(test->font()));
    // A longer caption than the width grows the button instead of cutting the text.
    const QString caption = QStringLiteral(" Изменить устройство и ещё немного ");
    port.update("-test-", {caption.toStdString(), std::nullopt});
    settle();
    EXPECT_GT(test->width(), test->fontMetrics().horizontalAdvance(caption));
}

TEST_F(QtMainWindow, ClicksQueuedBeforeTheReadComeBackInOrderWithComboTexts) {
    auto* channel = childByKey<QComboBox>(*window, "-ChanID-");
    channel->setEditText(QStringLiteral("5"));
    childByKey<QPushButton>(*window, "-sendSettings-")->click();
    channel->setEditText(QStringLiteral("6"));
    childByKey<QPushButton>(*window, "-Exit-")->click();

    const Event first = port.nextMainEvent();
    EXPECT_FALSE(first.closed);
    EXPECT_EQ(first.name, "-sendSettings-");
    EXPECT_EQ(first.texts, (std::map<std::string, std::string>{{"-ChanID-", "5"}, {"-CamI-", ""}}));
    const Event second = port.nextMainEvent();
    EXPECT_EQ(second.name, "-Exit-");
    EXPECT_EQ(second.text("-ChanID-"), "6");
}

TEST_F(QtMainWindow, ReadWaitsForTheNextClick) {
    QPushButton* test = childByKey<QPushButton>(*window, "-test-");
    QTimer::singleShot(0, test, [test] { test->click(); });
    const Event event = port.nextMainEvent();
    EXPECT_FALSE(event.closed);
    EXPECT_EQ(event.name, "-test-");
}

// A refresh shows a list's value by selecting its row: that is no choice, so no event.
TEST(QtMainWindowList, RefreshSelectsARowWithoutAnEvent) {
    Element list;
    list.kind = ElementKind::ListBox;
    list.key = "-LB-";
    list.entries = {"127.0.0.1", "192.168.0.10"};
    QtWindowPort port;
    port.buildMainWindow({"t", {{list}, {button("Выход", "-Exit-", std::nullopt)}}});
    port.update("-LB-", {std::string("192.168.0.10"), std::nullopt});
    auto* exitButton = childByKey<QPushButton>(*port.mainWindow(), "-Exit-");
    QTimer::singleShot(0, exitButton, [exitButton] { exitButton->click(); });

    const Event event = port.nextMainEvent();
    EXPECT_EQ(event.name, "-Exit-");
    EXPECT_EQ(event.text("-LB-"), "192.168.0.10");
    port.closeMainWindow();
}

TEST_F(QtMainWindow, CloseButtonIsAnEventAndTheWindowStays) {
    QTimer::singleShot(0, window, [this] { window->close(); });
    const Event event = port.nextMainEvent();
    EXPECT_TRUE(event.closed);
    EXPECT_TRUE(window->isVisible());
    port.closeMainWindow();
    EXPECT_EQ(port.mainWindow(), nullptr);
    // Nothing left to read: the read ends instead of waiting for ever.
    EXPECT_TRUE(port.nextMainEvent().closed);
}

QImage iconImage(const QIcon& icon) {
    return icon.pixmap(32, 32).toImage();
}

TEST(QtWindowIcon, MissingIconFileFallsBackToTheBuiltInLamp) {
    QtWindowPort port(QStringLiteral("/nonexistent/logo_ico.ico"));
    port.buildMainWindow({"t", {{label("x")}}});
    const QIcon icon = port.mainWindow()->windowIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(iconImage(icon), iconImage(QIcon(QStringLiteral(":/tally/lamp.png"))));
    port.closeMainWindow();
}

TEST(QtWindowIcon, IconFileIsUsedWhenPresent) {
    const QString file = QStringLiteral(TALLY_SOURCE_DIR "/logo_ico.ico");
    QtWindowPort port(file);
    port.buildMainWindow({"t", {{label("x")}}});
    const QIcon icon = port.mainWindow()->windowIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(iconImage(icon), iconImage(QIcon(file)));
    port.closeMainWindow();
}

TEST(QtTheme, FusionDarkWithAmberHighlight) {
    applyTheme(*qApp);
    EXPECT_EQ(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
    const QPalette palette = QApplication::palette();
    EXPECT_EQ(palette.color(QPalette::Highlight), QColor("#fdcb52"));
    EXPECT_LT(palette.color(QPalette::Window).lightness(), 80);
    EXPECT_GT(palette.color(QPalette::WindowText).lightness(), 180);
}

}  // namespace
}  // namespace tally::ui
