#include "dialogs/inputs_map.h"

#include <array>
#include <optional>
#include <string>

#include "dialogs/dialog_parts.h"
#include "dialogs/handlers.h"
#include "dialogs/notices.h"
#include "shell/exchange_call.h"
#include "shell/main_window.h"
#include "shell/typed_number.h"

namespace tally {

namespace {

const std::string kApply = " Применить изменения ";
constexpr int kReceivers = 20;
constexpr int kPerBlock = 5;
// Receivers above this one exist only on nodes that work with twenty receivers.
constexpr int kAlwaysPresent = 9;
constexpr int kFullCount = 20;
constexpr std::size_t kChannelEntry = 21;

std::string camKey(int n) {
    return "-Cam" + std::to_string(n) + "-";
}
std::string uniKey(int n) {
    return "-Uni" + std::to_string(n) + "-";
}

}  // namespace

ui::WindowSpec inputsMapDialog(const NodeRecord& record, const std::vector<std::string>& Data) {
    using namespace dialogs;
    ui::WindowSpec windowSpec{"Переназначение входов", {}};
    for (int first = 1; first <= kReceivers; first += kPerBlock) {
        ui::Row boxes{label("Tally Recivers ")};
        ui::Row inputs{label("ATEM Inputs    ")};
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

ui::Notice inputsGateNotice() {
    return {"Tally not found",
            {" Эта функция только для микшера BlackMagic ",
             " в vMix перетащите иконку входа на нужный порядковый номер "},
            true,
            16,
            "Ok",
            12};
}

void InputSet(App& app) {
    const ui::Event event = app.ui.showDialog(inputsMapDialog(app.selected(), app.state.Data));
    if (!dialogs::applied(event, kApply)) return;

    const NodeRecord& record = app.selected();
    std::array<int, 22> Tally_Ren{};
    Tally_Ren[0] = record.Tally_Ren[0];
    for (int n = 1; n <= kReceivers; ++n) {
        const bool taken =
            event.ticked(camKey(n)) && (n <= kAlwaysPresent || record.Tally_Ren[0] == kFullCount);
        // A list that is not taken is not read, so whatever it holds cannot fault.
        if (!taken) continue;
        const std::optional<int> input = wholeNumber(event.text(uniKey(n)), 0, 255);
        if (!input) {
            app.ui.showNotice(invalidDataNotice());
            return;
        }
        Tally_Ren[static_cast<std::size_t>(n)] = *input;
    }
    Tally_Ren[kChannelEntry] = channelCode(record.Channel).value_or(record.Channel);

    if (!sendToSelected(app, receiverSettingsCommand(Tally_Ren))) return;
    if (app.state.MsgCount == 1) WindowUPD(app, app.state.num);
}

void onInputs(App& app) {
    if (app.selected().Mixer_type != 0) {
        app.ui.showNotice(inputsGateNotice());
        return;
    }
    InputSet(app);
}

}  // namespace tally
