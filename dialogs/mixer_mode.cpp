#include "dialogs/mixer_mode.h"

#include "dialogs/dialog_parts.h"
#include "dialogs/handlers.h"
#include "shell/exchange_call.h"
#include "shell/main_window.h"
#include "shell/notices.h"
#include "ui/tr_noop.h"

namespace tally {

namespace {

const std::string kApply = TR_NOOP("Mixer mode", "Применить");
const std::string kModeKey = "-MixMode-";

}  // namespace

ui::WindowSpec mixerModeDialog(const NodeRecord& record) {
    using namespace dialogs;
    // The modes are values that build the command: never translated.
    return {TR_NOOP("Mixer mode", "Выбор микшера"),
            {
                {label(TR_NOOP("Mixer mode", "Выберите Режим работы:"))},
                {blank(20), combo(kModeKey, std::vector<std::string>(mode.begin(), mode.end()),
                                  modeName(record.Mixer_type), 13, 4)},
                {label("")},
                settingsButtonRow(kApply, 12),
            },
            "Mixer mode"};
}

ui::Notice mixerRestartNotice() {
    //: Title of the notice that asks for a restart after the mixer mode changed
    return {TR_NOOP("Mixer mode restart notice", "Tally not found"),
            {TR_NOOP("Mixer mode restart notice", " Сетевые настройки изменились "),
             TR_NOOP("Mixer mode restart notice", "   перезапустите программу ")},
            true,
            5,
            TR_NOOP("Mixer mode restart notice", "Ok"),
            12,
            "Mixer mode restart notice"};
}

void NewMixNode(App& app) {
    const ui::Event event = app.ui.showDialog(mixerModeDialog(app.selected()));
    if (!dialogs::applied(event, kApply)) return;

    const Checked checked = mixerModeCheck(app.selected(), event.text(kModeKey));
    if (refuse(app, checked.refusal)) return;
    if (!sendToSelected(app, *checked.command)) return;
    if (app.state.MsgCount != 1) return;
    WindowUPD(app, app.state.num);
    app.ui.showNotice(mixerRestartNotice());
    app.state.ButtonCancel = 1;
}

void onChanMix(App& app) {
    if (refuse(app, mixerModeGate(app.selected()))) return;
    NewMixNode(app);
}

}  // namespace tally
