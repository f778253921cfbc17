#pragma once
// Commands that change running emulated nodes: what tally-node-sim reads from its standard input,
// so that scripts and tests can make a node go quiet, come back or change its state while a tool
// watches it over real datagrams.
//
//   silence NODE|all            the node stops answering (and takes no command)
//   answer NODE|all             it answers again
//   set NODE|all FIELD VALUE    one field of its state:
//       channel 1..7 | test on|off | dhcp on|off | firmware MAJ.MIN | mixer 0..255 | multi 0|1 |
//       receivers 9|20 | input R I (R 1..20, I 0..255) | switcher ADDR | configured ADDR
//
// Blank lines and lines starting with '#' are skipped.

#include <functional>
#include <string>
#include <string_view>

#include "sim/emulator.h"

namespace tally::sim {

struct ControlResult {
    bool ok = false;
    // What was done ("127.0.0.3 silenced") or why nothing was ("unknown field \"colour\""); empty
    // for a skipped line.
    std::string message;
};

// The nodes a control line acts on: the running emulator, or a plain table where no socket is
// wanted (the fuzz target).
class ControlNodes {
  public:
    virtual ~ControlNodes() = default;
    virtual int count() const = 0;
    // The index of the node at `address`, or -1.
    virtual int indexOf(const std::string& address) const = 0;
    virtual void setSilent(int index, bool silent) = 0;
    virtual void editState(int index, const std::function<void(NodeState&)>& edit) = 0;
};

// Parses one line and applies it to the nodes. A line with any fault changes nothing.
ControlResult runControlLine(ControlNodes& nodes, std::string_view line);
ControlResult runControlLine(Emulator& emulator, std::string_view line);

}  // namespace tally::sim
