#pragma once
// The one point where window texts meet Qt's translation system: a source text, looked up in its
// window's context, becomes the text an operator reads. Without a loaded translation (a Russian
// or C locale) every text comes back exactly as it was written.

#include <QString>
#include <string>
#include <vector>

namespace tally::ui {

// `source` translated in `context`, with %1, %2... then filled with `values`. Blank texts are
// shown as they are.
QString translatedText(const std::string& context, const std::string& source,
                       const std::vector<std::string>& values = {});

}  // namespace tally::ui
