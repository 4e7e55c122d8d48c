// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The commands of velmora-cli. Each takes the arguments after its name and returns the exit
// status: 0 done, 1 the operation stopped or changed nothing, 2 a usage error; merge 3 when
// DEST was rebuilt but some sources were refused. Each describes its options once, in its spec,
// for the parser and the help alike.

#include <string>
#include <vector>

#include "app/Translatable.h"
#include "cli/CommandLine.h"

namespace velmora {

inline constexpr int kExitSomeRefused = 3;
inline constexpr int kExitUsage = 2;

int MergeCommand(const std::vector<std::string>& args);
int PurgeCommand(const std::vector<std::string>& args);
// 0 when the packet could be read, 1 when not.
int InfoCommand(const std::vector<std::string>& args);
// 0 when the packet is sound, 1 when it has a fault or cannot be read.
int CheckCommand(const std::vector<std::string>& args);
// 0 when every packet was exported, 3 when some were not, 1 when none was.
int ExportCommand(const std::vector<std::string>& args);
// 0 when a message matched, 1 when none did or a packet cannot be read.
int SearchCommand(const std::vector<std::string>& args);

extern const CommandSpec kMergeSpec;
extern const CommandSpec kPurgeSpec;
extern const CommandSpec kInfoSpec;
extern const CommandSpec kCheckSpec;
extern const CommandSpec kExportSpec;
extern const CommandSpec kSearchSpec;

// The options merge and purge share.
inline constexpr OptionSpec kQuietOption{"quiet", 'q', "",
                                         N_("Prints only the result: no status texts.")};
inline constexpr OptionSpec kNoWaitOption{
    "no-wait", 0, "",
    N_("When another run (a window or velmora-cli) is working on DEST, or another program (a "
       "reader, a packer) holds DEST open as it is about to be replaced, gives up at once with "
       "exit status 1 instead of waiting for it.")};
inline constexpr OptionSpec kLangOption{
    "lang", 0, "NAME",
    N_("Texts in Italian when NAME is Italiano (any case), in the language of a catalogue when "
       "NAME is its code (it), else in English. Without it, the locale's language: the first of "
       "LANGUAGE (a colon-separated list) that has a catalogue, else that of the first set of "
       "LC_ALL, LC_MESSAGES, LANG.")};

}  // namespace velmora
