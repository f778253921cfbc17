// Texts that carry values: a template with %1, %2... filled after translation. Without a
// translation the filled text is byte for byte what the shell wrote.

#include "ui/text_template.h"

#include <gtest/gtest.h>

#include <QLabel>

#include "tests/ui/modal.h"
#include "ui/qt_window_port.h"

namespace tally::ui {
namespace {

struct FillCase {
    const char* name;
    const char* text;
    std::vector<std::string> values;
    const char* expected;
};

const FillCase kFillCases[] = {
    {"one_value", " Адрес %1 шлёт ", {"127.0.0.9"}, " Адрес 127.0.0.9 шлёт "},
    {"values_out_of_order", "%2 then %1", {"a", "b"}, "b then a"},
    {"value_twice", "%1-%1", {"x"}, "x-x"},
    {"value_holding_a_marker", "%1 %2", {"%2", "y"}, "%2 y"},
    {"missing_value_stays", "%1 %2", {"a"}, "a %2"},
    {"plain_percent_stays", "100% at %1", {"5454"}, "100% at 5454"},
    {"percent_at_the_end", "ends with %", {"a"}, "ends with %"},
    {"no_values", "no values here", {}, "no values here"},
};

class FillValues : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillValues, PutsEachValueAtItsMarker) {
    EXPECT_EQ(fillValues(GetParam().text, GetParam().values), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Templates, FillValues, ::testing::ValuesIn(kFillCases),
                         [](const ::testing::TestParamInfo<FillCase>& info) {
                             return std::string(info.param.name);
                         });

// With no translation loaded a line drawn from its template shows exactly the notice's line.
TEST(NoticeTemplate, SourceLineIsShownExactlyAsTheShellFilledIt) {
    const TextTemplate busy{" Порт 5454 на адресе %1 занят другой программой ", {"127.0.0.1"}};
    Notice notice{"Tally port busy", {busy.filled(), " второй "}, true, 5, "Ok", 12};
    notice.context = "Port busy notice";
    notice.lineTemplates = {{0, busy}};

    QtWindowPort port;
    QStringList shown;
    tally::testing::whenModalShown([&shown](QWidget& dialog) {
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            if (!label->text().isEmpty()) shown << label->text();
        }
        dialog.close();
    });
    port.showNotice(notice);
    EXPECT_EQ(shown, (QStringList{QString::fromStdString(notice.lines[0]),
                                  QString::fromStdString(notice.lines[1])}));
    EXPECT_EQ(notice.lines[0], " Порт 5454 на адресе 127.0.0.1 занят другой программой ");
}

// The translation context and templates steer only the drawing: equal notices show the same.
TEST(NoticeTemplate, EqualityIsWhatTheOperatorReads) {
    Notice plain{"Error", {" Не корректные данные "}, false, 10, " Cancel ", 0};
    Notice marked = plain;
    marked.context = "Invalid data notice";
    EXPECT_EQ(plain, marked);
    marked.lines[0] = " другое ";
    EXPECT_NE(plain, marked);
}

}  // namespace
}  // namespace tally::ui
