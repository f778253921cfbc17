#pragma once
// One exchange with the nodes: bind, send the request once, collect replies until 0.3 s of silence.

#include <span>
#include <string>
#include <string_view>

#include "protocol/frame.h"
#include "protocol/node.h"

namespace tally {

// What an exchange could do, so that callers can tell the operator when nothing could be heard.
struct ExchangeReport {
    bool frameBuilt = false;  // false: a payload value or the own address did not fit; nothing sent
    bool listening = false;   // false: the own address and port 5454 could not be bound
    bool sent = false;        // the datagram left the sending socket
    int datagrams = 0;        // datagrams received during the collection, qualifying or not
    int receiveBuffer = 0;  // receive buffer the kernel granted the endpoint, in bytes as reported
};

// The collector's handling of one received datagram: the length, identifier and own-address
// filters, the status buffer, `analize` and the `MsgCount` rule. Safe for any length and content.
void collectDatagram(std::span<const std::uint8_t> datagram, std::string_view senderText,
                     std::string_view ownText, NodeTable& Node, int& MsgCount);

// The exchange. `IPlisten` is the own address (NetData addr), `host` the destination. The node
// table and `MsgCount` are written only by the worker thread while this call waits for it.
ExchangeReport writefile(std::string_view IPlisten, std::string_view host, const Opcode& SOpcode,
                         const Payload& Smsg, NodeTable& Node, int& MsgCount);

}  // namespace tally
