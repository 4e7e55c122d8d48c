// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ArchiveCheck.h"

#include "zip/ArchiveControl.h"
#include "zip/ArchiveReader.h"
#include "staging/PacketNames.h"

namespace velmora {

Status OpenableArchive(const std::filesystem::path& archive) {
    ArchiveReader reader;
    return reader.open(archive);
}

ArchiveCheck CheckArchive(const std::filesystem::path& archive, std::string_view name,
                          const std::filesystem::path& folder) {
    ArchiveCheck check;
    check.packetId = PacketId(name);
    ArchiveControl control;
    control.setArchive(archive);
    control.setFolder(folder);
    control.setFileSpec("*.*");
    const Status unpacked = control.setAction(ArchiveControl::Action::Extract);
    // Our own side failing says nothing of the packet; an archive that would unpack to far
    // more than a packet needs is refused by merge and purge before they look inside.
    if (unpacked.ioFailure()) {
        check.outcome = ArchiveCheck::Outcome::CannotJudge;
        check.detail = unpacked.detail();
        return check;
    }
    if (unpacked.cause() == Status::Cause::Bound) {
        check.outcome = ArchiveCheck::Outcome::Refused;
        check.detail = unpacked.detail();
        return check;
    }
    // A member that does not come out is a fault of its own, and then shows as missing too,
    // as it would to the engines.
    if (!unpacked) check.faults.push_back({PacketFaultKind::UnreadableMember, unpacked.detail()});
    auto result = CheckPacket(folder, check.packetId);
    for (auto& fault : result.faults) check.faults.push_back(std::move(fault));
    return check;
}

}  // namespace velmora
