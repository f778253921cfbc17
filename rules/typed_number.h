#pragma once
// Numbers that the operator types into editable lists.

#include <optional>
#include <string_view>

namespace tally {

// The text as a whole number in min..max, or nothing. Blanks around the digits are forgiven;
// anything else (signs, decimal points, digits of other scripts, an empty text) is refused, and a
// long run of digits never wraps into range.
std::optional<int> wholeNumber(std::string_view text, int min, int max);

}  // namespace tally
