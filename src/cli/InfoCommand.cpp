// SPDX-License-Identifier: GPL-3.0-or-later
#include <iostream>

#include "app/HeldSourcesRun.h"
#include "app/Clock.h"
#include "app/PacketInfoReader.h"
#include "app/ProgramFolder.h"
#include "app/Translatable.h"
#include "cli/CliLanguage.h"
#include "cli/Commands.h"
#include "cli/InfoReport.h"
#include "cli/ScratchFolder.h"

namespace velmora {

namespace {

// Reads one packet and prints what it holds, as a table or as one JSON document. InfoCommand
// checks the command line, reads the packet, looks up the sources held for it and passes both to
// WriteInfoText or WriteInfoJson. A single Status runs through reading and writing, so a failure
// in either ends in the same message and exit status 1.
const OptionSpec kInfoOptions[] = {
    {"json", 0, "",
     N_("One JSON document with the same and one entry per message (area, number, from, to, "
     "subject, date, textLength, and the reader's flags: read, replied, marked).")},
    {"text", 0, "",
     N_("With --json: each message's text too, in UTF-8 as a reader shows it, without its kludge "
     "lines (the packet's texts are unpacked into a temporary folder for it).")},
};

}  // namespace

const CommandSpec kInfoSpec{
    "info",
    "[--json [--text]] PACKET",
    N_("Shows what PACKET holds, read from the archive in place: the packet id, the login name, "
    "system name, host address (zone:net/node.point) and packet version of its header; each "
    "area with its number, tag, title, message count and personal count (from the message "
    "index), the total; the archive's members with their sizes; the merged sources held for "
    "PACKET (see merge --delete-sources), each with the time it was held, where it was and "
    "the held file. Texts are shown in UTF-8.\n"
    "Exit status 0, or 1 when the packet cannot be read (the reason on standard error)."),
    kInfoOptions,
};

int InfoCommand(const std::vector<std::string>& args) {
    const ParsedCommandLine line = ParseCommandLine(kInfoSpec, args);
    if (const auto answered = AnswerUsageOrHelp(kInfoSpec, line)) return *answered;
    const bool json = line.has("json");
    const bool texts = line.has("text");
    // Refused rather than ignored, since the table has no place for message texts.
    if (texts && !json) return UsageError(kInfoSpec, line.language(), N_("--text goes with --json"));
    const std::vector<std::string>& operands = line.operands();
    if (operands.size() != 1) return UsageError(kInfoSpec, line.language(), N_("needs one PACKET"));

    PacketInfoReader packet;
    Status status = packet.read(operands[0]);
    if (status) {
        // Looked up only once the packet has been read, and by the operand as typed. The folder is
        // derived from the program's own state folder.
        const auto held = HeldSourcesFor(
            ProgramFolder::HeldFolder(ProgramFolder::Resolve().state), operands[0]);
        if (json) {
            if (texts) {
                // Made only when texts are asked for. It belongs to this block, so the writing
                // that unpacks into it has to happen inside the block too.
                ScratchFolder scratch;
                if (!scratch.ok()) {
                    std::cerr << "velmora-cli: " << line.language().text(N_("cannot create a temporary folder"))
                              << "\n";
                    return 1;
                }
                const InfoTexts source{operands[0], scratch.path() / "packet"};
                // The non-null pointer is what makes WriteInfoJson include the texts; the other
                // call passes null.
                status = WriteInfoJson(std::cout, packet, SystemClock().today(), &source, held);
            } else {
                status = WriteInfoJson(std::cout, packet, SystemClock().today(), nullptr, held);
            }
        } else {
            WriteInfoText(std::cout, packet, held, line.language());
        }
    }
    // Done on failure as well, so that a document cut short by a failed reading is pushed out
    // before the reason is given.
    std::cout << std::flush;
    if (!status) {
        std::cerr << "velmora-cli info: " << SayDetail(line.language(), status.detail()) << "\n";
        return 1;
    }
    return 0;
}

}  // namespace velmora
