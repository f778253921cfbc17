#include "ui/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace tally::ui {

namespace {

// "ru", "ru-RU", "ru_RU" -> "ru"; "C" and "POSIX" stay as they are.
QString primaryLanguage(const QString& uiLanguage) {
    return uiLanguage.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
}

}  // namespace

Language languageFor(const QStringList& uiLanguages) {
    for (const QString& uiLanguage : uiLanguages) {
        const QString language = primaryLanguage(uiLanguage);
        if (language == QLatin1String("ru") || language == QLatin1String("c") ||
            language == QLatin1String("posix")) {
            return Language::Source;
        }
        if (language == QLatin1String("en")) return Language::English;
    }
    return uiLanguages.isEmpty() ? Language::Source : Language::English;
}

bool installLanguage(QCoreApplication& application, QTranslator& translator, Language language) {
    if (language == Language::Source) return true;
    if (!translator.load(QStringLiteral(":/translations/tally-config_en.qm"))) return false;
    return application.installTranslator(&translator);
}

bool installQtLanguage(QCoreApplication& application, QTranslator& translator, Language language) {
    if (language != Language::Source) return true;
    const QStringList folders{
        QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
        QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    for (const QString& folder : folders) {
        if (translator.load(QStringLiteral("qtbase_ru"), folder)) {
            return application.installTranslator(&translator);
        }
    }
    return false;
}

Language installSystemLanguage(QCoreApplication& application, QTranslator& translator) {
    const Language language = languageFor(QLocale::system().uiLanguages());
    installLanguage(application, translator, language);
    return language;
}

}  // namespace tally::ui
