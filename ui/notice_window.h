#pragma once
// A notice as a window description: one label per line, perhaps a blank line, then a blank
// right-justified label and the button.

#include "ui/window_port.h"

namespace tally::ui {

WindowSpec noticeWindow(const Notice& notice);

}  // namespace tally::ui
