#pragma once
// Where the file dialogs open: the folder of the file last saved or opened, remembered across runs;
// the first time, the user's documents folder. A folder that no longer exists is passed over.

#include <QString>

namespace tally::ui {

// The folder to start in, from the remembered one (may be empty), the documents folder and the
// home folder, in that order of preference; only folders that exist count. Creates nothing.
QString startFolder(const QString& remembered, const QString& documents, const QString& home);

// The start folder for this user: the remembered folder (settings key "files/lastFolder"), the
// platform's documents folder, the home folder.
QString fileDialogFolder();

// Remembers the folder of `chosenPath`, a file the operator saved or opened.
void rememberFileFolder(const QString& chosenPath);

}  // namespace tally::ui
