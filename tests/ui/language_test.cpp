// The windows' language follows the system's interface languages: Russian and the C locale keep
// the source texts, English and every other language get English.

#include "ui/language.h"

#include <gtest/gtest.h>

namespace tally::ui {
namespace {

struct LanguageCase {
    const char* name;
    QStringList uiLanguages;  // as QLocale::system().uiLanguages() lists them
    Language expected;
};

const LanguageCase kCases[] = {
    {"russian_system", {"ru-RU", "ru-Cyrl-RU", "ru"}, Language::Source},
    {"c_locale", {"C"}, Language::Source},
    {"posix_locale", {"POSIX"}, Language::Source},
    {"english_system", {"en-US", "en-Latn-US", "en"}, Language::English},
    {"british_system", {"en-GB", "en-Latn-GB", "en"}, Language::English},
    {"german_system", {"de-DE", "de-Latn-DE", "de"}, Language::English},
    {"chinese_system", {"zh-CN", "zh-Hans-CN", "zh"}, Language::English},
    {"german_then_russian", {"de", "de-Latn-DE", "de-DE", "ru", "ru-Cyrl-RU"}, Language::Source},
    {"russian_then_english", {"ru", "ru-Cyrl-RU", "en", "en-US"}, Language::Source},
    {"english_then_russian", {"en", "en-Latn-US", "ru", "ru-RU"}, Language::English},
    {"underscore_spelling", {"ru_RU"}, Language::Source},
    {"none_listed", {}, Language::Source},
};

class LanguageChoice : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(LanguageChoice, FollowsTheFirstLanguageTheToolHas) {
    EXPECT_EQ(languageFor(GetParam().uiLanguages), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Systems, LanguageChoice, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LanguageCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tally::ui
