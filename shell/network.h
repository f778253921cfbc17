#pragma once
// What the shell needs of the network: the computer's IPv4 address entries and the exchange.
// The real one wraps the UDP exchange; tests use a fake that records frames and plays replies.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "protocol/exchange.h"

namespace tally {

// One IPv4 address of one interface, as the platform reports it.
struct AddressEntry {
    std::string addr;
    std::optional<std::string> broadcast;  // some entries (point-to-point links) have none
    // Dotted decimal; empty where the platform gives none. Only the pre-show check reads it.
    std::string netmask{};
    bool operator==(const AddressEntry&) const = default;
};

class Network {
  public:
    virtual ~Network() = default;
    // Every IPv4 entry of every interface, interfaces in the platform's order.
    virtual std::vector<AddressEntry> addressEntries() = 0;
    // One exchange, as `tally::writefile`.
    virtual ExchangeReport writefile(const std::string& IPlisten, const std::string& host,
                                     const Opcode& SOpcode, const Payload& Smsg, NodeTable& Node,
                                     int& MsgCount) = 0;
    // Several requests in one collection, as `tally::writefileEach`. By default one exchange
    // each, for networks that play single exchanges.
    virtual ExchangeReport writefileEach(const std::string& IPlisten,
                                         std::span<const Request> requests, NodeTable& Node,
                                         int& MsgCount, std::vector<bool>& sentEach) {
        ExchangeReport whole;
        whole.listening = true;
        sentEach.assign(requests.size(), false);
        for (std::size_t i = 0; i < requests.size(); ++i) {
            const Request& request = requests[i];
            const ExchangeReport one = writefile(IPlisten, request.host, request.command.opcode,
                                                 request.command.payload, Node, MsgCount);
            sentEach[i] = one.frameBuilt && one.sent;
            whole.frameBuilt = whole.frameBuilt || one.frameBuilt;
            whole.sent = whole.sent || sentEach[i];
            if (one.frameBuilt && !one.listening) {
                whole.listening = false;
                break;
            }
        }
        return whole;
    }
};

}  // namespace tally
