#include "shell/choice_dialog.h"

#include "ui/elements.h"
#include "ui/tr_noop.h"

namespace tally {

ui::WindowSpec choiceDialog(std::string title, std::string prompt, std::string listKey,
                            std::vector<std::string> rows, int listRows, int focusRow) {
    // Each window that uses this layout names its own translation context; the button is
    // this layout's own.
    ui::Element cancel = ui::button(TR_NOOP("Choice dialog", "Cancel"), {}, 12);
    cancel.context = "Choice dialog";
    ui::Element list = ui::listBox(std::move(listKey), std::move(rows), 23, listRows);
    list.focusRow = focusRow;
    return {std::move(title),
            {{ui::label(std::move(prompt))},
             {std::move(list)},
             {ui::blank(3, ui::Justify::Right), std::move(cancel)}}};
}

std::optional<std::size_t> chosenRow(const std::vector<std::string>& rows,
                                     const std::string& listKey, const ui::Event& event) {
    if (event.closed || event.name == "Cancel") return std::nullopt;
    const std::string chosen = event.text(listKey);
    if (chosen.empty()) return std::nullopt;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i] == chosen) return i;
    }
    return std::nullopt;
}

}  // namespace tally
