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
enum class ConfigField { Channel, Input, Mode, Dhcp, ConfiguredAddress, Switcher };
std::string configFieldName(ConfigField field);  // "channel", "inputs", "mode", ...

// One field that changes (or, in Plan::kept, that stays although the file differs).
struct FieldChange {
    ConfigField field = ConfigField::Channel;
    int receiver = 0;  // 1..20 for ConfigField::Input
    std::string from;  // as the node reports it
    std::string to;    // as the file holds it
    bool operator==(const FieldChange&) const = default;
};

enum class StepKind { ReceiverSettings, MixerMode, NetworkSettings };
std::string stepKindName(StepKind kind);  // "receiver settings", "mixer mode", ...

struct PlanStep {
    StepKind kind = StepKind::ReceiverSettings;
    Command command;  // exactly what goes out
    std::vector<FieldChange> changes;
    // The node restarts after it answered (mixer mode, network settings) and is awaited at
    // `answersAt` before the next step.
    bool restarts = false;
    std::string answersAt;  // where the node answers after this step
    bool operator==(const PlanStep&) const = default;
};

struct Plan {
    std::vector<PlanStep> steps;
    // Not None: nothing may be sent; `refusedField` names what the gate holds back.
    Refusal refusal = Refusal::None;
    std::optional<ConfigField> refusedField;
    // Fields the file holds differently that the plan leaves as they are: the node's own address
    // and DHCP without withAddress, and the inputs of a file in another mode than BlackMagic (the
    // map means nothing there).
    std::vector<FieldChange> kept;
    // The file came from another node (MAC pair), another firmware, or another receiver count.
    bool otherNode = false;
    bool otherFirmware = false;
    bool otherReceivers = false;

    bool refused() const { return refusal != Refusal::None; }
    bool empty() const { return steps.empty(); }
};

Plan planConfig(const NodeConfig& config, const NodeRecord& record, const PlanOptions& options);

}  // namespace tally
