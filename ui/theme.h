#pragma once
// The one look every window of the tool shares: Fusion, dark, with amber accents.

#include <QStringList>

#include "ui/window_port.h"

class QApplication;

namespace tally::ui {

// Families tried in order, so a machine without Helvetica still gets a plain sans-serif face.
QStringList sansFamilies(const QString& wanted = QStringLiteral("Helvetica"));

// Text and background of a button that names no colours of its own.
ColorPair themeButtonColors();

// Chosen once, before the first window is built.
void applyTheme(QApplication& application);

}  // namespace tally::ui
