#pragma once
// The emulated nodes the end-to-end cases of tally-cli and of the windows start from.

#include <cstddef>

#include "sim/emulator.h"

namespace tally::testing {

// A node as the examples know it: BlackMagic, multi-mode, firmware 43.5, twenty receivers with
// receiver k on input k, channel 1, static address, switcher 192.168.1.240.
inline sim::NodeState plainNode() {
    sim::NodeState node;
    node.switcherAddress = {192, 168, 1, 240};
    node.receiverCount = 20;
    for (int k = 1; k <= 20; ++k) node.inputs[static_cast<std::size_t>(k - 1)] = k;
    node.channelCode = 0;
    return node;
}

// The node whose configuration the save/diff/apply cases use: BlackMagic, channel 3, its own map,
// switcher 10.0.0.1.
inline sim::NodeState configuredNode() {
    sim::NodeState node = plainNode();
    node.channelCode = 40;
    node.inputs = {3, 0, 7, 1, 2, 9, 0, 0, 12, 4, 5, 6, 8, 10, 11, 13, 14, 15, 16, 0};
    node.switcherAddress = {10, 0, 0, 1};
    return node;
}

// The spare those cases put it on: vMix, channel 5, another switcher; its map is receiver k on
// input k.
inline sim::NodeState spareNode() {
    sim::NodeState node = plainNode();
    node.mixerType = 1;
    node.channelCode = 80;
    node.switcherAddress = {10, 9, 9, 9};
    return node;
}

}  // namespace tally::testing
