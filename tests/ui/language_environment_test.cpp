// The language the program chooses under real locale settings: tally-language-probe makes the
// start-up choice in a child process whose whole environment is the case's, so what Qt reads from
// LANGUAGE and LANG is tested, not a list written by hand. A Qt that read the C locale as "en-US"
// would show English here where the source texts belong.

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTranslator>

#include "tests/ui/language_probe.h"

namespace tally {
namespace {

enum class Shown { Source, English };

struct EnvironmentCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> variables;
    Shown expected;
};

const EnvironmentCase kCases[] = {
    {"c_locale", {{"LANG", "C"}}, Shown::Source},
    {"c_utf8_locale", {{"LANG", "C.UTF-8"}}, Shown::Source},
    {"language_ru", {{"LANGUAGE", "ru"}}, Shown::Source},
    {"german_locale", {{"LANG", "de_DE.UTF-8"}}, Shown::English},
    {"language_de_then_ru", {{"LANGUAGE", "de:ru"}}, Shown::Source},
    {"nothing_set", {}, Shown::Source},
    {"english_locale", {{"LANG", "en_US.UTF-8"}}, Shown::English},
    {"russian_locale", {{"LANG", "ru_RU.UTF-8"}}, Shown::Source},
    {"lc_all_over_lang", {{"LANG", "ru_RU.UTF-8"}, {"LC_ALL", "de_DE.UTF-8"}}, Shown::English},
};

void PrintTo(const EnvironmentCase& c, std::ostream* os) {
    *os << c.name;
}

// The probe's line as the windows would show it: the source text, or its English.
std::string expectedLine(Shown shown) {
    if (shown == Shown::Source) return testing::kProbeSource;
    QTranslator english;
    EXPECT_TRUE(english.load(QStringLiteral(":/translations/tally-config_en.qm")));
    const QString text = english.translate(testing::kProbeContext, testing::kProbeSource);
    EXPECT_FALSE(text.isEmpty());
    EXPECT_NE(text.toStdString(), testing::kProbeSource);
    return text.toStdString();
}

class LanguageUnderEnvironment : public ::testing::TestWithParam<EnvironmentCase> {};

TEST_P(LanguageUnderEnvironment, ShowsTheTextsTheChoiceNames) {
    // Only the case's variables: nothing of the test run's own locale reaches the probe (a
    // marker keeps the environment from being empty, which would mean "inherit").
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("TALLY_LANGUAGE_PROBE"), QStringLiteral("1"));
    for (const auto& [name, value] : GetParam().variables) {
        environment.insert(QString::fromUtf8(name), QString::fromUtf8(value));
    }
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(TALLY_LANGUAGE_PROBE), {});
    ASSERT_TRUE(probe.waitForFinished(20000)) << "the probe did not end";
    ASSERT_EQ(probe.exitStatus(), QProcess::NormalExit);
    const std::string heard = probe.readAllStandardError().trimmed().toStdString();
    const std::string shown =
        QString::fromUtf8(probe.readAllStandardOutput()).trimmed().toStdString();

    EXPECT_EQ(shown, expectedLine(GetParam().expected)) << "Qt's interface languages: " << heard;
}

INSTANTIATE_TEST_SUITE_P(Environments, LanguageUnderEnvironment, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EnvironmentCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tally
