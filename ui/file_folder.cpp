#include "ui/file_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace tally::ui {

namespace {

const QString kLastFolderKey = QStringLiteral("files/lastFolder");

// The tool's one settings file, shared with the other remembered choices.
QSettings toolSettings() {
    return QSettings(QStringLiteral("tally-config"), QStringLiteral("tally-config"));
}

bool isFolder(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

}  // namespace

QString startFolder(const QString& remembered, const QString& documents, const QString& home) {
    for (const QString& folder : {remembered, documents, home}) {
        if (isFolder(folder)) return QDir::cleanPath(folder);
    }
    return QString();
}

QString fileDialogFolder() {
    return startFolder(toolSettings().value(kLastFolderKey).toString(),
                       QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                       QDir::homePath());
}

void rememberFileFolder(const QString& chosenPath) {
    const QString folder = QFileInfo(chosenPath).absolutePath();
    if (chosenPath.isEmpty() || !isFolder(folder)) return;
    QSettings settings = toolSettings();
    settings.setValue(kLastFolderKey, folder);
}

}  // namespace tally::ui
