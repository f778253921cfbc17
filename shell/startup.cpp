#include "shell/startup.h"

#include <string>
#include <vector>

#include "shell/device_search.h"
#include "shell/event_loop.h"
#include "shell/exchange_call.h"
#include "shell/main_window.h"

namespace tally {

namespace {

constexpr const char* kAddressList = "-LB-";

// Every poll to all nodes goes to the broadcast address, so an entry without one (a point-to-point
// link) cannot face the nodes and is not offered.
std::vector<AddressEntry> usableEntries(Network& net) {
    std::vector<AddressEntry> entries;
    for (AddressEntry& entry : net.addressEntries()) {
        if (entry.broadcast) entries.push_back(std::move(entry));
    }
    return entries;
}

ui::WindowSpec interfaceDialog(const std::vector<std::string>& offered) {
    ui::Element title;
    title.text = "Выберете сетевой интерфейс";

    ui::Element list;
    list.kind = ui::ElementKind::ListBox;
    list.key = kAddressList;
    list.width = 23;
    list.height = 3;
    list.entries = offered;

    ui::Element gap;
    gap.width = 3;
    gap.height = 1;
    gap.justify = ui::Justify::Right;

    ui::Element cancel;
    cancel.kind = ui::ElementKind::Button;
    cancel.text = "Cancel";
    cancel.width = 12;
    cancel.height = 1;

    return {"Net interface", {{title}, {list}, {gap, cancel}}};
}

ui::Notice noInterfaceNotice() {
    return {"Other Window", {"Сетевые интерфейсы не обнаружены"}, false, 4, "Cancel", 8};
}

// The position of the first offered text equal to the chosen row, or -1 when no row was chosen.
int chosenPosition(const std::vector<std::string>& offered, const ui::Event& event) {
    if (event.closed || event.name == "Cancel") return -1;
    const std::string chosen = event.text(kAddressList);
    if (chosen.empty()) return -1;
    for (std::size_t i = 0; i < offered.size(); ++i) {
        if (offered[i] == chosen) return static_cast<int>(i);
    }
    return -1;
}

// The choice of interface, the first poll and the device search. Leaves the end flag set when
// the tool cannot go on.
void chooseInterfaceAndSearch(App& app) {
    State& state = app.state;
    state.interface = usableEntries(app.net);
    if (state.interface.empty()) {
        app.ui.showNotice(noInterfaceNotice());
        state.ButtonCancel = 1;
        return;
    }
    std::vector<std::string> offered;
    for (const AddressEntry& entry : state.interface) offered.push_back(entry.addr);

    const int position = chosenPosition(offered, app.ui.showDialog(interfaceDialog(offered)));
    if (position < 0) {
        state.ButtonCancel = 1;
        return;
    }
    state.NetData = state.interface[static_cast<std::size_t>(position)];
    state.num = 0;
    // The first poll's replies fill the node table; its reply flag is left to the search.
    exchange(app, *state.NetData.broadcast, pollCommand());
    ChangeNode(app);
}

}  // namespace

void runTool(App& app) {
    chooseInterfaceAndSearch(app);
    // The main window is built in every case, and closed at once when the tool already ends.
    app.ui.buildMainWindow(mainWindowLayout(app.state));
    if (app.state.ButtonCancel == 0) {
        WindowUPD(app, app.state.num);
        runEventLoop(app);
    }
    app.ui.closeMainWindow();
}

}  // namespace tally
