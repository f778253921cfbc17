#include "dialogs/network_settings.h"

#include <algorithm>
#include <utility>

#include "dialogs/dialog_parts.h"
#include "dialogs/handlers.h"
#include "dialogs/notices.h"
#include "shell/exchange_call.h"
#include "shell/main_window.h"

namespace tally {

namespace {

const std::string kApply = " Применить изменения ";
const std::string kDhcpKey = "-DHCP-";
const std::string kNewIpKey = "-NewIP-";
const std::string kNewAtemIpKey = "-NewATEMIP-";

// Any value above this is out of range; a long digit run stops growing here instead of wrapping.
constexpr int kOutOfRange = 256;

// A UTF-8 continuation byte belongs to the character before it, which was already counted.
bool continuesCharacter(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

bool isAscii(char c) {
    return (static_cast<unsigned char>(c) & 0x80) == 0;
}

}  // namespace

AddressParse parseAddressEntry(std::string_view text, int& error) {
    AddressParse parse;
    std::array<bool, 4> started{};
    std::size_t position = 0;
    bool digitAfterFourth = false;
    char previous = '\0';
    for (char c : text) {
        const char before = std::exchange(previous, c);
        if (c == '.' || c == ',') {
            if (position < 4) ++position;
        } else if (c >= '0' && c <= '9') {
            if (position >= 4) {
                digitAfterFourth = true;
                continue;
            }
            int& value = parse.numbers[position];
            value = started[position] ? std::min(value * 10 + (c - '0'), kOutOfRange) : c - '0';
            started[position] = true;
        } else if (!continuesCharacter(c) || isAscii(before)) {
            // A stray continuation byte (no character before it) is a fault of its own.
            ++error;
        }
    }
    parse.fourNumbers =
        !digitAfterFourth && std::all_of(started.begin(), started.end(), [](bool s) { return s; });
    if (!parse.fourNumbers) ++error;
    bool outOfRange = false;
    for (std::size_t i = 0; i < 4; ++i) {
        if (started[i] && parse.numbers[i] > 255) outOfRange = true;
    }
    if (outOfRange) ++error;
    return parse;
}

ui::WindowSpec networkSettingsDialog(const NodeRecord& record) {
    using namespace dialogs;
    return {
        "Сетевые настройки Node",
        {
            {label("Введеите настройки"), label(" "), checkBox("DHCP", kDhcpKey, record.DHCP == 1)},
            {label("Tally IP:"), entry(kNewIpKey, record.addrEPP, 15, 1),
             label(std::string(11, ' ')), label("Switcher IP:"),
             entry(kNewAtemIpKey, record.IP_ATEM, 15, 1)},
            {label("")},
            settingsButtonRow(kApply),
        }};
}

ui::Notice tallySettingsNotice() {
    return {"Tally settings",
            {" Включено получение IP адреса ", "       от DHCP сервера "},
            true,
            5,
            "Ok",
            12};
}

ui::Notice networkRestartNotice() {
    return {"Tally not found",
            {" Сетевые настройки изменились ", "    перезапустите программу "},
            true,
            5,
            "Ok",
            12};
}

NetworkSettingsChoice NewNetNode(App& app) {
    const ui::Event event = app.ui.showDialog(networkSettingsDialog(app.selected()));
    if (!dialogs::applied(event, kApply)) return {};

    int error = 0;
    const AddressParse NewIP = parseAddressEntry(event.text(kNewIpKey), error);
    const AddressParse NewATEMIP = parseAddressEntry(event.text(kNewAtemIpKey), error);
    if (error != 0 || !NewIP.fourNumbers || !NewATEMIP.fourNumbers) {
        app.ui.showNotice(invalidDataNotice());
        return {};
    }

    const int NewDHCP = event.ticked(kDhcpKey) ? 1 : 0;
    NetworkSettingsChoice choice;
    choice.send = 1;
    choice.payload = {NewIP.numbers[0],
                      NewIP.numbers[1],
                      NewIP.numbers[2],
                      NewIP.numbers[3],
                      NewDHCP,
                      41,
                      NewATEMIP.numbers[0],
                      NewATEMIP.numbers[1],
                      NewATEMIP.numbers[2],
                      NewATEMIP.numbers[3],
                      40,
                      41};
    return choice;
}

void onSettingsIp(App& app) {
    // The placeholder has no address to send to, so the dialog would only collect in vain.
    if (isPlaceholder(app.state.Node, static_cast<std::size_t>(app.state.num))) {
        app.ui.showNotice(noNodeNotice());
        return;
    }
    const NetworkSettingsChoice choice = NewNetNode(app);
    if (choice.send != 1) return;
    const std::array<int, 12>& payload = choice.payload;
    if (!sendToSelected(app, networkSettingsCommand(payload))) return;

    // The node's reply has replaced the record by now: compare against what it reports.
    const NodeRecord& record = app.selected();
    int reset = payload[4] != record.DHCP ? 1 : 0;
    const std::string newAddress =
        addressText({static_cast<std::uint8_t>(payload[0]), static_cast<std::uint8_t>(payload[1]),
                     static_cast<std::uint8_t>(payload[2]), static_cast<std::uint8_t>(payload[3])});
    if (newAddress != record.addrEPP) {
        if (payload[4] == 0) {
            reset = 1;
        } else {
            app.ui.showNotice(tallySettingsNotice());
        }
    }
    if (app.state.MsgCount != 1) return;
    WindowUPD(app, app.state.num);
    if (reset == 1) {
        app.ui.showNotice(networkRestartNotice());
        app.state.ButtonCancel = 1;
    }
}

}  // namespace tally
