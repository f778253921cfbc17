#include "cli/command_table.h"

#include <array>

#include "cli/commands.h"

namespace tally::cli {

namespace {

constexpr Argument kNode{"NODE", "The node's address (dotted decimal), polled directly."};
constexpr Argument kConfigFile{"FILE", "A node's configuration file (JSON), as save writes it."};

const std::array<CommandEntry, 17>& table() {
    static const std::array<CommandEntry, 17> kCommands{{
        {.name = "interfaces",
         .summary = "list this machine's IPv4 addresses (the values --from takes)",
         .description =
             "Lists this machine's IPv4 addresses: address, broadcast address and interface name.\n"
             "--from takes one of these addresses.",
         .arguments = {},
         .needsFrom = false,
         .run = runInterfaces},
        {.name = "scan",
         .summary = "poll every node on the network of --from and list them",
         .description = "Sends one poll to the broadcast address of --from's network and lists "
                        "every node that\n"
                        "answers, sorted by address.",
         .arguments = {},
         .run = runScan},
        {.name = "show",
         .summary = "poll one node and show its record",
         .description = "Polls one node and shows its record.",
         .arguments = {kNode},
         .run = runShow},
        {.name = "channel",
         .summary = "set the radio channel 1..7",
         .description =
             "Sets the node's radio channel. The receivers and their inputs go back as the node\n"
             "reports them. The answer counts only when the node's reply shows the new channel\n"
             "(exit 7 otherwise).",
         .arguments = {kNode, {"1..7", "The radio channel."}},
         .run = runChannel},
        {.name = "select",
         .summary = "select receiver R",
         .description =
             "Selects receiver R. On a node that serves nine receivers, R must be 1..9.\n"
             "A node's reply does not report the selected receiver: exit 0 means only that the\n"
             "node answered.",
         .arguments = {kNode, {"R", "The receiver, 1..20."}},
         .run = runSelect},
        {.name = "renumber",
         .summary = "renumber receiver R to NEW",
         .description =
             "Renumbers receiver R to NEW. On a node that serves nine receivers, NEW must be "
             "1..9.\n"
             "A node's reply does not report receiver numbers: exit 0 means only that the node\n"
             "answered.",
         .arguments = {kNode, {"R", "The receiver, 1..20."}, {"NEW", "Its new number, 1..20."}},
         .run = runRenumber},
        {.name = "test",
         .summary = "the test mode command (switches test mode on or off)",
         .description =
             "Sends the test mode command: the node switches its test mode on or off (the command\n"
             "carries no value). Needs firmware 43.5 or later. The answer counts only when the\n"
             "node's reply shows test mode switched (exit 7 otherwise).",
         .arguments = {kNode},
         .run = runTest},
        {.name = "network",
         .summary = "set the node's address, DHCP and switcher address",
         .description =
             "Sets the node's own address, DHCP and the switcher's address. What is not given is "
             "sent\n"
             "back as the node reports it. When the node's address or DHCP changes, the node\n"
             "restarts: search for it anew at its new address. The answer counts only when the\n"
             "node's reply shows the settings sent (with DHCP on, not the address; exit 7\n"
             "otherwise).",
         .arguments = {kNode},
         .networkOptions = true,
         .run = runNetwork},
        {.name = "mixer",
         .summary = "set the mixer mode: BlackMagic, vMix, NetRepiter or AirRepiter",
         .description =
             "Sets the node's mixer mode. Only nodes with multi-mode can change it; the repeater\n"
             "modes need firmware 43.4 or later. The node restarts in its new mode. The answer\n"
             "counts only when the node's reply shows the new mode (exit 7 otherwise).",
         .arguments = {kNode, {"MODE", "BlackMagic, vMix, NetRepiter or AirRepiter."}},
         .run = runMixer},
        {.name = "inputs",
         .summary = "map receivers to switcher inputs (R=I, R=off)",
         .description =
             "Maps receivers to switcher inputs: R=I sets receiver R (1..20) to input I (0..255),\n"
             "R=off unticks it. Receivers not named keep the node's map. Only for nodes in "
             "BlackMagic\n"
             "mode. The answer counts only when the node's reply shows the map sent (exit 7\n"
             "otherwise).",
         .arguments = {kNode, {"R=I", "A receiver and its input, or R=off; one or more."}},
         .moreArguments = true,
         .run = runInputs},
        {.name = "brightness",
         .summary = "set the lamp brightness of one or all receivers",
         .description =
             "Sets the lamp brightness of receiver 1..20, or of all receivers, to 1..10 or auto.\n"
             "Needs firmware 43.5 or later. A node's reply does not report brightness: exit 0\n"
             "means only that the node answered.",
         .arguments = {kNode, {"all|1..20", "The receiver, or all."}, {"auto|1..10", "The level."}},
         .run = runBrightness},
        {.name = "check",
         .summary = "poll every node and say what is wrong before a show",
         .description =
             "Polls every node on the network of --from once and prints what the pre-show check\n"
             "finds, one line each: \"problem:\" (two nodes on one address, an address outside "
             "the\n"
             "network, a switcher address that cannot be right, test mode on, one MAC pair from "
             "two\n"
             "addresses) or \"note:\" (a switcher outside the network, old or mixed firmware, a\n"
             "shared radio channel, two receivers on one input, DHCP), then a summary line.\n"
             "With --plan FILE it also compares the nodes with a studio plan and names planned\n"
             "nodes by their names: a planned node that did not answer, a field that differs from\n"
             "its entry (\"Cam 3 (...): channel 2, plan 4\") and an entry whose address another "
             "node\n"
             "answers from are problems; a node that is not in the plan is a note.\n"
             "Exit 0 when there is no problem (notes only), 5 when there is at least one.",
         .arguments = {},
         .planOption = true,
         .run = runCheck},
        {.name = "watch",
         .summary = "poll every node every S seconds and print each change, until Ctrl+C",
         .description =
             "Polls every node on the network of --from every S seconds until Ctrl+C and prints\n"
             "one line per change, with the time: a node appeared, stopped answering, answered\n"
             "again, or a field changed (old -> new). With --json, one JSON object per line.\n"
             "Ctrl+C ends it with exit 0.",
         .arguments = {},
         .intervalOption = true,
         .run = runWatch},
        {.name = "save",
         .summary = "save a node's configuration to a file (--all: every node to a folder)",
         .description =
             "Saves the node's configuration to FILE (JSON): mode, channel, the twenty inputs,\n"
             "DHCP, switcher and configured address, and to check against its receiver count, MAC\n"
             "pair and firmware. Brightness and test mode are not in a node's status reply, so "
             "they\n"
             "are not saved. An existing file is replaced only when it was saved from the same\n"
             "MAC pair (exit 3 otherwise); --force replaces it whatever it holds.\n"
             "With --all, polls every node on the network of --from and writes one file per node\n"
             "into FOLDER, named by MAC pair (0x1a-0x1.json); a MAC pair that answers from "
             "several\n"
             "addresses gets one file per address (0x1a-0x1-10.0.0.7.json). The folder is made\n"
             "only when a node answered. Ends with \"saved N of M\" and the worst exit code of\n"
             "the nodes (the highest). Exit 8 when a file or the folder cannot be written.",
         .arguments = {kNode,
                       {"FILE",
                        "The file to write; one saved from another node only with --force."}},
         .allArguments = std::vector<Argument>{{"FOLDER", "With --all: the folder to write to."}},
         .forceDescription = "Replace a file saved from another node, or one that is not a "
                             "node's configuration.",
         .jsonOption = false,
         .run = runSave},
        {.name = "diff",
         .summary = "compare a configuration file with a node; sends nothing",
         .description =
             "Prints the plan that apply would run: the fields of FILE that differ from the node,\n"
             "as the commands that would go out. Sends no command. Exits 0 when nothing differs,\n"
             "6 when something does. --with-address compares the address and DHCP as well.",
         .arguments = {kConfigFile, kNode},
         .withAddressOption = true,
         .run = runDiff},
        {.name = "apply",
         .summary = "put a configuration file on a node, step by step",
         .description =
             "Prints the plan, asks for confirmation (on a terminal; elsewhere give --yes), then\n"
             "sends only what differs: the receiver settings first, then the mixer mode, then the\n"
             "network settings. After a mixer or network change the node restarts; each step "
             "waits\n"
             "until the node answers again (at its new address) before the next. The node keeps\n"
             "its own address and DHCP unless --with-address is given, so that a clone never puts\n"
             "two nodes on one address; it does not take an address another node answers from\n"
             "unless --force is given. It ends with the steps confirmed, sent but not confirmed,\n"
             "and not sent, and the fields that still differ. Ctrl+C or SIGTERM stops it with\n"
             "exit 130.",
         .arguments = {kConfigFile, kNode},
         .applyOptions = true,
         .withAddressOption = true,
         .forceDescription = "Take the address even when another node answers from it.",
         .jsonOption = false,
         .run = runApply},
        {.name = "plan",
         .summary = "save a studio plan: every node by name, MAC pair and configuration",
         .description =
             "plan save FILE polls every node on the network of --from once and writes a studio\n"
             "plan (JSON): one entry per node with a name, its MAC pair and its configuration, as\n"
             "a node's configuration file holds it. New nodes are named \"Node 1\", \"Node "
             "2\"... by\n"
             "address; edit the names in the file (\"Cam 3\"). Saving over an existing plan "
             "keeps\n"
             "every name, and keeps the entries of planned nodes that did not answer (each named "
             "in\n"
             "a warning). 'tally-cli check --plan FILE' compares the nodes with the plan.",
         .arguments = {{"save", "The subcommand: save."},
                       {"FILE", "The plan to write; an existing plan keeps its names."}},
         .jsonOption = false,
         .run = runPlan},
    }};
    return kCommands;
}

}  // namespace

std::span<const CommandEntry> commands() {
    return table();
}

const CommandEntry* findCommand(std::string_view name) {
    for (const CommandEntry& command : table()) {
        if (command.name == name) return &command;
    }
    return nullptr;
}

}  // namespace tally::cli
