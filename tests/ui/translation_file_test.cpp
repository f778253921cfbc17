// The English .ts in the repository is complete: lupdate, run on the current sources into a copy
// of it, finds every marked text translated, and nothing that vanished from the sources.

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QXmlStreamReader>
#include <functional>
#include <set>

namespace {

struct Entry {
    QString context;
    QString source;
    QString type;  // "", "unfinished", "vanished" or "obsolete"
    QString translation;
};

std::vector<Entry> readTs(const QString& path) {
    std::vector<Entry> entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return entries;
    }
    QXmlStreamReader xml(&file);
    QString context;
    Entry entry;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            entry = Entry{context, {}, {}, {}};
        } else if (xml.name() == QLatin1String("source")) {
            entry.source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            entry.type = xml.attributes().value(QLatin1String("type")).toString();
            entry.translation = xml.readElementText();
            entries.push_back(entry);
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return entries;
}

std::multiset<QString> placeholders(const QString& text) {
    std::multiset<QString> found;
    static const QRegularExpression marker(QStringLiteral("%[1-9]"));
    for (const QRegularExpressionMatch& match : marker.globalMatch(text))
        found.insert(match.captured());
    return found;
}

bool hasCyrillic(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() >= 0x0400 && c.unicode() <= 0x052f) return true;
    }
    return false;
}

// Everything wrong with the entries, one line each.
QStringList problems(const std::vector<Entry>& entries) {
    QStringList found;
    for (const Entry& entry : entries) {
        QString problem;
        if (!entry.type.isEmpty()) {
            problem = entry.type;
        } else if (entry.translation.isEmpty()) {
            problem = QStringLiteral("no translation");
        } else if (hasCyrillic(entry.translation)) {
            problem = QStringLiteral("not English");
        } else if (placeholders(entry.source) != placeholders(entry.translation)) {
            problem = QStringLiteral("values (%1...) differ");
        }
        if (!problem.isEmpty()) {
            found << QStringLiteral("%1: [%2] \"%3\"").arg(problem, entry.context, entry.source);
        }
    }
    return found;
}

QStringList lupdateArguments() {
    QStringList arguments;
    QFile file(QStringLiteral(TALLY_LUPDATE_ARGUMENTS_FILE));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream lines(&file);
    while (!lines.atEnd()) {
        const QString line = lines.readLine();
        if (!line.isEmpty()) arguments << line;
    }
    return arguments;
}

// Runs lupdate on the current sources into `ts`, as `cmake --build ... --target
// update_translations` would into the repository's file.
void runLupdate(const QString& ts) {
    QProcess lupdate;
    lupdate.start(QStringLiteral(TALLY_LUPDATE), lupdateArguments() << QStringLiteral("-ts") << ts);
    ASSERT_TRUE(lupdate.waitForFinished(60000)) << "lupdate did not finish";
    ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();
}

// A copy of the repository's .ts, with `edit` applied to its text.
QString copyOfTs(const QTemporaryDir& dir, const std::function<QString(QString)>& edit) {
    QFile original(QStringLiteral(TALLY_TS_FILE));
    EXPECT_TRUE(original.open(QIODevice::ReadOnly));
    const QString text = edit(QString::fromUtf8(original.readAll()));
    const QString path = dir.filePath(QStringLiteral("tally-config_en.ts"));
    QFile copy(path);
    EXPECT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(text.toUtf8());
    return path;
}

TEST(EnglishTs, EveryMarkedTextIsTranslatedAndNothingIsLeftOver) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ts = copyOfTs(dir, [](QString text) { return text; });
    runLupdate(ts);
    const std::vector<Entry> entries = readTs(ts);
    EXPECT_GT(entries.size(), 50u) << "lupdate found too few marked texts: are the marks read?";
    const QStringList found = problems(entries);
    EXPECT_TRUE(found.isEmpty()) << "translations/tally-config_en.ts is not complete (update it "
                                    "with the update_translations target, then translate):\n"
                                 << found.join(QLatin1Char('\n')).toStdString();
}

// The check itself catches a stale file: an entry no source has any more, a text not yet
// translated.
TEST(EnglishTs, TheCheckListsVanishedAndUnfinishedEntries) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ts = copyOfTs(dir, [](QString text) {
        text.replace(QStringLiteral("<translation>Exit</translation>"),
                     QStringLiteral("<translation type=\"unfinished\"></translation>"));
        text.replace(QStringLiteral("<name>Main window</name>"),
                     QStringLiteral("<name>Main window</name>\n    <message>\n"
                                    "        <source>Нет такого текста</source>\n"
                                    "        <translation>No such text</translation>\n"
                                    "    </message>"));
        return text;
    });
    runLupdate(ts);
    const QStringList found = problems(readTs(ts));
    EXPECT_TRUE(found.contains(QStringLiteral("unfinished: [Main window] \"Выход\"")))
        << found.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(found.contains(QStringLiteral("vanished: [Main window] \"Нет такого текста\"")))
        << found.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
