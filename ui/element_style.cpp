#include "ui/element_style.h"

#include <QAbstractItemView>
#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>
#include <algorithm>

#include "ui/theme.h"
#include "ui/x11_color.h"

namespace tally::ui {

namespace {

QColor colorOr(const std::string& name, const std::string& fallback) {
    const QColor color = x11Color(name);
    return color.isValid() ? color : x11Color(fallback);
}

QString buttonStyleSheet(const ColorPair& wanted) {
    const ColorPair theme = themeButtonColors();
    const QColor text = colorOr(wanted.text, theme.text);
    const QColor background = colorOr(wanted.background, theme.background);
    const QColor border = background.darker(160);
    return QStringLiteral(
               "QPushButton { color: %1; background-color: %2; border: 1px solid %3; "
               "border-radius: 3px; padding: 3px 6px; }\n"
               "QPushButton:hover { background-color: %4; }\n"
               "QPushButton:pressed { background-color: %5; }\n"
               "QPushButton:focus { border: 1px solid %6; }")
        .arg(text.name(), background.name(), border.name(), background.lighter(112).name(),
             background.darker(125).name(), text.name());
}

QString plainStyleSheet(const char* className, const ColorPair& wanted) {
    const QColor text = x11Color(wanted.text);
    const QColor background = x11Color(wanted.background);
    QString rules;
    if (text.isValid()) rules += QStringLiteral("color: %1; ").arg(text.name());
    if (background.isValid())
        rules += QStringLiteral("background-color: %1; ").arg(background.name());
    if (rules.isEmpty()) return {};
    return QStringLiteral("%1 { %2}").arg(QLatin1String(className), rules);
}

const char* classNameOf(ElementKind kind) {
    switch (kind) {
        case ElementKind::Label:
            return "QLabel";
        case ElementKind::Button:
            return "QPushButton";
        case ElementKind::ListBox:
            return "QListWidget";
        case ElementKind::Combo:
            return "QComboBox";
        case ElementKind::CheckBox:
            return "QCheckBox";
        case ElementKind::Entry:
            return "QLineEdit";
    }
    return "QWidget";
}

int textWidth(const QWidget& widget, int chars) {
    return chars * charWidth(widget.font());
}

int buttonWidth(QPushButton& button, int chars) {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    const QSize contents(textWidth(button, chars), button.fontMetrics().height());
    return button.style()
        ->sizeFromContents(QStyle::CT_PushButton, &option, contents, &button)
        .width();
}

int comboWidth(QComboBox& combo, int chars) {
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.editable = combo.isEditable();
    // A little room for the edit's own margins and the text cursor.
    const QSize contents(textWidth(combo, chars) + 4, combo.fontMetrics().height());
    return combo.style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, &combo).width();
}

int entryWidth(QLineEdit& entry, int chars) {
    QStyleOptionFrame option;
    option.initFrom(&entry);
    option.lineWidth = entry.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &entry);
    const QSize contents(textWidth(entry, chars) + 4, entry.fontMetrics().height());
    return entry.style()->sizeFromContents(QStyle::CT_LineEdit, &option, contents, &entry).width();
}

void sizeList(QListWidget& list, const Element& element) {
    const int frame = 2 * list.frameWidth();
    const int scrollBar = list.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &list);
    const bool scrollsDown =
        element.height > 0 && static_cast<int>(element.entries.size()) > element.height;
    bool scrollsAcross = false;
    if (element.width > 0) {
        // As wide as the widest row, so that a row is read without scrolling (the node choice
        // shows a whole record per row); never narrower than asked, and never wider than the
        // screen leaves room for: past that a scroll bar and each row's tooltip show the rest.
        const int outside = frame + 8 + (scrollsDown ? scrollBar : 0);
        int widest = 0;
        for (int row = 0; row < list.count(); ++row) {
            widest = std::max(widest, list.fontMetrics().horizontalAdvance(list.item(row)->text()));
        }
        const QScreen* screen = list.screen() ? list.screen() : QGuiApplication::primaryScreen();
        const int room = screen ? screen->availableGeometry().width() * 9 / 10 - outside : widest;
        const int asked = textWidth(list, element.width);
        const int inside = std::max(asked, std::min(widest, room));
        scrollsAcross = widest > inside;
        list.setFixedWidth(inside + outside);
    }
    if (element.height > 0) {
        // The rows asked for stay visible above a scroll bar for rows wider than the list.
        const int row = list.count() > 0 ? list.sizeHintForRow(0) : list.fontMetrics().height() + 2;
        list.setFixedHeight(element.height * row + frame + (scrollsAcross ? scrollBar : 0));
    }
}

}  // namespace

QString literalCaption(QString text) {
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return text;
}

void applyFont(QWidget& widget, const Element& element) {
    if (!element.font) return;
    QFont font = widget.font();
    const QString family = QString::fromStdString(element.font->family);
    font.setFamilies(sansFamilies(family.isEmpty() ? QStringLiteral("Helvetica") : family));
    font.setStyleHint(QFont::Helvetica);
    if (element.font->points > 0) font.setPointSize(element.font->points);
    widget.setFont(font);
}

QString colorStyleSheet(ElementKind kind, const std::optional<ColorPair>& colors) {
    if (kind == ElementKind::Button) return buttonStyleSheet(colors.value_or(themeButtonColors()));
    if (!colors) return {};
    return plainStyleSheet(classNameOf(kind), *colors);
}

Qt::Alignment alignmentFor(Justify justify) {
    switch (justify) {
        case Justify::Right:
            return Qt::AlignRight | Qt::AlignVCenter;
        case Justify::Center:
            return Qt::AlignCenter;
        case Justify::Left:
        case Justify::None:
            break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

void keepTextWhole(QWidget& widget, int widthFromChars) {
    if (widthFromChars <= 0) return;  // no width: the layout already follows the text
    widget.setMinimumWidth(0);
    widget.setMinimumWidth(std::max(widthFromChars, widget.sizeHint().width()));
}

int charWidth(const QFont& font) {
    return QFontMetrics(font).horizontalAdvance(QLatin1Char('0'));
}

void applySize(QWidget& widget, const Element& element) {
    switch (element.kind) {
        case ElementKind::Label: {
            auto& label = static_cast<QLabel&>(widget);
            // An empty label still holds one line, so blank rows keep their height.
            label.setMinimumHeight(label.fontMetrics().height());
            if (element.width > 0) {
                label.setMinimumWidth(textWidth(label, element.width) + 2 * label.margin());
            }
            label.setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
            break;
        }
        case ElementKind::Button: {
            auto& button = static_cast<QPushButton&>(widget);
            if (element.width > 0) button.setMinimumWidth(buttonWidth(button, element.width));
            button.setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            break;
        }
        case ElementKind::Combo: {
            auto& combo = static_cast<QComboBox&>(widget);
            if (element.width > 0) combo.setFixedWidth(comboWidth(combo, element.width));
            if (element.height > 0) combo.setMaxVisibleItems(element.height);
            break;
        }
        case ElementKind::Entry: {
            auto& entry = static_cast<QLineEdit&>(widget);
            if (element.width > 0) entry.setFixedWidth(entryWidth(entry, element.width));
            break;
        }
        case ElementKind::ListBox:
            sizeList(static_cast<QListWidget&>(widget), element);
            break;
        case ElementKind::CheckBox:
            if (element.width > 0) widget.setMinimumWidth(textWidth(widget, element.width));
            break;
    }
}

}  // namespace tally::ui
