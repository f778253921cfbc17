// Colour names read as X11 reads them, where Qt's own lookup would take the web's values.

#include "ui/x11_color.h"

#include <gtest/gtest.h>

#include <QColor>
#include <string>

namespace tally::ui {
namespace {

struct ColorCase {
    const char* name;
    std::string text;
    const char* expected;  // "#rrggbb", or nullptr: no colour
};

void PrintTo(const ColorCase& colorCase, std::ostream* out) {
    *out << colorCase.name;
}

const ColorCase kColorCases[] = {
    // The names the tool's windows use.
    {"Black", "black", "#000000"},
    {"Yellow", "yellow", "#ffff00"},
    {"Red", "red", "#ff0000"},
    {"Grey", "grey", "#bebebe"},
    {"Amber", "#fdcb52", "#fdcb52"},
    // Where the web's table differs.
    {"Gray", "gray", "#bebebe"},
    {"Green", "green", "#00ff00"},
    {"Maroon", "maroon", "#b03060"},
    {"Purple", "purple", "#a020f0"},
    // X11 ignores case and blanks.
    {"UpperCase", "GREY", "#bebebe"},
    {"WithBlanks", "light grey", "#d3d3d3"},
    {"MixedCase", "DarkGrey", "#a9a9a9"},
    {"OtherName", "orange", "#ffa500"},
    {"UpperHex", "#FDCB52", "#fdcb52"},
    // Short and long hex forms give the most significant bits.
    {"ShortHex", "#f80", "#f08000"},
    {"NineDigits", "#fff800000", "#ff8000"},
    {"TwelveDigits", "#ffffeeeedddd", "#ffeedd"},
    // Not colours.
    {"Empty", "", nullptr},
    {"UnknownName", "no-such-colour", nullptr},
    {"NotHex", "#zz", nullptr},
    {"HashOnly", "#", nullptr},
    {"FiveDigits", "#12345", nullptr},
    {"ThirteenDigits", "#1234567890123", nullptr},
    {"Transparent", "transparent", nullptr},
};

class X11Color : public ::testing::TestWithParam<ColorCase> {};

TEST_P(X11Color, NameGivesTheX11Value) {
    const ColorCase& colorCase = GetParam();
    const QColor color = x11Color(colorCase.text);
    if (!colorCase.expected) {
        EXPECT_FALSE(color.isValid()) << color.name().toStdString();
        return;
    }
    ASSERT_TRUE(color.isValid());
    EXPECT_EQ(color.name().toStdString(), colorCase.expected);
    EXPECT_EQ(color.alpha(), 255);
}

INSTANTIATE_TEST_SUITE_P(Names, X11Color, ::testing::ValuesIn(kColorCases),
                         [](const ::testing::TestParamInfo<ColorCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tally::ui
