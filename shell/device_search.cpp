#include "shell/device_search.h"

#include <string>
#include <vector>

#include "shell/choice_dialog.h"
#include "shell/exchange_call.h"
#include "shell/main_window.h"
#include "shell/node_line.h"
#include "ui/tr_noop.h"

namespace tally {

namespace {

constexpr const char* kNodeList = "-NewNode-";

void pollAll(App& app) {
    exchange(app, app.state.NetData.broadcast.value_or(std::string()), pollCommand());
}

std::vector<std::string> nodeLines(const NodeTable& Node) {
    std::vector<std::string> lines;
    for (const NodeRecord& record : Node) lines.push_back(nodeLine(record));
    return lines;
}

}  // namespace

ui::WindowSpec nodeChoiceDialog(const NodeTable& Node) {
    // The rows are the records' values, shown as they are in every language.
    //: Title of the window that lists the nodes found, to choose one
    ui::WindowSpec windowSpec =
        choiceDialog(TR_NOOP("Node choice", "Tally "),
                     TR_NOOP("Node choice", "Выберете устройство"), kNodeList, nodeLines(Node), 10);
    windowSpec.context = "Node choice";
    return windowSpec;
}

ui::Notice noDevicesNotice() {
    return {
        TR_NOOP("No nodes found notice", "Поиск устройств"),
        {TR_NOOP("No nodes found notice", "            Устройства Tally в этой сети не обнаружены"),
         TR_NOOP("No nodes found notice",
                 "Отключите фаервол, проверьте соединение сетевых кабелей."),
         " "},
        false,
        17,
        TR_NOOP("No nodes found notice", "отмена"),
        8,
        "No nodes found notice"};
}

void ChangeNode(App& app) {
    State& state = app.state;
    state.MsgCount = 0;
    pollAll(app);
    if (state.MsgCount != 1) {
        app.ui.showNotice(noDevicesNotice());
        return;
    }
    if (state.Node.size() < 2) {
        state.num = 0;
        return;
    }
    // Lines are unique per record, so the first equal line is the first equal record.
    const std::optional<std::size_t> position = chosenRow(
        nodeLines(state.Node), kNodeList, app.ui.showDialog(nodeChoiceDialog(state.Node)));
    if (!position) {
        state.ButtonCancel = 1;
        return;
    }
    state.num = static_cast<int>(*position);
}

void onChanGadjet(App& app) {
    State& state = app.state;
    resetTable(state.Node);  // keeps the storage: the next burst writes into warm pages
    state.num = 0;
    state.MsgCount = 0;
    pollAll(app);
    if (state.MsgCount == 1) ChangeNode(app);
    WindowUPD(app, state.num);
}

}  // namespace tally
