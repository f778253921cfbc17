#include "ui/translation.h"

#include <QCoreApplication>
#include <algorithm>

#include "ui/text_template.h"

namespace tally::ui {

QString translatedText(const std::string& context, const std::string& source,
                       const std::vector<std::string>& values) {
    const bool blank = std::all_of(source.begin(), source.end(), [](char c) { return c == ' '; });
    if (blank) return QString::fromStdString(source);
    const QString translated = QCoreApplication::translate(context.c_str(), source.c_str());
    if (values.empty()) return translated;
    // The same filling as the shell's, so that an untranslated text is byte for byte the
    // shell's own.
    return QString::fromStdString(fillValues(translated.toStdString(), values));
}

}  // namespace tally::ui
