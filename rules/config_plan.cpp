#include "rules/config_plan.h"
#include "rules/record_text.h"

namespace tally {

namespace {

constexpr int kBlackMagic = 0;

std::string onOff(bool on) {
    return on ? "on" : "off";
}

std::string modeText(int mixerType) {
    const std::string name = modeName(mixerType);
    return name.empty() ? std::to_string(mixerType) : name;
}

// The file's map as the inputs map rule takes it: a receiver on input 0 is unticked.
InputChoices choicesOf(const NodeConfig& config) {
    InputChoices choices;
    for (std::size_t k = 0; k < choices.size(); ++k) {
        choices[k] = {config.inputs[k] != 0, std::to_string(config.inputs[k])};
    }
    return choices;
}

// Builds the plan step by step on `now`, the record as the node will report it after the steps so
// far, so that every command is checked against the state the node will be in when it arrives.
class Planner {
  public:
    Planner(const NodeConfig& config, const NodeRecord& record, const PlanOptions& options)
        : config_(config), now_(record), options_(options) {}

    Plan run() {
        if (!now_.addr) return refuse(Refusal::NoNode, std::nullopt);
        plan_.differences = differences();
        plan_.otherNode = config_.mac != now_.MACad;
        plan_.otherFirmware = config_.firmware != now_.FW_NAMBER;
        plan_.otherReceivers = config_.receivers != now_.Tally_Ren[0];

        const bool mapApplies = config_.mode == kBlackMagic;
        std::vector<FieldChange> inputs;
        for (int n = kFirstReceiver; n <= kLastReceiver; ++n) {
            const int wanted = config_.inputs[static_cast<std::size_t>(n - 1)];
            const int reported = now_.Tally_Ren[static_cast<std::size_t>(n)];
            if (!receiverServed(now_, n)) {
                // The node has no such receiver: a map that needs one cannot be put back.
                if (mapApplies && wanted != 0)
                    return refuse(Refusal::NineReceivers, ConfigField::Input);
                continue;
            }
            if (wanted != reported) {
                inputs.push_back(
                    {ConfigField::Input, n, std::to_string(reported), std::to_string(wanted)});
            }
        }
        if (!mapApplies) {
            plan_.kept.insert(plan_.kept.end(), inputs.begin(), inputs.end());
            inputs.clear();
        }
        const bool channelDiffers = config_.channel != now_.Channel;
        // The map waits for the mode change when the node is not in BlackMagic yet.
        const bool mapAfterMode = !inputs.empty() && now_.Mixer_type != kBlackMagic;

        if (!mapAfterMode && (channelDiffers || !inputs.empty())) {
            if (!receiverStep(inputs)) return plan_;
        }
        if (config_.mode != now_.Mixer_type && !mixerStep()) return plan_;
        const int modeStep = static_cast<int>(plan_.steps.size()) - 1;
        if (mapAfterMode) {
            if (!receiverStep(inputs)) return plan_;
            // The map is refused anywhere but in BlackMagic: it waits for the mode's confirmation.
            plan_.steps.back().dependsOn = modeStep;
        }
        if (!networkStep()) return plan_;
        testModeStep();
        return plan_;
    }

  private:
    // Every field that differs, whether or not a gate lets it be sent.
    std::vector<FieldChange> differences() const {
        std::vector<FieldChange> found;
        if (config_.channel != now_.Channel) {
            found.push_back({ConfigField::Channel, 0, std::to_string(now_.Channel),
                             std::to_string(config_.channel)});
        }
        if (config_.mode == kBlackMagic) {
            for (int n = kFirstReceiver; n <= kLastReceiver; ++n) {
                const int wanted = config_.inputs[static_cast<std::size_t>(n - 1)];
                const int reported =
                    receiverServed(now_, n) ? now_.Tally_Ren[static_cast<std::size_t>(n)] : 0;
                if (wanted != reported) {
                    found.push_back(
                        {ConfigField::Input, n, std::to_string(reported), std::to_string(wanted)});
                }
            }
        }
        if (config_.mode != now_.Mixer_type) {
            found.push_back(
                {ConfigField::Mode, 0, modeText(now_.Mixer_type), modeText(config_.mode)});
        }
        if (options_.withAddress && config_.dhcp != (now_.DHCP != 0)) {
            found.push_back({ConfigField::Dhcp, 0, onOff(now_.DHCP != 0), onOff(config_.dhcp)});
        }
        if (options_.withAddress && config_.configuredAddress != now_.addrEPP) {
            found.push_back(
                {ConfigField::ConfiguredAddress, 0, now_.addrEPP, config_.configuredAddress});
        }
        if (config_.switcher != now_.IP_ATEM) {
            found.push_back({ConfigField::Switcher, 0, now_.IP_ATEM, config_.switcher});
        }
        if (testModeApplies(now_)) {
            found.push_back({ConfigField::TestMode, 0, "on", "off"});
        }
        return found;
    }

    // A node in test mode is turned off last, where its firmware has test mode at all.
    static bool testModeApplies(const NodeRecord& record) {
        return testModeOn(record) && firmware435Gate(record) == Refusal::None;
    }

    void testModeStep() {
        if (!testModeApplies(now_)) return;
        const Checked checked = testModeCheck(now_);
        if (!checked.command) {
            refuse(checked.refusal, ConfigField::TestMode);
            return;
        }
        PlanStep step;
        step.kind = StepKind::TestModeOff;
        step.command = *checked.command;
        step.changes.push_back({ConfigField::TestMode, 0, "on", "off"});
        step.answersAt = plan_.steps.empty() ? *now_.addr : plan_.steps.back().answersAt;
        now_.testmode = 0;
        plan_.steps.push_back(std::move(step));
    }

    Plan refuse(Refusal why, std::optional<ConfigField> field) {
        plan_.steps.clear();
        plan_.refusal = why;
        plan_.refusedField = field;
        return plan_;
    }

    bool receiverStep(const std::vector<FieldChange>& inputs) {
        PlanStep step;
        step.kind = StepKind::ReceiverSettings;
        if (config_.channel != now_.Channel) {
            step.changes.push_back({ConfigField::Channel, 0, std::to_string(now_.Channel),
                                    std::to_string(config_.channel)});
        }
        step.changes.insert(step.changes.end(), inputs.begin(), inputs.end());
        NodeRecord withChannel = now_;
        withChannel.Channel = config_.channel;
        const Checked checked = inputs.empty()
                                    ? radioChannelCheck(now_, std::to_string(config_.channel))
                                    : inputsMapCheck(withChannel, choicesOf(config_));
        if (!checked.command) {
            refuse(checked.refusal, inputs.empty() ? ConfigField::Channel : ConfigField::Input);
            return false;
        }
        step.command = *checked.command;
        step.answersAt = *now_.addr;
        now_.Channel = config_.channel;
        for (const FieldChange& change : inputs) {
            now_.Tally_Ren[static_cast<std::size_t>(change.receiver)] = std::stoi(change.to);
        }
        plan_.steps.push_back(std::move(step));
        return true;
    }

    bool mixerStep() {
        const Checked checked = mixerModeCheck(now_, modeName(config_.mode));
        if (!checked.command) {
            refuse(checked.refusal, ConfigField::Mode);
            return false;
        }
        PlanStep step;
        step.kind = StepKind::MixerMode;
        step.command = *checked.command;
        step.changes.push_back(
            {ConfigField::Mode, 0, modeText(now_.Mixer_type), modeText(config_.mode)});
        step.restarts = true;
        step.answersAt = *now_.addr;
        now_.Mixer_type = config_.mode;
        plan_.steps.push_back(std::move(step));
        return true;
    }

    bool networkStep() {
        const bool dhcp = options_.withAddress ? config_.dhcp : now_.DHCP != 0;
        const std::string address = options_.withAddress ? config_.configuredAddress : now_.addrEPP;
        if (!options_.withAddress) {
            if (config_.dhcp != (now_.DHCP != 0)) {
                plan_.kept.push_back(
                    {ConfigField::Dhcp, 0, onOff(now_.DHCP != 0), onOff(config_.dhcp)});
            }
            if (config_.configuredAddress != now_.addrEPP) {
                plan_.kept.push_back(
                    {ConfigField::ConfiguredAddress, 0, now_.addrEPP, config_.configuredAddress});
            }
        }
        PlanStep step;
        step.kind = StepKind::NetworkSettings;
        if (dhcp != (now_.DHCP != 0)) {
            step.changes.push_back({ConfigField::Dhcp, 0, onOff(now_.DHCP != 0), onOff(dhcp)});
        }
        if (address != now_.addrEPP) {
            step.changes.push_back({ConfigField::ConfiguredAddress, 0, now_.addrEPP, address});
        }
        if (config_.switcher != now_.IP_ATEM) {
            step.changes.push_back({ConfigField::Switcher, 0, now_.IP_ATEM, config_.switcher});
        }
        if (step.changes.empty()) return true;
        const Checked checked = networkSettingsCheck(now_, address, dhcp, config_.switcher);
        if (!checked.command) {
            refuse(checked.refusal, step.changes.front().field);
            return false;
        }
        step.command = *checked.command;
        step.restarts = true;
        // With DHCP the node keeps the address it has (the server's); without, it takes the
        // configured one when it restarts.
        step.answersAt = dhcp ? *now_.addr : address;
        now_.DHCP = dhcp ? 1 : 0;
        now_.addrEPP = address;
        now_.IP_ATEM = config_.switcher;
        plan_.steps.push_back(std::move(step));
        return true;
    }

    const NodeConfig& config_;
    NodeRecord now_;
    PlanOptions options_;
    Plan plan_;
};

}  // namespace

std::string configFieldName(ConfigField field) {
    switch (field) {
        case ConfigField::Channel:
            return "channel";
        case ConfigField::Input:
            return "inputs";
        case ConfigField::Mode:
            return "mode";
        case ConfigField::Dhcp:
            return "dhcp";
        case ConfigField::ConfiguredAddress:
            return "configuredAddress";
        case ConfigField::Switcher:
            return "switcher";
        case ConfigField::TestMode:
            return "testMode";
    }
    return {};
}

std::string stepKindName(StepKind kind) {
    switch (kind) {
        case StepKind::ReceiverSettings:
            return "receiver settings";
        case StepKind::MixerMode:
            return "mixer mode";
        case StepKind::NetworkSettings:
            return "network settings";
        case StepKind::TestModeOff:
            return "test mode off";
    }
    return {};
}

std::string configFieldValue(const NodeRecord& record, ConfigField field, int receiver) {
    switch (field) {
        case ConfigField::Channel:
            return std::to_string(record.Channel);
        case ConfigField::Input:
            if (receiver < kFirstReceiver || receiver > kLastReceiver) return {};
            return std::to_string(record.Tally_Ren[static_cast<std::size_t>(receiver)]);
        case ConfigField::Mode:
            return modeText(record.Mixer_type);
        case ConfigField::Dhcp:
            return onOff(record.DHCP != 0);
        case ConfigField::ConfiguredAddress:
            return record.addrEPP;
        case ConfigField::Switcher:
            return record.IP_ATEM;
        case ConfigField::TestMode:
            return onOff(testModeOn(record));
    }
    return {};
}

Plan planConfig(const NodeConfig& config, const NodeRecord& record, const PlanOptions& options) {
    return Planner(config, record, options).run();
}

}  // namespace tally
