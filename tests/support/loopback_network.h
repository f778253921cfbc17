#pragma once
// The real exchange with a fixed list of address entries: end-to-end tests aim the tool at
// loopback and never at the machine's real network cards.

#include <vector>

#include "protocol/exchange.h"
#include "shell/network.h"

namespace tally::testing {

class LoopbackNetwork : public Network {
  public:
    explicit LoopbackNetwork(std::vector<AddressEntry> entries) : entries_(std::move(entries)) {}

    std::vector<AddressEntry> addressEntries() override { return entries_; }

    ExchangeReport writefile(const std::string& IPlisten, const std::string& host,
                             const Opcode& SOpcode, const Payload& Smsg, NodeTable& Node,
                             int& MsgCount) override {
        return tally::writefile(IPlisten, host, SOpcode, Smsg, Node, MsgCount);
    }
    ExchangeReport writefileEach(const std::string& IPlisten, std::span<const Request> requests,
                                 NodeTable& Node, int& MsgCount,
                                 std::vector<bool>& sentEach) override {
        return tally::writefileEach(IPlisten, requests, Node, MsgCount, sentEach);
    }

  private:
    std::vector<AddressEntry> entries_;
};

}  // namespace tally::testing
