#pragma once
// What the settings dialogs share: the closing button row and the "only apply acts" rule.

#include <string>

#include "ui/elements.h"
#include "ui/tr_noop.h"

namespace tally::dialogs {

using ui::blank;
using ui::button;
using ui::checkBox;
using ui::combo;
using ui::entry;
using ui::label;

inline const std::string kCancel = TR_NOOP("Settings dialog", " Cancel ");

// Every settings dialog closes with a blank right-justified label 23 wide, its apply button and
// " Cancel ".
inline ui::Row settingsButtonRow(std::string applyText, int applyWidth = 0) {
    // Each dialog translates its apply button; " Cancel " belongs to this shared row.
    ui::Element cancel = button(kCancel);
    cancel.context = "Settings dialog";
    return {blank(23, ui::Justify::Right), button(std::move(applyText), {}, applyWidth),
            std::move(cancel)};
}

// Only the apply button acts; " Cancel " and the close button leave everything as it was.
inline bool applied(const ui::Event& event, const std::string& applyText) {
    return !event.closed && event.name == applyText;
}

}  // namespace tally::dialogs
