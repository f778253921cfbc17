#include "cli/refusal_message.h"

#include "cli/exit_codes.h"

namespace tally::cli {

namespace {

std::string firmwareOf(const NodeRecord& record) {
    return record.FW_NAMBER[0] + "." + record.FW_NAMBER[1];
}

std::string modeOf(const NodeRecord& record) {
    const std::string name = modeName(record.Mixer_type);
    return name.empty() ? "mixer " + std::to_string(record.Mixer_type) : name;
}

}  // namespace

RefusalExit refusalExit(Refusal refusal, const NodeRecord& record, const CommandWords& words) {
    const std::string node = "node " + record.addr.value_or("");
    switch (refusal) {
        case Refusal::InvalidData:
            return {kBadUsage, "invalid value: " + words.validValues};
        case Refusal::OldFirmware:
            return {kRefused, "refused: " + words.feature + " needs firmware 43.5 or later; " +
                                  node + " runs " + firmwareOf(record)};
        case Refusal::RepeaterFirmware:
            return {kRefused,
                    "refused: the repeater modes (NetRepiter, AirRepiter) need firmware 43.4 or "
                    "later; " +
                        node + " runs " + firmwareOf(record)};
        case Refusal::NineReceivers:
            return {kRefused, "refused: " + node +
                                  " serves 9 receivers: receiver numbers above 9 do not exist "
                                  "there"};
        case Refusal::NotMultiMode:
            return {kRefused, "refused: " + node +
                                  " cannot change its mixer mode (it reports no multi-mode)"};
        case Refusal::NotBlackMagic:
            return {kRefused, "refused: the inputs map is only for nodes in BlackMagic mode; " +
                                  node + " works in " + modeOf(record) +
                                  " mode (in vMix, drag the input's icon to the receiver's "
                                  "number)"};
        case Refusal::NoNode:
            return {kNoReply, "no node to send to"};
        case Refusal::None:
        case Refusal::SameMode:
            break;
    }
    return {kAnswered, ""};
}

}  // namespace tally::cli
