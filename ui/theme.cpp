#include "ui/theme.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QStyleFactory>

namespace tally::ui {

namespace {

constexpr int kDefaultPoints = 9;

const QColor kWindow{0x2b, 0x2a, 0x28};
const QColor kBase{0x1e, 0x1d, 0x1b};
const QColor kAlternateBase{0x36, 0x34, 0x30};
const QColor kText{0xee, 0xe6, 0xd4};
const QColor kButton{0x3d, 0x3a, 0x35};
const QColor kAmber{0xfd, 0xcb, 0x52};
const QColor kMuted{0x8a, 0x84, 0x78};

QPalette darkAmberPalette() {
    QPalette palette;
    palette.setColor(QPalette::Window, kWindow);
    palette.setColor(QPalette::WindowText, kText);
    palette.setColor(QPalette::Base, kBase);
    palette.setColor(QPalette::AlternateBase, kAlternateBase);
    palette.setColor(QPalette::ToolTipBase, kAmber);
    palette.setColor(QPalette::ToolTipText, Qt::black);
    palette.setColor(QPalette::PlaceholderText, kMuted);
    palette.setColor(QPalette::Text, kText);
    palette.setColor(QPalette::Button, kButton);
    palette.setColor(QPalette::ButtonText, kText);
    palette.setColor(QPalette::BrightText, Qt::red);
    palette.setColor(QPalette::Link, kAmber);
    palette.setColor(QPalette::Highlight, kAmber);
    palette.setColor(QPalette::HighlightedText, Qt::black);
    palette.setColor(QPalette::Light, kButton.lighter(150));
    palette.setColor(QPalette::Midlight, kButton.lighter(120));
    palette.setColor(QPalette::Mid, kButton.darker(120));
    palette.setColor(QPalette::Dark, kButton.darker(150));
    palette.setColor(QPalette::Shadow, Qt::black);
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, kMuted);
    }
    return palette;
}

}  // namespace

QStringList sansFamilies(const QString& wanted) {
    QStringList families{wanted};
    for (const QString& fallback : {QStringLiteral("Helvetica"), QStringLiteral("Liberation Sans"),
                                    QStringLiteral("DejaVu Sans"), QStringLiteral("Arial")}) {
        if (!families.contains(fallback, Qt::CaseInsensitive)) families << fallback;
    }
    return families;
}

ColorPair themeButtonColors() {
    return {kText.name().toStdString(), kButton.name().toStdString()};
}

void applyTheme(QApplication& application) {
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        application.setStyle(fusion);
    }
    application.setPalette(darkAmberPalette());
    QFont font;
    font.setFamilies(sansFamilies());
    font.setStyleHint(QFont::Helvetica);
    font.setPointSize(kDefaultPoints);
    application.setFont(font);
}

}  // namespace tally::ui
