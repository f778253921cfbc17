#pragma once
// How handlers reach the nodes: every exchange goes through here, so that an exchange that cannot
// hear replies is told to the operator.

#include <span>
#include <string>
#include <vector>

#include "protocol/exchange.h"
#include "protocol/frame.h"
#include "shell/state.h"

namespace tally {

// One exchange from the own address to `host`. Leaves MsgCount to the caller (start-up's first
// poll neither clears nor reads it).
void exchange(App& app, const std::string& host, const Command& command);

// The same exchange into a table of the caller's own (the overview polls without touching the
// main window's table). Tells the operator what the report calls for, as `exchange` does.
ExchangeReport exchangeInto(App& app, const std::string& host, const Command& command,
                            NodeTable& Node, int& MsgCount);

// Several requests, each to its own host, in one collection into the caller's table; `sentEach`
// says per request whether it left. Tells the operator what the report calls for.
ExchangeReport exchangeEachInto(App& app, std::span<const Request> requests, NodeTable& Node,
                                int& MsgCount, std::vector<bool>& sentEach);

// Tells the operator what an exchange's report calls for, once per run each: replies that cannot
// be heard (unless `noticeWhenDeaf` is false: the caller says so in its own way), a host that
// kept sending, replies dropped at this computer.
void tellAboutExchange(App& app, const ExchangeReport& report, bool noticeWhenDeaf = true);

// Clears MsgCount and sends the command to the selected record. Returns false, sending nothing,
// when the selected record has no address (no node is known).
bool sendToSelected(App& app, const Command& command);

}  // namespace tally
