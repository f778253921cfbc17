#pragma once
// A network for window tests that send nothing: no address entries, and every exchange hears
// nothing.

#include "shell/network.h"

namespace tally::testing {

class NoNetwork : public Network {
  public:
    std::vector<AddressEntry> addressEntries() override { return {}; }
    ExchangeReport writefile(const std::string&, const std::string&, const Opcode&, const Payload&,
                             NodeTable&, int&) override {
        return {};
    }
};

}  // namespace tally::testing
