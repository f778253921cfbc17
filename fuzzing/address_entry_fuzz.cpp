// The typed address parse of the network settings dialog, checked against a plain reading of the
// accepted form: only digits, "." and ","; four non-empty numbers 0..255; nothing but separators
// after the fourth.

#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzzing/table_checks.h"
#include "rules/address_entry.h"

namespace {

using tally::fuzz::require;

struct Reading {
    bool valid = false;
    std::array<int, 4> numbers{};
};

Reading readAccepted(std::string_view text) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '.' || text[i] == ',') {
            fields.push_back(text.substr(start, i - start));
            start = i + 1;
        } else if (text[i] < '0' || text[i] > '9') {
            return {};
        }
    }
    Reading reading;
    if (fields.size() < 4) return reading;
    for (std::size_t i = 4; i < fields.size(); ++i) {
        if (!fields[i].empty()) return reading;
    }
    for (std::size_t i = 0; i < 4; ++i) {
        if (fields[i].empty()) return reading;
        int value = 0;
        for (char c : fields[i]) {
            value = value * 10 + (c - '0');
            if (value > 255) return reading;
        }
        reading.numbers[i] = value;
    }
    reading.valid = true;
    return reading;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    int error = 0;
    const tally::AddressParse parse = tally::parseAddressEntry(text, error);

    require(error >= 0, "error count went negative");
    require(parse.fourNumbers || error > 0, "an entry without four numbers counted no fault");
    if (error == 0 && parse.fourNumbers) {
        for (int number : parse.numbers) {
            require(number >= 0 && number <= 255, "accepted number outside 0..255");
        }
    }
    const Reading expected = readAccepted(text);
    require(expected.valid == (error == 0 && parse.fourNumbers), "accepted the wrong entries");
    if (expected.valid) require(parse.numbers == expected.numbers, "accepted numbers differ");

    // The dialog parses both entries into one count: a second entry never lowers it.
    int both = error;
    tally::parseAddressEntry(text, both);
    require(both >= error, "the shared fault count went down");
    return 0;
}
