#include "shell/exchange_call.h"

#include <algorithm>

#include "shell/notices.h"

namespace tally {

namespace {

bool fromThisComputer(const State& state, const std::string& sender) {
    return !sender.empty() && (sender == state.NetData.addr ||
                               std::find(state.ownAddresses.begin(), state.ownAddresses.end(),
                                         sender) != state.ownAddresses.end());
}

}  // namespace

void exchange(App& app, const std::string& host, const Command& command) {
    exchangeInto(app, host, command, app.state.Node, app.state.MsgCount);
}

ExchangeReport exchangeInto(App& app, const std::string& host, const Command& command,
                            NodeTable& Node, int& MsgCount) {
    const ExchangeReport report =
        app.net.writefile(app.ownAddress(), host, command.opcode, command.payload, Node, MsgCount);
    tellAboutExchange(app, report);
    return report;
}

ExchangeReport exchangeEachInto(App& app, std::span<const Request> requests, NodeTable& Node,
                                int& MsgCount, std::vector<bool>& sentEach) {
    const ExchangeReport report =
        app.net.writefileEach(app.ownAddress(), requests, Node, MsgCount, sentEach);
    tellAboutExchange(app, report);
    return report;
}

void tellAboutExchange(App& app, const ExchangeReport& report, bool noticeWhenDeaf) {
    if (noticeWhenDeaf && report.frameBuilt && !report.listening &&
        !app.state.portBusyNoticeShown) {
        app.state.portBusyNoticeShown = true;
        app.ui.showNotice(portBusyNotice(app.ownAddress()));
    }
    if (report.cutShort && !app.state.noisySenderNoticeShown) {
        app.state.noisySenderNoticeShown = true;
        app.ui.showNotice(noisySenderNotice(report.busiestSender,
                                            fromThisComputer(app.state, report.busiestSender)));
    }
    if (report.dropped > 0 && !app.state.droppedNoticeShown) {
        app.state.droppedNoticeShown = true;
        app.ui.showNotice(droppedRepliesNotice(report.dropped, report.receiveBufferShort));
    }
}

bool sendToSelected(App& app, const Command& command) {
    const std::optional<std::string> host = app.selected().addr;
    if (!host) return false;
    app.state.MsgCount = 0;
    exchange(app, *host, command);
    return true;
}

}  // namespace tally
