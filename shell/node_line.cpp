#include "shell/node_line.h"

namespace tally {

namespace {

std::string mixerName(int Mixer_type) {
    switch (Mixer_type) {
        case 0:
            return "BlackMagic";
        case 1:
            return "vMix";
        case 2:
            return "NetRepiter";
        case 3:
            return "AirRepiter";
        default:
            return "mixer " + std::to_string(Mixer_type);
    }
}

std::string dhcpText(int DHCP) {
    if (DHCP == 0) return "static";
    if (DHCP == 1) return "DHCP";
    return "DHCP " + std::to_string(DHCP);
}

std::string inputsText(const std::array<int, 21>& Tally_Ren) {
    std::string text;
    for (std::size_t k = 1; k < Tally_Ren.size(); ++k) {
        if (k > 1) text += ',';
        text += std::to_string(Tally_Ren[k]);
    }
    return text;
}

}  // namespace

std::string nodeLine(const NodeRecord& record) {
    // The address comes first; what tells nodes apart at a glance (mode, firmware, channel)
    // follows, since the list shows only the start of each line.
    std::string line = record.addr.value_or("no-address");
    line += "  " + mixerName(record.Mixer_type);
    line += "  FW " + record.FW_NAMBER[0] + "." + record.FW_NAMBER[1];
    line += "  channel " + std::to_string(record.Channel);
    line += "  " + std::to_string(record.Tally_Ren[0]) + " receivers";
    line += "  MAC " + record.MACad[0] + ":" + record.MACad[1];
    line += "  inputs " + inputsText(record.Tally_Ren);
    line += "  switcher " + record.IP_ATEM;
    line += "  " + dhcpText(record.DHCP);
    line += "  configured " + record.addrEPP;
    line += "  multi-mode " + std::to_string(record.Multi_Mode);
    line += "  test " + std::to_string(record.testmode);
    return line;
}

}  // namespace tally
