#include "shell/device_search.h"

#include <string>
#include <vector>

#include "shell/exchange_call.h"
#include "shell/main_window.h"
#include "shell/node_line.h"

namespace tally {

namespace {

constexpr const char* kNodeList = "-NewNode-";

void pollAll(App& app) {
    exchange(app, app.state.NetData.broadcast.value_or(std::string()), pollCommand());
}

// The position of the chosen row's record, or -1 when the event chose no row.
int chosenPosition(const NodeTable& Node, const ui::Event& event) {
    if (event.closed || event.name == "Cancel") return -1;
    const std::string chosen = event.text(kNodeList);
    if (chosen.empty()) return -1;
    // Lines are unique per record, so the first equal line is the first equal record.
    for (std::size_t i = 0; i < Node.size(); ++i) {
        if (nodeLine(Node[i]) == chosen) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

ui::WindowSpec nodeChoiceDialog(const NodeTable& Node) {
    ui::Element title;
    title.text = "Выберете устройство";

    ui::Element list;
    list.kind = ui::ElementKind::ListBox;
    list.key = kNodeList;
    list.width = 23;
    list.height = 10;
    for (const NodeRecord& record : Node) list.entries.push_back(nodeLine(record));

    ui::Element gap;
    gap.width = 3;
    gap.height = 1;
    gap.justify = ui::Justify::Right;

    ui::Element cancel;
    cancel.kind = ui::ElementKind::Button;
    cancel.text = "Cancel";
    cancel.width = 12;
    cancel.height = 1;

    return {"Tally ", {{title}, {list}, {gap, cancel}}};
}

ui::Notice noDevicesNotice() {
    return {"Поиск устройств",
            {"            Устройства Tally в этой сети не обнаружены",
             "Отключите фаервол, проверьте соединение сетевых кабелей.", " "},
            false,
            17,
            "отмена",
            8};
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
    const int position =
        chosenPosition(state.Node, app.ui.showDialog(nodeChoiceDialog(state.Node)));
    if (position < 0) {
        state.ButtonCancel = 1;
        return;
    }
    state.num = position;
}

void onChanGadjet(App& app) {
    State& state = app.state;
    state.Node = placeholderTable();
    state.num = 0;
    state.MsgCount = 0;
    pollAll(app);
    if (state.MsgCount == 1) ChangeNode(app);
    WindowUPD(app, state.num);
}

}  // namespace tally
