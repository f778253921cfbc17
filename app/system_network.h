#pragma once
// The computer's real network: its interfaces' IPv4 entries and the UDP exchange.

#include "shell/network.h"

namespace tally {

class SystemNetwork : public Network {
  public:
    std::vector<AddressEntry> addressEntries() override;
    ExchangeReport writefile(const std::string& IPlisten, const std::string& host,
                             const Opcode& SOpcode, const Payload& Smsg, NodeTable& Node,
                             int& MsgCount) override;
    ExchangeReport writefileEach(const std::string& IPlisten, std::span<const Request> requests,
                                 NodeTable& Node, int& MsgCount,
                                 std::vector<bool>& sentEach) override;
};

}  // namespace tally
