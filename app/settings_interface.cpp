#include "app/settings_interface.h"

#include <QSettings>

namespace tally {

namespace {

// The file is shared with the tool's other remembered choices, each under its own group.
QSettings userSettings() {
    return QSettings(QStringLiteral("tally-config"), QStringLiteral("tally-config"));
}

const QString kLastInterface = QStringLiteral("startup/lastInterface");

}  // namespace

std::optional<std::string> SettingsInterface::lastInterface() const {
    const QString addr = userSettings().value(kLastInterface).toString();
    if (addr.isEmpty()) return std::nullopt;
    return addr.toStdString();
}

void SettingsInterface::setLastInterface(const std::string& addr) {
    QSettings settings = userSettings();
    settings.setValue(kLastInterface, QString::fromStdString(addr));
    // Written now: the tool may end by a restart notice soon after.
    settings.sync();
}

}  // namespace tally
