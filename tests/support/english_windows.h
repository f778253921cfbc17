#pragma once
// The windows in English, as an English system gets them: the embedded translation installed for
// the life of this object; and what an operator reads in a window, to look for untranslated text.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStringList>
#include <QTranslator>
#include <QWidget>

#include "ui/language.h"

namespace tally::testing {

class EnglishWindows {
  public:
    EnglishWindows() {
        EXPECT_TRUE(ui::installLanguage(*qApp, translator_, ui::Language::English))
            << "the embedded English translation did not load";
    }
    ~EnglishWindows() { QCoreApplication::removeTranslator(&translator_); }
    EnglishWindows(const EnglishWindows&) = delete;
    EnglishWindows& operator=(const EnglishWindows&) = delete;

  private:
    QTranslator translator_;
};

inline bool hasCyrillic(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() >= 0x0400 && c.unicode() <= 0x052f) return true;
    }
    return false;
}

// Every text the window shows or names: title, captions, list rows and entries, input texts,
// accessible names and tooltips.
inline QStringList shownTexts(QWidget& window) {
    QStringList texts{window.windowTitle()};
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        texts << widget->accessibleName() << widget->toolTip();
    }
    for (QLabel* label : window.findChildren<QLabel*>()) texts << label->text();
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) texts << button->text();
    for (QLineEdit* entry : window.findChildren<QLineEdit*>()) texts << entry->text();
    for (QComboBox* combo : window.findChildren<QComboBox*>()) {
        for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
    }
    for (QListWidget* list : window.findChildren<QListWidget*>()) {
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text() << list->item(i)->toolTip();
    }
    return texts;
}

}  // namespace tally::testing
