#include "shell/main_window.h"

#include <optional>
#include <string>
#include <vector>

#include "rules/record_text.h"
#include "ui/elements.h"
#include "ui/tr_noop.h"

namespace tally {

namespace {

using ui::Element;
using ui::Justify;
using ui::label;

const ui::Font kButtonFont{"Helvetica", 8};
const ui::Font kVersionFont{"Helvetica", 7};

// Every main-window button uses Helvetica 8; `colors` empty means the theme's own.
Element button(std::string text, std::string key, int width, std::optional<ui::ColorPair> colors) {
    Element element = ui::button(std::move(text), std::move(key), width);
    element.font = kButtonFont;
    element.colors = std::move(colors);
    return element;
}

// A blank label that only pushes the next element to the right.
Element spacer(int width) {
    return ui::blank(width, Justify::Right);
}

// The editable lists of numbers, "1" to `count`, with no preset entry.
Element numberList(std::string key, int count, int width) {
    return ui::combo(std::move(key), ui::numberTexts(1, count), {}, width, 10);
}

std::string mixerText(int Mixer_type) {
    switch (Mixer_type) {
        case 0:
            return "Switcher: BlackMagic";
        case 1:
            return "Switcher: vMix";
        case 2:
            return "NetRepiter";
        case 3:
            return "AirRepiter";
        default:
            return {};
    }
}

void writeText(App& app, const std::string& key, std::string text) {
    app.ui.update(key, {std::move(text), std::nullopt});
}

void writeColors(App& app, const std::string& key, int pair) {
    app.ui.update(key, {std::nullopt, app.state.color[static_cast<std::size_t>(pair)]});
}

void writeNoNodeDisplay(App& app) {
    writeText(app, "-NodeMac-", TR_NOOP("Main window", "  в сети:"));
    writeText(app, "-FW_NAMBER-", app.state.NetData.broadcast.value_or(std::string()));
    writeText(app, "-Mixer_type-", TR_NOOP("Main window", "Устройства не найдены"));
    writeText(app, "-NodeIP-", " ");
    writeText(app, "-ATEMIP-", " ");
    app.ui.update("-ChanGadjet-",
                  {TR_NOOP("Main window", " Сканировать сеть "), app.state.color[kNormal]});
    for (const char* key : {"-ChanMix-", "-SettingsIP-", "-test-", "-sendSettings-", "-Cam-",
                            "-SetCam-", "-inputs-", "-SetLight-", "-sendUpdate-"}) {
        writeColors(app, key, kDoesNotApply);
    }
}

void writeNodeDisplay(App& app, const NodeRecord& R) {
    for (const char* key : {"-SettingsIP-", "-sendSettings-", "-Cam-", "-SetCam-", "-inputs-",
                            "-SetLight-", "-sendUpdate-"}) {
        writeColors(app, key, kNormal);
    }
    writeText(app, "-NodeIP-", "  Tally IP: " + R.addr.value_or(std::string()));
    writeText(app, "-NodeMac-", "MAC: " + R.MACad[0] + " :" + R.MACad[1]);
    writeText(app, "-ATEMIP-", "  Switcher IP: " + R.IP_ATEM);
    writeText(app, "-ChanID-", std::to_string(R.Channel));
    writeText(app, "-DHCP-", R.DHCP == 1 ? "DHCP" : "");
    const std::string firmware = R.FW_NAMBER[0] + "," + R.FW_NAMBER[1];
    writeText(app, "-FW_NAMBER-", "FW: " + firmware + (R.Multi_Mode == 1 ? "M" : "S"));
    // A mixer mode the tool has no name for leaves the label as it was.
    if (const std::string mixer = mixerText(R.Mixer_type); !mixer.empty()) {
        writeText(app, "-Mixer_type-", mixer);
    }
    const auto& ver = app.state.ver;
    writeText(app, "-SW-", "v: " + ver[0] + "," + ver[1] + "," + ver[2]);
    const bool gateMet = firmwareAtLeast435(R.FW_NAMBER);
    if (!gateMet) writeColors(app, "-SetLight-", kDoesNotApply);
    writeColors(app, "-ChanMix-", R.Multi_Mode == 0 ? kDoesNotApply : kNormal);
    app.ui.update("-ChanGadjet-",
                  {app.state.Node.size() < 2 ? TR_NOOP("Main window", " Сканировать сеть ")
                                             : TR_NOOP("Main window", " Изменить устройство "),
                   app.state.color[kNormal]});
    int testPair = kDoesNotApply;
    if (gateMet) testPair = testModeOn(R) ? kTestModeOn : kNormal;
    writeColors(app, "-test-", testPair);
}

}  // namespace

ui::WindowSpec mainWindowLayout(const State& state) {
    const ui::ColorPair normal = state.color[kNormal];
    Element version = label({}, "-SW-");
    version.font = kVersionFont;

    ui::WindowSpec windowSpec;
    windowSpec.title = TR_NOOP("Main window", "Настройка Tally");
    windowSpec.context = "Main window";
    windowSpec.rows = {
        {label({}, "-NodeMac-"), label(" "), label({}, "-FW_NAMBER-"), label("    "),
         label({}, "-Mixer_type-")},
        {button(TR_NOOP("Main window", " Выбрать другое "), "-ChanGadjet-", 16, normal), spacer(27),
         button(TR_NOOP("Main window", " Изменить микшер "), "-ChanMix-", 16, normal)},
        {label({})},
        {label({}, "-DHCP-"), label(TR_NOOP("Main window", "IP адрес"), "-NodeIP-"),
         label("   Switcher IP: ", "-ATEMIP-")},
        {spacer(41), button(TR_NOOP("Main window", " Изменить IP "), "-SettingsIP-", 16, normal)},
        {label({})},
        {label(TR_NOOP("Main window", "Настройка системы:"))},
        {button(TR_NOOP("Main window", " тест "), "-test-", 16, normal), spacer(8),
         label(TR_NOOP("Main window", "Radio Channel:")), numberList("-ChanID-", 7, 3),
         button(TR_NOOP("Main window", " Применить "), "-sendSettings-", 16, normal)},
        {spacer(2), label({}, "-test_mode-")},
        {label(TR_NOOP("Main window", "Настройка приемников:"))},
        {label(TR_NOOP("Main window", "Приемник")), numberList("-CamI-", 20, 2),
         button(TR_NOOP("Main window", " Выбрать "), "-Cam-", 0, std::nullopt),
         label(TR_NOOP("Main window", "    изменить на")), numberList("-CamD-", 20, 4),
         button(TR_NOOP("Main window", " Применить "), "-SetCam-", 16, std::nullopt)},
        {label({})},
        {spacer(5), button(TR_NOOP("Main window", "inputs map"), "-inputs-", 16, normal), spacer(2),
         button(TR_NOOP("Main window", " Яркость "), "-SetLight-", 16, normal)},
        {label({})},
        {spacer(23), button(TR_NOOP("Main window", "Обновить"), "-sendUpdate-", 16, std::nullopt),
         spacer(2), button(TR_NOOP("Main window", "Выход"), "-Exit-", 16, std::nullopt)},
        {label({})},
        {version},
    };
    return windowSpec;
}

ui::WindowSpec mainWindowWithOverview(const State& state) {
    ui::WindowSpec windowSpec = mainWindowLayout(state);
    // As wide as the two buttons above it and the gap between them.
    Element overview = button(TR_NOOP("Main window", " Все устройства "), kOverviewButton, 34,
                              state.color[kNormal]);
    overview.shortcut = "Ctrl+O";
    constexpr std::size_t kBelowExitRow = 15;
    windowSpec.rows.insert(windowSpec.rows.begin() + kBelowExitRow, {spacer(23), overview});
    return windowSpec;
}

void WindowUPD(App& app, int n) {
    // Every caller passes num, which always names a record; anything else shows nothing new.
    if (n < 0 || static_cast<std::size_t>(n) >= app.state.Node.size()) return;
    const NodeRecord& R = app.state.Node[static_cast<std::size_t>(n)];
    if (R.Mixer_type == kNoNodeMixerType) {
        writeNoNodeDisplay(app);
    } else {
        writeNodeDisplay(app, R);
    }
}

}  // namespace tally
