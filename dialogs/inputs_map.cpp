#include "dialogs/inputs_map.h"

#include <string>

#include "dialogs/dialog_parts.h"
#include "dialogs/handlers.h"
#include "rules/node_commands.h"
#include "shell/exchange_call.h"
#include "shell/main_window.h"
#include "shell/notices.h"
#include "ui/tr_noop.h"

namespace tally {

namespace {

const std::string kApply = TR_NOOP("Inputs map", " Применить изменения ");
constexpr int kPerBlock = 5;

std::string camKey(int n) {
    return "-Cam" + std::to_string(n) + "-";
}
std::string uniKey(int n) {
    return "-Uni" + std::to_string(n) + "-";
}

}  // namespace

ui::WindowSpec inputsMapDialog(const NodeRecord& record, const std::vector<std::string>& Data) {
    using namespace dialogs;
    ui::WindowSpec windowSpec{TR_NOOP("Inputs map", "Переназначение входов"), {}, "Inputs map"};
    for (int first = kFirstReceiver; first <= kLastReceiver; first += kPerBlock) {
        ui::Row boxes{label(TR_NOOP("Inputs map", "Tally Recivers "))};
        ui::Row inputs{label(TR_NOOP("Inputs map", "ATEM Inputs    "))};
        for (int n = first; n < first + kPerBlock; ++n) {
            const int input = record.Tally_Ren[static_cast<std::size_t>(n)];
            boxes.push_back(checkBox("Cam" + std::to_string(n), camKey(n), input != 0));
            inputs.push_back(combo(uniKey(n), Data, std::to_string(input), 6, 10));
        }
        windowSpec.rows.push_back(std::move(boxes));
        windowSpec.rows.push_back(std::move(inputs));
        windowSpec.rows.push_back({label("")});
    }
    windowSpec.rows.push_back(settingsButtonRow(kApply));
    return windowSpec;
}

void InputSet(App& app) {
    const ui::Event event = app.ui.showDialog(inputsMapDialog(app.selected(), app.state.Data));
    if (!dialogs::applied(event, kApply)) return;

    InputChoices choices;
    for (int n = kFirstReceiver; n <= kLastReceiver; ++n) {
        choices[static_cast<std::size_t>(n - 1)] = {event.ticked(camKey(n)), event.text(uniKey(n))};
    }
    const Checked checked = inputsMapCheck(app.selected(), choices);
    if (refuse(app, checked.refusal)) return;
    if (!sendToSelected(app, *checked.command)) return;
    if (app.state.MsgCount == 1) WindowUPD(app, app.state.num);
}

void onInputs(App& app) {
    if (refuse(app, inputsMapGate(app.selected()))) return;
    InputSet(app);
}

}  // namespace tally
