#pragma once
// Building blocks that the settings dialogs share: plain elements and the closing button row.

#include <string>
#include <vector>

#include "ui/window_port.h"

namespace tally::dialogs {

inline ui::Element label(std::string text, int width = 0, int height = 0,
                         ui::Justify justify = ui::Justify::None) {
    ui::Element element;
    element.kind = ui::ElementKind::Label;
    element.text = std::move(text);
    element.width = width;
    element.height = height;
    element.justify = justify;
    return element;
}

// A keyless button: its event is its exact text.
inline ui::Element button(std::string text, int width = 0) {
    ui::Element element;
    element.kind = ui::ElementKind::Button;
    element.text = std::move(text);
    element.width = width;
    return element;
}

inline ui::Element combo(std::string key, std::vector<std::string> entries, std::string preset,
                         int width, int rows) {
    ui::Element element;
    element.kind = ui::ElementKind::Combo;
    element.key = std::move(key);
    element.entries = std::move(entries);
    element.preset = std::move(preset);
    element.width = width;
    element.height = rows;
    return element;
}

inline ui::Element checkBox(std::string text, std::string key, bool checked) {
    ui::Element element;
    element.kind = ui::ElementKind::CheckBox;
    element.text = std::move(text);
    element.key = std::move(key);
    element.checked = checked;
    return element;
}

inline ui::Element entry(std::string key, std::string preset, int width, int rows) {
    ui::Element element;
    element.kind = ui::ElementKind::Entry;
    element.key = std::move(key);
    element.preset = std::move(preset);
    element.width = width;
    element.height = rows;
    return element;
}

inline const std::string kCancel = " Cancel ";

// Every settings dialog closes with a blank right-justified label 23 wide, its apply button and
// " Cancel ".
inline ui::Row settingsButtonRow(std::string applyText, int applyWidth = 0) {
    return {label("", 23, 1, ui::Justify::Right), button(std::move(applyText), applyWidth),
            button(kCancel)};
}

// Only the apply button acts; " Cancel " and the close button leave everything as it was.
inline bool applied(const ui::Event& event, const std::string& applyText) {
    return !event.closed && event.name == applyText;
}

}  // namespace tally::dialogs
