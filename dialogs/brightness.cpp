#include "dialogs/brightness.h"

#include <string>
#include <vector>

#include "dialogs/dialog_parts.h"
#include "dialogs/handlers.h"
#include "rules/node_commands.h"
#include "shell/exchange_call.h"
#include "shell/main_window.h"
#include "shell/notices.h"
#include "ui/tr_noop.h"

namespace tally {

namespace {

const std::string kApply = TR_NOOP("Brightness", " Применить изменения ");
const std::string kReceiverKey = "-CamI-";
const std::string kLevelKey = "-CamD-";

// `first`, then "1" to `last`.
std::vector<std::string> entriesUpTo(std::string_view first, int last) {
    std::vector<std::string> entries{std::string(first)};
    for (int i = 1; i <= last; ++i) entries.push_back(std::to_string(i));
    return entries;
}

}  // namespace

ui::WindowSpec brightnessDialog() {
    using namespace dialogs;
    return {TR_NOOP("Brightness", "Установка яркости огней талли"),
            {
                {label(TR_NOOP("Brightness", "Приемник")),
                 combo(kReceiverKey, entriesUpTo(kAllReceivers, kLastReceiver),
                       std::string(kAllReceivers), 3, 10),
                 blank(2), label(TR_NOOP("Brightness", "изменить яркость")),
                 combo(kLevelKey, entriesUpTo(kAutoLevel, kLastBrightnessLevel),
                       std::string(kAutoLevel), 4, 11)},
                {label("")},
                settingsButtonRow(kApply),
            },
            "Brightness"};
}

void LightsSet(App& app) {
    const ui::Event event = app.ui.showDialog(brightnessDialog());
    if (!dialogs::applied(event, kApply)) return;
    const Checked checked =
        brightnessCheck(app.selected(), event.text(kReceiverKey), event.text(kLevelKey));
    if (refuse(app, checked.refusal)) return;
    if (!sendToSelected(app, *checked.command)) return;
    if (app.state.MsgCount == 1) WindowUPD(app, app.state.num);
}

void onSetLight(App& app) {
    if (refuse(app, firmware435Gate(app.selected()))) return;
    LightsSet(app);
}

}  // namespace tally
