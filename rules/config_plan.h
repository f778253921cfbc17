#pragma once
// The plan that puts a configuration file on a node: the difference between the file and the
// node's record, field by field, as the commands that will go out, in a safe order. Nothing that
// already matches is sent. Every command is built through the same rules as everywhere else
// (rules/node_commands.h), so the same gates hold, and a refusal stops the plan before anything is
// sent.
//
// The safe order: the receiver settings (inputs and channel) first, then the mixer mode, then the
// network settings last. A mixer or network change makes the node restart, and a new address is
// only reachable once the node is back. The inputs map is for BlackMagic only: on a node in
// another mode that the file puts into BlackMagic, the map goes out right after the mode change
// (the node is then in BlackMagic), still before the network settings.
//
// Test mode is not configuration (a show never wants it on): a file never holds it, but a node
// left in test mode differs from every file, and the plan ends by turning it off where the
// firmware has test mode.

#include <optional>
#include <string>
#include <vector>

#include "protocol/frame.h"
#include "protocol/node.h"
#include "rules/node_commands.h"
#include "rules/node_config.h"

namespace tally {

struct PlanOptions {
    // By default the node keeps its own configured address and DHCP, so that a clone never puts
    // two nodes on one address; true restores those of the file.
    bool withAddress = false;
};

// A field as scripts and the windows name it (the file's field names).
enum class ConfigField { Channel, Input, Mode, Dhcp, ConfiguredAddress, Switcher, TestMode };
std::string configFieldName(ConfigField field);  // "channel", "inputs", "mode", ..., "testMode"

// One field that changes (or, in Plan::kept, that stays although the file differs).
struct FieldChange {
    ConfigField field = ConfigField::Channel;
    int receiver = 0;  // 1..20 for ConfigField::Input
    std::string from;  // as the node reports it
    std::string to;    // as the file holds it
    bool operator==(const FieldChange&) const = default;
};

// A field's value as a record reports it, in the words of FieldChange::from and to ("3", "vMix",
// "on"): a step is confirmed when its answer's values equal every change's `to`.
std::string configFieldValue(const NodeRecord& record, ConfigField field, int receiver = 0);

enum class StepKind { ReceiverSettings, MixerMode, NetworkSettings, TestModeOff };
std::string stepKindName(StepKind kind);  // "receiver settings", "mixer mode", ...

struct PlanStep {
    StepKind kind = StepKind::ReceiverSettings;
    Command command;  // exactly what goes out
    std::vector<FieldChange> changes;
    // The node restarts after it answered (mixer mode, network settings) and is awaited at
    // `answersAt` before the next step.
    bool restarts = false;
    std::string answersAt;  // where the node answers after this step
    // The earlier step this one needs confirmed before it may go out (the inputs map after the
    // change to BlackMagic), or -1.
    int dependsOn = -1;
    bool operator==(const PlanStep&) const = default;
};

// Why the file's configured address may not be given to the node (apply --with-address).
enum class AddressRefusal {
    None,
    Unusable,            // 0.0.0.0 or 255.255.255.255
    OutsideNetwork,      // not in the network of the interface that faces the nodes
    NetworkOrBroadcast,  // the network's own address or its broadcast address
    Taken,               // another node (another MAC pair) answers from it
};

struct Plan {
    std::vector<PlanStep> steps;
    // Every field in which the node differs from the file, in the order of the steps (also when
    // the plan is refused, so that a refusal still shows what differs). Kept fields are not here.
    std::vector<FieldChange> differences;
    // Not None: nothing may be sent; `refusedField` names what the gate holds back.
    Refusal refusal = Refusal::None;
    std::optional<ConfigField> refusedField;
    // Not None: the address guard refused the plan; `addressHolder` is the node that answers from
    // the address (Taken).
    AddressRefusal addressRefusal = AddressRefusal::None;
    std::optional<NodeRecord> addressHolder;
    // Fields the file holds differently that the plan leaves as they are: the node's own address
    // and DHCP without withAddress, and the inputs of a file in another mode than BlackMagic (the
    // map means nothing there).
    std::vector<FieldChange> kept;
    // The file came from another node (MAC pair), another firmware, or another receiver count.
    bool otherNode = false;
    bool otherFirmware = false;
    bool otherReceivers = false;

    bool refused() const {
        return refusal != Refusal::None || addressRefusal != AddressRefusal::None;
    }
    bool empty() const { return steps.empty(); }
};

Plan planConfig(const NodeConfig& config, const NodeRecord& record, const PlanOptions& options);

}  // namespace tally
