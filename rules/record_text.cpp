#include "rules/record_text.h"

#include "rules/node_commands.h"

namespace tally {

bool testModeOn(const NodeRecord& record) {
    return record.testmode == 1;
}

std::string macText(const std::array<std::string, 2>& MACad) {
    return MACad[0] + ":" + MACad[1];
}

std::string firmwareText(const NodeRecord& record) {
    return record.FW_NAMBER[0] + "." + record.FW_NAMBER[1];
}

std::string modeText(const NodeRecord& record) {
    const std::string name = modeName(record.Mixer_type);
    return name.empty() ? std::to_string(record.Mixer_type) : name;
}

std::string inputsText(const NodeRecord& record) {
    std::string inputs;
    for (int receiver = kFirstReceiver; receiver <= kLastReceiver; ++receiver) {
        if (receiver > kFirstReceiver) inputs += ',';
        inputs += std::to_string(record.Tally_Ren[static_cast<std::size_t>(receiver)]);
    }
    return inputs;
}

std::string onOff(int value) {
    return value != 0 ? "on" : "off";
}

std::vector<std::pair<std::string, std::string>> recordFields(const NodeRecord& record) {
    return {
        {"address", record.addr.value_or("")},
        {"firmware", firmwareText(record)},
        {"mode", modeText(record)},
        {"multiMode", record.Multi_Mode == 1 ? "yes" : "no"},
        {"channel", std::to_string(record.Channel)},
        {"receivers", std::to_string(record.Tally_Ren[0])},
        {"inputs", inputsText(record)},
        {"dhcp", onOff(record.DHCP)},
        {"switcher", record.IP_ATEM},
        {"configuredAddress", record.addrEPP},
        {"testMode", testModeOn(record) ? "on" : "off"},
    };
}

}  // namespace tally
