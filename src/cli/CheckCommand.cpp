// SPDX-License-Identifier: GPL-3.0-or-later
#include <filesystem>
#include <iostream>

#include "cli/Commands.h"
#include "cli/PacketArchive.h"
#include "cli/ScratchFolder.h"
#include "packet/PacketCheck.h"
#include "staging/ArchiveControl.h"
#include "staging/PacketNames.h"

namespace velmora {

namespace fs = std::filesystem;

int CheckCommand(const std::vector<std::string>& args) {
    std::vector<std::string> operands;
    for (const auto& arg : args) {
        if (arg.rfind("--", 0) == 0 && arg.size() > 2) {
            std::cerr << "velmora-cli: unknown option " << arg << "\n" << kUsage;
            return 2;
        }
        operands.push_back(arg);
    }
    if (operands.size() != 1) {
        std::cerr << "velmora-cli check: needs one PACKET\n" << kUsage;
        return 2;
    }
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
