// The file dialogs open in the user's documents folder the first time, then in the folder of the
// file last saved or opened, remembered across runs (the tool's settings file). The test main
// points the settings at a temporary folder, so the real user's settings are never touched.

#include "ui/file_folder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "tests/ui/modal.h"
#include "ui/qt_window_port.h"

namespace tally::ui {
namespace {

void forgetFolder() {
    QSettings(QStringLiteral("tally-config"), QStringLiteral("tally-config"))
        .remove(QStringLiteral("files"));
}

TEST(FileFolder, PrefersTheRememberedThenTheDocumentsThenTheHomeFolder) {
    QTemporaryDir remembered, documents, home;
    const QString gone = remembered.filePath(QStringLiteral("gone"));
    struct Case {
        const char* name;
        QString remembered, documents, home, expected;
    };
    const Case cases[] = {
        {"remembered", remembered.path(), documents.path(), home.path(), remembered.path()},
        {"first_time", {}, documents.path(), home.path(), documents.path()},
        {"remembered_folder_deleted", gone, documents.path(), home.path(), documents.path()},
        {"no_documents_folder",
         {},
         documents.filePath(QStringLiteral("none")),
         home.path(),
         home.path()},
        {"nothing_exists", gone, gone, gone, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(startFolder(c.remembered, c.documents, c.home), c.expected) << c.name;
    }
    EXPECT_FALSE(QDir(gone).exists()) << "nothing is created";
}

// The folder a file dialog of the Qt port opens in; the dialog is then cancelled.
QString dialogFolder(QtWindowPort& port, bool save) {
    QString shown;
    testing::whenModalShown([&](QWidget& modal) {
        auto* dialog = qobject_cast<QFileDialog*>(&modal);
        EXPECT_NE(dialog, nullptr) << "not a file dialog";
        if (!dialog) return;
        shown = dialog->directory().absolutePath();
        dialog->reject();
    });
    const FileChoice choice{"Сохранить", "Конфигурация (*.json)", save ? "a.json" : ""};
    const std::optional<std::string> path =
        save ? port.chooseFileToSave(choice) : port.chooseFileToOpen(choice);
    EXPECT_FALSE(path) << "cancelled";
    return shown;
}

TEST(FileFolder, DialogsStartInTheDocumentsFolderThenWhereTheLastFileWas) {
    forgetFolder();
#ifdef _WIN32
    // Windows names the documents folder itself (the wine prefix's, under wine).
    const QString documents = startFolder(
        {}, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), QDir::homePath());
#else
    // A home of this test with a documents folder in it (the platform's usual place for it).
    QTemporaryDir home;
    const QByteArray realHome = qgetenv("HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_TRUE(documents.startsWith(home.path())) << documents.toStdString();
    ASSERT_TRUE(QDir().mkpath(documents));
#endif

    QtWindowPort port;
    EXPECT_EQ(dialogFolder(port, true), documents);
    EXPECT_EQ(dialogFolder(port, false), documents);

    QTemporaryDir last;
    const QString file = last.filePath(QStringLiteral("studio.json"));
    testing::whenModalShown([&](QWidget& modal) {
        auto* dialog = qobject_cast<QFileDialog*>(&modal);
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(file);
        static_cast<QDialog*>(dialog)->accept();  // QFileDialog hides it as protected
    });
    const std::optional<std::string> saved =
        port.chooseFileToSave({"Сохранить", "Конфигурация (*.json)", "a.json"});
    ASSERT_TRUE(saved);
    EXPECT_EQ(QString::fromStdString(*saved), file);

    // Both dialogs, and a fresh port as in the next run, now start there.
    EXPECT_EQ(dialogFolder(port, false), last.path());
    QtWindowPort nextRun;
    EXPECT_EQ(dialogFolder(nextRun, true), last.path());
    forgetFolder();
#ifndef _WIN32
    qputenv("HOME", realHome);
#endif
}

}  // namespace
}  // namespace tally::ui
