#include "dialogs/mixer_mode.h"

#include <algorithm>

#include "dialogs/dialog_parts.h"
#include "dialogs/handlers.h"
#include "dialogs/notices.h"
#include "shell/exchange_call.h"
#include "shell/main_window.h"

namespace tally {

namespace {

const std::string kApply = "Применить";
const std::string kModeKey = "-MixMode-";

// The name of a Mixer_type, or "" for a number that names no mode.
std::string modeName(int mixerType) {
    if (mixerType < 0 || mixerType >= static_cast<int>(mode.size())) return {};
    return std::string(mode[static_cast<std::size_t>(mixerType)]);
}

}  // namespace

ui::WindowSpec mixerModeDialog(const NodeRecord& record) {
    using namespace dialogs;
    return {"Выбор микшера",
            {
                {label("Выберите Режим работы:")},
                {blank(20), combo(kModeKey, std::vector<std::string>(mode.begin(), mode.end()),
                                  modeName(record.Mixer_type), 13, 4)},
                {label("")},
                settingsButtonRow(kApply, 12),
            }};
}

ui::Notice mixerGateNotice() {
    return {
        "Tally not found", {" Ваше устройство не поддерживает эту функцию "}, true, 11, "Ok", 12};
}

ui::Notice mixerFirmwareNotice() {
    return {"Ошибка", {" Ваше устройство не поддерживает эту функцию "}, true, 11, "Ok", 12};
}

ui::Notice mixerRestartNotice() {
    return {"Tally not found",
            {" Сетевые настройки изменились ", "   перезапустите программу "},
            true,
            5,
            "Ok",
            12};
}

void NewMixNode(App& app) {
    const ui::Event event = app.ui.showDialog(mixerModeDialog(app.selected()));
    if (!dialogs::applied(event, kApply)) return;

    const std::string chosen = event.text(kModeKey);
    const auto match = std::find(mode.begin(), mode.end(), chosen);
    if (match == mode.end()) {
        app.ui.showNotice(invalidDataNotice());
        return;
    }
    const int NewMixMode = static_cast<int>(match - mode.begin());

    // The repeater modes need firmware 43.4; this is told even when the mode would not change.
    if ((NewMixMode == 2 || NewMixMode == 3) && !firmwareAtLeast434(app.selected().FW_NAMBER)) {
        app.ui.showNotice(mixerFirmwareNotice());
        return;
    }
    if (NewMixMode == app.selected().Mixer_type) return;

    if (!sendToSelected(app, mixerModeCommand(NewMixMode))) return;
    if (app.state.MsgCount != 1) return;
    WindowUPD(app, app.state.num);
    app.ui.showNotice(mixerRestartNotice());
    app.state.ButtonCancel = 1;
}

void onChanMix(App& app) {
    if (app.selected().Multi_Mode != 1) {
        app.ui.showNotice(mixerGateNotice());
        return;
    }
    NewMixNode(app);
}

}  // namespace tally
