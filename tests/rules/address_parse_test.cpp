// The parse of a typed address: both separators, four numbers, and one shared fault count.

#include <gtest/gtest.h>

#include <string>

#include "rules/address_entry.h"

namespace tally {
namespace {

struct ParseCase {
    const char* name;
    std::string text;
    bool fourNumbers;
    std::array<int, 4> numbers;  // checked only for entries without faults
    int faults;
};

class AddressParseTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(AddressParseTable, YieldsNumbersAndCountsFaults) {
    const ParseCase& c = GetParam();
    int error = 0;
    const AddressParse parse = parseAddressEntry(c.text, error);
    EXPECT_EQ(parse.fourNumbers, c.fourNumbers);
    EXPECT_EQ(error, c.faults);
    if (c.faults == 0) {
        EXPECT_EQ(parse.numbers, c.numbers);
    }
}

const std::string kTwentyNines(20, '9');

INSTANTIATE_TEST_SUITE_P(
    Entries, AddressParseTable,
    ::testing::Values(
        ParseCase{"dotted", "192.168.1.10", true, {192, 168, 1, 10}, 0},
        ParseCase{"leading_zeros", "192.168.001.010", true, {192, 168, 1, 10}, 0},
        ParseCase{"commas", "192,168,1,10", true, {192, 168, 1, 10}, 0},
        ParseCase{"mixed_separators", "192.168,1.10", true, {192, 168, 1, 10}, 0},
        ParseCase{"trailing_separator", "10.0.0.5.", true, {10, 0, 0, 5}, 0},
        ParseCase{"two_trailing_separators", "10.0.0.5,.", true, {10, 0, 0, 5}, 0},
        ParseCase{"all_zero", "0.0.0.0", true, {0, 0, 0, 0}, 0},
        ParseCase{"all_255", "255.255.255.255", true, {255, 255, 255, 255}, 0},
        ParseCase{"fifth_number", "10.0.0.5.7", false, {}, 1}, ParseCase{"empty", "", false, {}, 1},
        ParseCase{"three_numbers", "10.0.0", false, {}, 1},
        ParseCase{"empty_position", "10..0.5", false, {}, 1},
        ParseCase{"leading_separator", ".10.0.0.5", false, {}, 1},
        // The letter is a fault of its own, and the fourth position stays empty.
        ParseCase{"letter_as_number", "10.0.0.a", false, {}, 2},
        ParseCase{"leading_blank", " 10.0.0.5", true, {}, 1},
        ParseCase{"minus_sign", "10.0.0.-5", true, {}, 1},
        // One fault per character, however many bytes it takes (ARABIC-INDIC DIGIT THREE).
        ParseCase{"other_script_digit", "10.0.0.\u0663", false, {}, 2},
        ParseCase{"letter_inside_number", "1x0.0.0.5", true, {}, 1},
        // A continuation byte with no character before it is a character of its own.
        ParseCase{"stray_continuation_byte", "192.16\xb8.1.10", true, {}, 1},
        ParseCase{"above_255", "10.0.0.256", true, {}, 1},
        ParseCase{"several_above_255_count_once", "256.300.999.1000", true, {}, 1},
        ParseCase{"long_digit_run", "10.0.0." + kTwentyNines, true, {}, 1},
        ParseCase{"two_to_the_32", "10.0.0.4294967296", true, {}, 1}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

TEST(AddressParse, LongDigitRunNeverWrapsIntoRange) {
    // 2^32 + 10 and 2^64 + 10 would wrap to 10 in 32- and 64-bit arithmetic.
    for (const std::string text : {"10.0.0.4294967306", "10.0.0.18446744073709551626"}) {
        int error = 0;
        const AddressParse parse = parseAddressEntry(text, error);
        EXPECT_EQ(error, 1) << text;
        EXPECT_GT(parse.numbers[3], 255) << text;
    }
}

TEST(AddressParse, BothEntriesAddToOneCount) {
    int error = 0;
    parseAddressEntry("10.0.0", error);
    parseAddressEntry("10.0.0.a", error);
    EXPECT_EQ(error, 3);
}

}  // namespace
}  // namespace tally
