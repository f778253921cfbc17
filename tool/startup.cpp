#include "tool/startup.h"

#include <algorithm>
#include <string>
#include <vector>

#include "shell/choice_dialog.h"
#include "shell/device_search.h"
#include "shell/exchange_call.h"
#include "shell/main_window.h"
#include "shell/overview_plan.h"
#include "tool/event_loop.h"
#include "ui/tr_noop.h"

namespace tally {

namespace {

constexpr const char* kAddressList = "-LB-";

// Every poll to all nodes goes to the broadcast address, so an entry without one (a point-to-point
// link, a /32) cannot face the nodes and is not offered.
std::vector<AddressEntry> usableEntries(const std::vector<AddressEntry>& all) {
    std::vector<AddressEntry> entries;
    for (const AddressEntry& entry : all) {
        if (entry.broadcast) entries.push_back(entry);
    }
    return entries;
}

// The row of the card chosen last time (its first row, as a choice of that text takes the first),
// or -1 when nothing is remembered or it is no longer offered.
int rememberedRow(const App& app, const std::vector<std::string>& offered) {
    if (!app.remembered) return -1;
    const std::optional<std::string> last = app.remembered->lastInterface();
    if (!last) return -1;
    const auto found = std::find(offered.begin(), offered.end(), *last);
    return found == offered.end() ? -1 : static_cast<int>(found - offered.begin());
}

ui::Notice noInterfaceNotice() {
    //: Title of the notice for a computer with no network interface to search on
    return {TR_NOOP("No interface notice", "Other Window"),
            {TR_NOOP("No interface notice", "Сетевые интерфейсы не обнаружены")},
            false,
            4,
            TR_NOOP("No interface notice", "Cancel"),
            8,
            "No interface notice"};
}

// The choice of interface, the first poll and the device search. Leaves the end flag set when
// the tool cannot go on.
void chooseInterfaceAndSearch(App& app) {
    State& state = app.state;
    const std::vector<AddressEntry> all = app.net.addressEntries();
    for (const AddressEntry& entry : all) state.ownAddresses.push_back(entry.addr);
    state.interface = usableEntries(all);
    if (state.interface.empty()) {
        app.ui.showNotice(noInterfaceNotice());
        state.ButtonCancel = 1;
        return;
    }
    std::vector<std::string> offered;
    for (const AddressEntry& entry : state.interface) offered.push_back(entry.addr);

    // The rows are addresses, shown as they are in every language.
    ui::WindowSpec windowSpec = choiceDialog(TR_NOOP("Net interface", "Net interface"),
                                             TR_NOOP("Net interface", "Выберете сетевой интерфейс"),
                                             kAddressList, offered, 3, rememberedRow(app, offered));
    windowSpec.context = "Net interface";
    const ui::Event event = app.ui.showDialog(windowSpec);
    const std::optional<std::size_t> position = chosenRow(offered, kAddressList, event);
    if (!position) {
        state.ButtonCancel = 1;
        return;
    }
    state.NetData = state.interface[*position];
    if (app.remembered) app.remembered->setLastInterface(state.NetData.addr);
    state.num = 0;
    // The first poll's replies fill the node table; its reply flag is left to the search.
    exchange(app, *state.NetData.broadcast, pollCommand());
    ChangeNode(app);
}

}  // namespace

void runTool(App& app) {
    chooseInterfaceAndSearch(app);
    // The main window is built in every case, and closed at once when the tool already ends.
    app.ui.buildMainWindow(mainWindowWithOverview(app.state));
    if (app.state.ButtonCancel == 0) {
        WindowUPD(app, app.state.num);
        // The overview holds the last plan again from its first poll on.
        openRememberedPlan(app);
        runEventLoop(app);
    }
    app.ui.closeMainWindow();
}

}  // namespace tally
