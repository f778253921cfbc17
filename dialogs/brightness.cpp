#include "dialogs/brightness.h"

#include <optional>
#include <string>
#include <vector>

#include "dialogs/dialog_parts.h"
#include "dialogs/handlers.h"
#include "dialogs/notices.h"
#include "shell/exchange_call.h"
#include "shell/main_window.h"
#include "shell/typed_number.h"

namespace tally {

namespace {

const std::string kApply = " Применить изменения ";
const std::string kReceiverKey = "-CamI-";
const std::string kLevelKey = "-CamD-";
const std::string kAllReceivers = "All";
const std::string kAutoLevel = "auto";
constexpr int kAutoBrightness = 10;
constexpr int kLastReceiver = 20;
constexpr int kLastLevel = 10;

// `first`, then "1" to `last`.
std::vector<std::string> entriesUpTo(const std::string& first, int last) {
    std::vector<std::string> entries{first};
    for (int i = 1; i <= last; ++i) entries.push_back(std::to_string(i));
    return entries;
}

}  // namespace

ui::WindowSpec brightnessDialog() {
    using namespace dialogs;
    return {
        "Установка яркости огней талли",
        {
            {label("Приемник"),
             combo(kReceiverKey, entriesUpTo(kAllReceivers, kLastReceiver), kAllReceivers, 3, 10),
             blank(2), label("изменить яркость"),
             combo(kLevelKey, entriesUpTo(kAutoLevel, kLastLevel), kAutoLevel, 4, 11)},
            {label("")},
            settingsButtonRow(kApply),
        }};
}

void LightsSet(App& app) {
    const ui::Event event = app.ui.showDialog(brightnessDialog());
    if (!dialogs::applied(event, kApply)) return;

    // Typed texts are editable: only the offered values may reach the node, else nothing is sent.
    const std::string receiverText = event.text(kReceiverKey);
    const std::string levelText = event.text(kLevelKey);
    const bool allReceivers = receiverText == kAllReceivers;
    const std::optional<int> receiver =
        allReceivers ? std::optional<int>(0) : wholeNumber(receiverText, 1, kLastReceiver);
    std::optional<int> brightness;
    if (levelText == kAutoLevel) {
        brightness = kAutoBrightness;
    } else if (const std::optional<int> typed = wholeNumber(levelText, 1, kLastLevel)) {
        brightness = *typed - 1;  // the node counts levels from 0
    }
    if (!receiver || !brightness) {
        app.ui.showNotice(invalidDataNotice());
        return;
    }

    const Command command = allReceivers ? allBrightnessCommand(*brightness)
                                         : receiverBrightnessCommand(*receiver, *brightness);
    if (!sendToSelected(app, command)) return;
    if (app.state.MsgCount == 1) WindowUPD(app, app.state.num);
}

void onSetLight(App& app) {
    if (!firmwareAtLeast435(app.selected().FW_NAMBER)) {
        app.ui.showNotice(oldFirmwareNotice());
        return;
    }
    LightsSet(app);
}

}  // namespace tally
