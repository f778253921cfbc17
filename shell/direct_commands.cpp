#include "shell/direct_commands.h"

#include <array>
#include <optional>
#include <string>

#include "dialogs/notices.h"
#include "shell/exchange_call.h"
#include "shell/main_window.h"
#include "shell/typed_number.h"

namespace tally {

namespace {

constexpr int kFirstReceiver = 1;
constexpr int kLastReceiver = 20;
constexpr int kFirstChannel = 1;
constexpr int kLastChannel = 7;
// A node that serves nine receivers knows no receiver above 9.
constexpr int kNineReceivers = 9;

bool nineReceiversOnly(App& app) {
    return app.selected().Tally_Ren[0] == kNineReceivers;
}

bool selectedIsPlaceholder(const App& app) {
    return isPlaceholder(app.state.Node, static_cast<std::size_t>(app.state.num));
}

// Sends to the selected node and refreshes the window when it answers with a status reply.
void sendAndRefresh(App& app, const Command& command) {
    if (sendToSelected(app, command) && app.state.MsgCount == 1) WindowUPD(app, app.state.num);
}

}  // namespace

ui::Notice connectionLostNotice() {
    return {"Tally not found",
            {" Связь потеряна, проверьте соединение ", "  и отключите фаервол "},
            true,
            6,
            "Ok",
            12};
}

ui::Notice receiverNumberNotice() {
    return {"Nmber Cam Error",
            {" Передатчик работает в режиме 9 Cams. ", "            неверный номер камеры", " "},
            false,
            11,
            "   Ok   ",
            0};
}

void onSendUpdate(App& app) {
    app.state.MsgCount = 0;
    if (selectedIsPlaceholder(app)) return;
    // A copy: the exchange may append to the node table, which would move the record's text.
    const std::string host = *app.selected().addr;
    exchange(app, host, pollCommand());
    if (app.state.MsgCount == 1) {
        WindowUPD(app, app.state.num);
    } else {
        app.ui.showNotice(connectionLostNotice());
    }
}

void onCam(App& app, const ui::Event& event) {
    const std::string receiverText = event.text("-CamI-");
    if (receiverText.empty()) return;
    if (selectedIsPlaceholder(app)) {
        app.ui.showNotice(noNodeNotice());
        return;
    }
    const std::optional<int> receiver = wholeNumber(receiverText, kFirstReceiver, kLastReceiver);
    if (!receiver) {
        app.ui.showNotice(invalidDataNotice());
        return;
    }
    if (nineReceiversOnly(app) && *receiver > kNineReceivers) {
        app.ui.showNotice(receiverNumberNotice());
        return;
    }
    sendAndRefresh(app, selectReceiverCommand(*receiver));
}

void onSetCam(App& app, const ui::Event& event) {
    const std::string presentText = event.text("-CamI-");
    const std::string newText = event.text("-CamD-");
    if (presentText.empty() || newText.empty()) return;
    if (selectedIsPlaceholder(app)) {
        app.ui.showNotice(noNodeNotice());
        return;
    }
    const std::optional<int> present = wholeNumber(presentText, kFirstReceiver, kLastReceiver);
    const std::optional<int> renumbered = wholeNumber(newText, kFirstReceiver, kLastReceiver);
    if (!present || !renumbered) {
        app.ui.showNotice(invalidDataNotice());
        return;
    }
    // Only the new number must exist on a nine-receiver node; the present one goes out as typed.
    if (nineReceiversOnly(app) && *renumbered > kNineReceivers) {
        app.ui.showNotice(receiverNumberNotice());
        return;
    }
    sendAndRefresh(app, renumberReceiverCommand(*present, *renumbered));
}

void onTest(App& app) {
    // The placeholder's firmware "0", "0" fails the gate too, so no node known ends here.
    if (!firmwareAtLeast435(app.selected().FW_NAMBER)) {
        app.ui.showNotice(oldFirmwareNotice());
        return;
    }
    sendAndRefresh(app, testCommand());
}

void onSendSettings(App& app, const ui::Event& event) {
    if (isPlaceholder(app.state.Node, 0)) {
        app.ui.showNotice(noNodeNotice());
        return;
    }
    const std::optional<int> channel =
        wholeNumber(event.text("-ChanID-"), kFirstChannel, kLastChannel);
    const std::optional<int> code = channel ? channelCode(*channel) : std::nullopt;
    if (!code) {
        app.ui.showNotice(invalidDataNotice());
        return;
    }
    // The receiver count and the twenty inputs go back as the node last reported them.
    const NodeRecord& record = app.selected();
    std::array<int, 22> Tally_Ren{};
    for (std::size_t i = 0; i < record.Tally_Ren.size(); ++i) Tally_Ren[i] = record.Tally_Ren[i];
    Tally_Ren[21] = *code;
    sendAndRefresh(app, receiverSettingsCommand(Tally_Ren));
}

void onExit(App& app) {
    app.state.ButtonCancel = 1;
}

}  // namespace tally
