// SPDX-License-Identifier: GPL-3.0-or-later
#include <filesystem>
#include <iostream>
#include <iterator>
#include <string>

#include "cli/Commands.h"
#include "cli/PacketArchive.h"
#include "cli/ScratchFolder.h"
#include "packet/PacketCheck.h"
#include "staging/ArchiveControl.h"
#include "staging/PacketNames.h"

namespace velmora {

namespace fs = std::filesystem;

namespace {

// The kinds named as the check prints them, from the one list of kinds.
std::string CheckDescription() {
    std::string kinds;
    const std::size_t count = std::size(kPacketFaultKinds);
    for (std::size_t i = 0; i < count; ++i) {
        kinds += FaultKindName(kPacketFaultKinds[i]);
        kinds += i + 2 < count ? ", " : i + 1 < count ? " or " : "";
    }
    return "Judges PACKET as merge and purge judge a packet before they write: its .inf, .mix, "
           ".fti and .dat under the archive's own name (the part before the first dot, any "
           "case), the record lengths its header declares, the .fti against the counts of the "
           ".mix, every text inside the .dat, the length of the .xti, the areas of the .mix in "
           "the order of the .inf, each area listed once, no more personal messages than "
           "messages. Prints one line per fault, \"KIND: detail\", KIND one of " +
           kinds +
           "; a fault that merge and purge get past ends in \"(merge and purge go on)\". "
           "Prints \"ok\" when the packet is sound.\n"
           "Exit status 0 when sound, 1 when not, when PACKET is no readable archive, when it "
           "would unpack to far more than any packet needs, or when it cannot be unpacked here "
           "(no space, say: the reason on standard error).";
}

const std::string kCheckDescription = CheckDescription();

}  // namespace

const CommandSpec kCheckSpec{"check", "PACKET", kCheckDescription, {}};

int CheckCommand(const std::vector<std::string>& args) {
    const ParsedCommandLine line = ParseCommandLine(kCheckSpec, args);
    if (!line.error().empty()) return UsageError(kCheckSpec, line.error());
    if (line.helpAsked()) {
        std::cout << CommandHelp(kCheckSpec);
        return 0;
    }
    const std::vector<std::string>& operands = line.operands();
    if (operands.size() != 1) return UsageError(kCheckSpec, "needs one PACKET");
    const fs::path archive = operands[0];

    // An archive that cannot be opened at all is no packet to judge.
    PacketArchive readable;
    if (Status opened = readable.open(archive); !opened) {
        std::cerr << "velmora-cli check: " << opened.detail() << "\n";
        return 1;
    }
    ScratchFolder scratch;
    if (!scratch.ok()) {
        std::cerr << "velmora-cli: cannot create a temporary folder\n";
        return 1;
    }

    // Unpacked as the engines unpack a packet; a member that does not come out is a fault
    // of its own, and then shows as missing too, as it would to them.
    const fs::path folder = scratch.path() / "packet";
    ArchiveControl control;
    control.setArchive(archive);
    control.setFolder(folder);
    control.setFileSpec("*.*");
    const Status unpacked = control.setAction(ArchiveControl::Action::Extract);
    // Our own side failing says nothing of the packet; an archive that would unpack to far
    // more than a packet needs is refused by merge and purge before they look inside.
    if (unpacked.ioFailure()) {
        std::cerr << "velmora-cli check: cannot judge the packet: " << unpacked.detail() << "\n";
        return 1;
    }
    if (unpacked.cause() == Status::Cause::Bound) {
        std::cerr << "velmora-cli check: refused, as merge and purge refuse it: "
                  << unpacked.detail() << "\n";
        return 1;
    }

    std::vector<PacketFault> faults;
    if (!unpacked) faults.push_back({PacketFaultKind::UnreadableMember, unpacked.detail()});
    const auto result = CheckPacket(folder, PacketId(archive.filename().string()));
    faults.insert(faults.end(), result.faults.begin(), result.faults.end());

    for (const auto& fault : faults) {
        std::cout << FaultKindName(fault.kind) << ": " << fault.detail;
        if (!BlocksEngines(fault.kind)) std::cout << " (merge and purge go on)";
        std::cout << '\n';
    }
    if (faults.empty()) std::cout << "ok\n";
    std::cout << std::flush;
    return faults.empty() ? 0 : 1;
}

}  // namespace velmora
