#pragma once
// Short builders for the elements of window descriptions.

#include <string>
#include <vector>

#include "ui/window_port.h"

namespace tally::ui {

inline Element label(std::string text, std::string key = {}) {
    Element element;
    element.kind = ElementKind::Label;
    element.text = std::move(text);
    element.key = std::move(key);
    return element;
}

// A blank label one row high that only holds its width.
inline Element blank(int width, Justify justify = Justify::None) {
    Element element = label({});
    element.width = width;
    element.height = 1;
    element.justify = justify;
    return element;
}

// A button reports its key, or its exact text when it has none.
inline Element button(std::string text, std::string key = {}, int width = 0) {
    Element element;
    element.kind = ElementKind::Button;
    element.text = std::move(text);
    element.key = std::move(key);
    element.width = width;
    element.height = width > 0 ? 1 : 0;
    return element;
}

inline Element combo(std::string key, std::vector<std::string> entries, std::string preset,
                     int width, int rows) {
    Element element;
    element.kind = ElementKind::Combo;
    element.key = std::move(key);
    element.entries = std::move(entries);
    element.preset = std::move(preset);
    element.width = width;
    element.height = rows;
    return element;
}

inline Element listBox(std::string key, std::vector<std::string> entries, int width, int rows) {
    Element element;
    element.kind = ElementKind::ListBox;
    element.key = std::move(key);
    element.entries = std::move(entries);
    element.width = width;
    element.height = rows;
    return element;
}

inline Element checkBox(std::string text, std::string key, bool checked) {
    Element element;
    element.kind = ElementKind::CheckBox;
    element.text = std::move(text);
    element.key = std::move(key);
    element.checked = checked;
    return element;
}

inline Element entry(std::string key, std::string preset, int width, int rows) {
    Element element;
    element.kind = ElementKind::Entry;
    element.key = std::move(key);
    element.preset = std::move(preset);
    element.width = width;
    element.height = rows;
    return element;
}

// "first", ..., "last" as texts, for the lists of numbers.
inline std::vector<std::string> numberTexts(int first, int last) {
    std::vector<std::string> texts;
    for (int i = first; i <= last; ++i) texts.push_back(std::to_string(i));
    return texts;
}

}  // namespace tally::ui
