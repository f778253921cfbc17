// tally-language-probe: makes the program's language choice at start-up in the environment it was
// started with and prints one window title as the windows would show it. The language test runs it
// under real locale settings.

#include "tests/ui/language_probe.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>
#include <cstdio>

#include "ui/language.h"

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QTranslator english;
    tally::ui::installSystemLanguage(application, english);
    // What Qt read from the environment, for the test's failure message.
    std::fprintf(stderr, "%s\n",
                 qPrintable(QLocale::system().uiLanguages().join(QLatin1Char(','))));
    std::printf("%s\n", qPrintable(QCoreApplication::translate(tally::testing::kProbeContext,
                                                               tally::testing::kProbeSource)));
    return 0;
}
