#include "ui/notice_window.h"

namespace tally::ui {

WindowSpec noticeWindow(const Notice& notice) {
    WindowSpec windowSpec;
    windowSpec.title = notice.title;
    for (const std::string& line : notice.lines) {
        Element label;
        label.text = line;
        windowSpec.rows.push_back({label});
    }
    if (notice.blankLineAfter) windowSpec.rows.push_back({Element{}});

    Element spacer;
    spacer.width = notice.labelWidth;
    spacer.justify = Justify::Right;
    Element button;
    button.kind = ElementKind::Button;
    button.text = notice.button;
    button.width = notice.buttonWidth;
    windowSpec.rows.push_back({spacer, button});
    return windowSpec;
}

}  // namespace tally::ui
