#pragma once
// The icon every window carries: the icon file from the working directory when it can be read,
// else the lamp built into the program.

#include <QIcon>
#include <QString>

namespace tally::ui {

inline constexpr char kIconFile[] = "logo_ico.ico";

QIcon windowIcon(const QString& iconFile = QString::fromLatin1(kIconFile));

}  // namespace tally::ui
