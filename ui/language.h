#pragma once
// Which language the windows speak. The source texts are Russian; the one translation is English.

#include <QStringList>

class QCoreApplication;
class QTranslator;

namespace tally::ui {

enum class Language { Source, English };

// Decides from the system's interface languages, most wanted first
// (QLocale::system().uiLanguages()): the first one the tool has decides. Russian and the C/POSIX
// locale get the source texts, English gets English; when none of them is listed, English, which
// more operators read than Russian.
Language languageFor(const QStringList& uiLanguages);

// Loads the English translation into `application` when `language` asks for it. False when it
// was asked for and could not be loaded (the windows then show the source texts).
bool installLanguage(QCoreApplication& application, QTranslator& translator, Language language);

// Qt's own texts (the file dialog's, the standard buttons' "Cancel") in the windows' language:
// Qt's Russian translation (qtbase_ru.qm) for the source texts; English needs none. It is looked
// for in the folder "translations" beside the program (the Windows package), then in Qt's own
// translations folder (Debian's qt6-translations-l10n). False when it was needed and not found.
bool installQtLanguage(QCoreApplication& application, QTranslator& translator, Language language);

// The program's choice at start-up: languageFor the system's interface languages as Qt reads them
// from the environment (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), installed into `application`.
Language installSystemLanguage(QCoreApplication& application, QTranslator& translator);

}  // namespace tally::ui
