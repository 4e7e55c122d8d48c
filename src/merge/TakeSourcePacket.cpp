// SPDX-License-Identifier: GPL-3.0-or-later
#include "merge/TakeSourcePacket.h"

#include <vector>

#include "merge/CopyReaderFiles.h"
#include "base/FolderFiles.h"
#include "base/InputFile.h"
#include "packet/RecordIo.h"

namespace velmora {

Status TakeSourcePacket(WorkAreas& areas, const std::filesystem::path& archive,
                        const std::filesystem::path& area, const std::string& packetId) {
    Status taken = areas.unpackNamed(archive, area, WorkAreas::packetMemberNames(packetId));
    if (!taken && taken.cause() != Status::Cause::Input) return taken;

    const auto infName = FindAreaFile(area, packetId + ".inf");
    if (!infName) return taken;
    const auto inf = area / *infName;
    // A header that cannot be read here would lose the bulletins without a word; a short
    // one is the packet's fault, and the check that follows says so.
    InputFile file(inf);
    InfHeader header;
    const ReadResult read = ReadInfHeader(file, header);
    if (read == ReadResult::Failed) return Status::IoFail("cannot read " + inf.string());
    if (read != ReadResult::Record) return taken;
    std::vector<std::string> readerFiles;
    for (std::size_t i = 0; i < kReaderFileCount; ++i) {
        if (auto name = ReaderFileName(header.readerFileEntry(i), packetId)) {
            readerFiles.push_back(std::move(*name));
        }
    }
    if (readerFiles.empty()) return taken;
    Status bulletins = areas.unpackNamed(archive, area, readerFiles);
    if (!bulletins && (taken || bulletins.cause() != Status::Cause::Input)) return bulletins;
    return taken;
}

}  // namespace velmora
