// Qt's own texts (the file dialog's buttons, a standard "Cancel") speak the windows' language: Qt's
// Russian translation is loaded for the source texts, and nothing for English.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTranslator>

#include "ui/language.h"

namespace tally::ui {
namespace {

// Installs Qt's translation for `language` for the life of this object.
class QtOwnTexts {
  public:
    explicit QtOwnTexts(Language language)
        : loaded_(installQtLanguage(*QCoreApplication::instance(), translator_, language)) {}
    ~QtOwnTexts() { QCoreApplication::removeTranslator(&translator_); }
    QtOwnTexts(const QtOwnTexts&) = delete;
    QtOwnTexts& operator=(const QtOwnTexts&) = delete;
    bool loaded() const { return loaded_; }

  private:
    QTranslator translator_;
    bool loaded_;
};

QString cancelButtonText() {
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    return box.button(QDialogButtonBox::Cancel)->text();
}

TEST(QtOwnLanguage, RussianWindowsGetQtsRussianTexts) {
    QtOwnTexts russian(Language::Source);
    // Under wine, scripts/windows/run-unit-tests.sh puts it in translations/ beside this program.
    ASSERT_TRUE(russian.loaded()) << "qtbase_ru.qm not found (Debian: qt6-translations-l10n)";
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
    EXPECT_EQ(cancelButtonText().remove(QLatin1Char('&')), QStringLiteral("Отмена"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Save As"),
              QStringLiteral("Сохранить как"));
}

TEST(QtOwnLanguage, EnglishWindowsKeepQtsEnglishTexts) {
    QtOwnTexts english(Language::English);
    EXPECT_TRUE(english.loaded()) << "nothing is needed for English";
    EXPECT_EQ(cancelButtonText().remove(QLatin1Char('&')), QStringLiteral("Cancel"));
}

}  // namespace
}  // namespace tally::ui
