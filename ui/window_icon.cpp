#include "ui/window_icon.h"

#include <QFileInfo>
#include <QImageReader>

// Outside any namespace, as Qt's resource initialiser requires.
static void initBuiltInIcon() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(icon);
        return true;
    }();
    (void)registered;
}

namespace tally::ui {

QIcon windowIcon(const QString& iconFile) {
    if (QFileInfo(iconFile).isFile() && QImageReader(iconFile).canRead()) {
        QIcon fromFile(iconFile);
        if (!fromFile.isNull()) return fromFile;
    }
    initBuiltInIcon();
    return QIcon(QStringLiteral(":/tally/lamp.png"));
}

}  // namespace tally::ui
