// tally-config: configures wireless tally transmitters over UDP port 5454.

#include <QApplication>
#include <QTranslator>

#include "app/system_network.h"
#include "shell/state.h"
#include "tool/startup.h"
#include "ui/language.h"
#include "ui/qt_window_port.h"
#include "ui/theme.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // The shell decides when the tool ends, not the last closed dialog.
    application.setQuitOnLastWindowClosed(false);
    tally::ui::applyTheme(application);
    // Before the first window: the system's interface languages choose the windows' language.
    QTranslator english;
    const tally::ui::Language language = tally::ui::installSystemLanguage(application, english);
    // Qt's own texts (the file dialog, "Cancel") follow the windows' language.
    QTranslator qtOwn;
    tally::ui::installQtLanguage(application, qtOwn, language);

    tally::ui::QtWindowPort windows;
    tally::SystemNetwork network;
    tally::State state;
    tally::App app{state, windows, network};
    tally::runTool(app);
    // The tool reports problems through its notices only; it sets no exit code.
    return 0;
}
