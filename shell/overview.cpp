#include "shell/overview.h"

#include <cstdio>
#include <string>
#include <vector>

#include "rules/node_commands.h"
#include "rules/preshow_check.h"
#include "rules/record_text.h"
#include "shell/exchange_call.h"
#include "shell/finding_text.h"
#include "shell/main_window.h"
#include "ui/tr_noop.h"

namespace tally {

namespace {

constexpr const char* kContext = "Overview";

ui::OverviewTexts overviewTexts() {
    return {
        TR_NOOP("Overview", "Все устройства"),
        {TR_NOOP("Overview", "Адрес"), TR_NOOP("Overview", "MAC"), TR_NOOP("Overview", "Прошивка"),
         TR_NOOP("Overview", "Режим"), TR_NOOP("Overview", "Канал"),
         TR_NOOP("Overview", "Приёмники"), TR_NOOP("Overview", "DHCP"),
         TR_NOOP("Overview", "Адрес микшера"), TR_NOOP("Overview", "Адрес в настройках"),
         TR_NOOP("Overview", "Тест"), TR_NOOP("Overview", "Последний ответ")},
        TR_NOOP("Overview", "Обновить"),
        //: A tick box followed by a number of seconds: poll every N seconds
        TR_NOOP("Overview", "Опрашивать каждые"),
        TR_NOOP("Overview", "с"),
        TR_NOOP("Overview", "Проверка перед эфиром:"),
        TR_NOOP("Overview", "Сохранить конфигурацию..."),
        TR_NOOP("Overview", "Применить конфигурацию..."),
    };
}

ui::TextTemplate value(std::string text) {
    return {"%1", {std::move(text)}};
}

std::string padded(int number, int width) {
    std::string text = std::to_string(number < 0 ? 0 : number);
    if (static_cast<int>(text.size()) < width) {
        text.insert(0, static_cast<std::size_t>(width) - text.size(), '0');
    }
    return text;
}

// Addresses sort by their numbers, not as texts: 127.0.0.10 after 127.0.0.9.
std::string addressKey(const std::string& address) {
    unsigned parts[4] = {0, 0, 0, 0};
    if (std::sscanf(address.c_str(), "%u.%u.%u.%u", &parts[0], &parts[1], &parts[2], &parts[3]) !=
        4) {
        return address;
    }
    std::string key;
    for (unsigned part : parts) key += padded(static_cast<int>(part), 3);
    return key;
}

int macByte(const std::string& text) {
    try {
        return std::stoi(text, nullptr, 16);
    } catch (...) {
        return 0;
    }
}

int decimal(const std::string& text) {
    try {
        return std::stoi(text);
    } catch (...) {
        return 0;
    }
}

ui::OverviewRow overviewRow(const OverviewNode& node) {
    const NodeRecord& R = node.record;
    const std::string address = R.addr.value_or(std::string());
    ui::OverviewRow row;
    row.id = rowId(R.MACad);
    row.answering = node.answering;
    row.cells = {
        value(address),
        value(rowId(R.MACad)),
        value(firmwareText(R)),
        value(modeText(R)),
        value(std::to_string(R.Channel)),
        value(std::to_string(R.Tally_Ren[0])),
        {R.DHCP == 1 ? TR_NOOP("Overview", "да") : TR_NOOP("Overview", "нет"), {}},
        value(R.IP_ATEM),
        value(R.addrEPP),
        {testModeOn(R) ? TR_NOOP("Overview", "вкл") : TR_NOOP("Overview", "выкл"), {}},
        node.answering
            ? value(node.lastAnswered)
            : ui::TextTemplate{TR_NOOP("Overview", "нет ответа с %1"), {node.lastAnswered}},
    };
    row.sortKeys = {
        addressKey(address),
        padded(macByte(R.MACad[0]), 3) + padded(macByte(R.MACad[1]), 3),
        padded(decimal(R.FW_NAMBER[0]), 5) + padded(decimal(R.FW_NAMBER[1]), 5),
        modeText(R),
        padded(R.Channel, 2),
        padded(R.Tally_Ren[0], 3),
        std::to_string(R.DHCP),
        addressKey(R.IP_ATEM),
        addressKey(R.addrEPP),
        testModeOn(R) ? "1" : "0",
        node.lastAnswered,
    };
    return row;
}

std::vector<CheckedNode> checkedNodes(const NodeOverview& overview) {
    std::vector<CheckedNode> nodes;
    for (const OverviewNode& node : overview.nodes())
        nodes.push_back({node.record, node.answering});
    return nodes;
}

// One broadcast poll into a table of the overview's own: the main window's table and selection
// stay as they are.
void pollForOverview(App& app) {
    NodeTable polled = placeholderTable();
    int MsgCount = 0;
    const ExchangeReport report = exchangeInto(
        app, app.state.NetData.broadcast.value_or(std::string()), pollCommand(), polled, MsgCount);
    OverviewState& overview = app.state.overview;
    overview.lastPoll = app.state.timeOfDay();
    overview.nodes.takePoll(polled, overview.lastPoll);
    overview.sameMac = report.sameMac;
}

void pollAndShow(App& app) {
    pollForOverview(app);
    app.ui.showOverview(overviewContent(app.state));
}

}  // namespace

ui::OverviewContent overviewContent(const State& state) {
    const OverviewState& overview = state.overview;
    ui::OverviewContent content;
    content.context = kContext;
    content.texts = overviewTexts();
    for (const OverviewNode& node : overview.nodes.nodes()) {
        content.rows.push_back(overviewRow(node));
    }
    const InterfaceScope scope{state.NetData.addr, state.NetData.netmask};
    for (const Finding& finding :
         preShowCheck(checkedNodes(overview.nodes), scope, overview.sameMac)) {
        content.findings.push_back({finding.severity == Severity::Problem, findingText(finding)});
    }
    content.status = {TR_NOOP("Overview", "Опрос в %1: ответили %2 из %3"),
                      {overview.lastPoll, std::to_string(overview.nodes.answering()),
                       std::to_string(overview.nodes.nodes().size())}};
    return content;
}

void onOverviewRefresh(App& app) {
    pollAndShow(app);
}

void onOverviewTick(App& app) {
    // A tick queued just before the operator closed the window polls nobody.
    if (app.ui.overviewOpen()) pollAndShow(app);
}

void onOverviewChoose(App& app, const ui::Event& event) {
    const OverviewNode* chosen = app.state.overview.nodes.find(event.text(ui::kOverviewRowKey));
    if (!chosen) return;
    State& state = app.state;
    // The record it last answered with joins the main window's table (replacing its own record,
    // or the placeholder when no node was known), and becomes the selected node.
    mergeRecord(state.Node, chosen->record);
    for (std::size_t i = 0; i < state.Node.size(); ++i) {
        if (state.Node[i].MACad == chosen->record.MACad) {
            state.num = static_cast<int>(i);
            break;
        }
    }
    WindowUPD(app, state.num);
}

}  // namespace tally
