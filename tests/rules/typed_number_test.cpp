// What the operator may type where a whole number is expected.

#include "rules/typed_number.h"

#include <gtest/gtest.h>

namespace tally {
namespace {

TEST(WholeNumber, AcceptsDigitsInRange) {
    EXPECT_EQ(wholeNumber("1", 1, 20), 1);
    EXPECT_EQ(wholeNumber("20", 1, 20), 20);
    EXPECT_EQ(wholeNumber("007", 1, 20), 7);
    EXPECT_EQ(wholeNumber(" 3 ", 1, 7), 3);  // stray blanks around a number are forgiven
    EXPECT_EQ(wholeNumber("0", 0, 255), 0);
    EXPECT_EQ(wholeNumber("255", 0, 255), 255);
}

TEST(WholeNumber, RefusesEverythingElse) {
    const char* refused[] = {
        "",
        "   ",
        "a",
        "-1",
        "+1",
        "1.5",
        "1,5",
        "21",
        "0",
        "3 4",
        "99999999999999999999",  // a long run never wraps into range
        "\xd9\xa3",              // ARABIC-INDIC DIGIT THREE
        "\xef\xbc\x93",          // FULLWIDTH DIGIT THREE
    };
    for (const char* text : refused) EXPECT_FALSE(wholeNumber(text, 1, 20)) << text;
    EXPECT_FALSE(wholeNumber("256", 0, 255));
}

}  // namespace
}  // namespace tally
