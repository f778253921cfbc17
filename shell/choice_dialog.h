#pragma once
// The one-shot choice that start-up and the device search both show: a prompt, a list that
// reports a selection at once, and "Cancel".

#include <optional>
#include <string>
#include <vector>

#include "ui/window_port.h"

namespace tally {

// `focusRow`: the row the keyboard focus starts on (-1: the first); it is not chosen.
ui::WindowSpec choiceDialog(std::string title, std::string prompt, std::string listKey,
                            std::vector<std::string> rows, int listRows, int focusRow = -1);

// The position of the first row equal to the chosen one; nothing when the close button, "Cancel"
// or any other event chose no row.
std::optional<std::size_t> chosenRow(const std::vector<std::string>& rows,
                                     const std::string& listKey, const ui::Event& event);

}  // namespace tally
