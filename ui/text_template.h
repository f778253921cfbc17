#pragma once
// A text that carries values: its source holds %1, %2, ... where the values go. The source is
// translated whole and the values are filled in afterwards, so that they are never translated and
// a translation may put them where its language wants them.

#include <string>
#include <string_view>
#include <vector>

namespace tally::ui {

// `text` with %1 to %9 replaced by values[0] to values[8]; any other '%' stays as it is.
inline std::string fillValues(std::string_view text, const std::vector<std::string>& values) {
    std::string filled;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            const auto index = static_cast<std::size_t>(text[i + 1] - '1');
            if (index < values.size()) {
                filled += values[index];
                ++i;
                continue;
            }
        }
        filled += text[i];
    }
    return filled;
}

struct TextTemplate {
    std::string text;  // the source text, with %1, %2, ...
    std::vector<std::string> values;

    std::string filled() const { return fillValues(text, values); }
    bool operator==(const TextTemplate&) const = default;
};

}  // namespace tally::ui
