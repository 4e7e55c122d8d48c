// SPDX-License-Identifier: GPL-3.0-or-later
#include "merge/TakeSourcePacket.h"

#include <array>
#include <unordered_set>
#include <vector>

#include "zip/ArchiveReader.h"
#include "base/AreaIndex.h"
#include "base/FolderFiles.h"
#include "base/InputFile.h"
#include "base/NameCase.h"
#include "merge/CopyReaderFiles.h"
#include "packet/RecordIo.h"

namespace velmora {
namespace {

constexpr std::array<std::string_view, 8> kReplyExtensions = {".new", ".upl", ".msg", ".olc",
                                                              ".pdq", ".upi", ".net", ".req"};
constexpr std::string_view kReaderMarksExtension = ".red";
// The longest file name the work area's file system takes (NAME_MAX on Linux).
constexpr std::size_t kMaxFileName = 255;

bool EndsWithIgnoringCase(std::string_view name, std::string_view end) {
    return name.size() > end.size() && EqualsIgnoreCase(name.substr(name.size() - end.size()), end);
}

// The bulletins the extracted .inf names; none when it cannot be read whole (the check that
// follows tells a short one). False when it exists but cannot be read at all.
bool NamedBulletins(const std::filesystem::path& area, const std::string& packetId,
                    std::vector<std::string>& names) {
    const auto infName = FindAreaFile(area, packetId + ".inf");
    if (!infName) return true;
    InputFile file(area / *infName);
    InfHeader header;
    const ReadResult read = ReadInfHeader(file, header);
    if (read == ReadResult::Failed) return false;
    if (read != ReadResult::Record) return true;
    for (std::size_t i = 0; i < kReaderFileCount; ++i) {
        if (auto name = ReaderFileName(header.readerFileEntry(i), packetId)) {
            names.push_back(std::move(*name));
        }
    }
    return true;
}

}  // namespace

bool IsLeftInSource(std::string_view name, std::string_view packetId) {
    for (const auto extension : kReplyExtensions) {
        if (EndsWithIgnoringCase(name, extension)) return true;
    }
    return EqualsIgnoreCase(name, std::string(packetId) + std::string(kReaderMarksExtension));
}

SourceTaken TakeSourcePacket(WorkAreas& areas, const std::filesystem::path& archive,
                             const std::filesystem::path& area, const std::string& packetId) {
    SourceTaken taken;
    const auto own = WorkAreas::packetMemberNames(packetId);
    taken.status = areas.unpackNamed(archive, area, own);
    if (!taken.status && taken.status.cause() != Status::Cause::Input) return taken;

    std::vector<std::string> named;
    if (!NamedBulletins(area, packetId, named)) {
        taken.status = Status::IoFail("cannot read " + (area / (packetId + ".inf")).string());
        return taken;
    }
    // The rest of what the archive holds, as extraction counts it: one member per name. Its
    // directory is let go before the unpack opens its own: with thousands of members each
    // takes megabytes.
    std::unordered_set<std::string> ownNames;
    for (const auto& name : own) ownNames.insert(AreaIndex::Folded(name));
    std::unordered_set<std::string> namedNames;
    for (const auto& name : named) namedNames.insert(AreaIndex::Folded(name));
    std::vector<std::string> others;
    {
        ArchiveReader reader;
        if (Status opened = reader.open(archive); !opened) {
            if (taken.status) taken.status = std::move(opened);
            return taken;
        }
        for (const ArchiveReader::Member* member : reader.counting()) {
            const auto folded = AreaIndex::Folded(member->bareName);
            if (ownNames.count(folded) != 0) continue;
            if (namedNames.count(folded) == 0 && IsLeftInSource(member->bareName, packetId)) {
                taken.leftInSource.push_back(member->bareName);
                continue;
            }
            // Not the work area's fault: a file of that name cannot exist.
            if (member->bareName.size() > kMaxFileName) {
                taken.unreadable = member->bareName;
                taken.why = "its name is too long for a file";
                return taken;
            }
            others.push_back(member->bareName);
        }
    }
    if (!others.empty()) {
        Status rest = areas.unpackNamed(archive, area, others);
        if (!rest && (taken.status || rest.cause() != Status::Cause::Input)) {
            taken.status = std::move(rest);
        }
    }
    if (taken.status || taken.status.cause() != Status::Cause::Input) return taken;

    // A member that did not come out: the first of them in the archive, and why.
    ArchiveReader reader;
    if (!reader.open(archive)) return taken;  // gone meanwhile: the failure found stands
    const AreaIndex present(area);
    for (const ArchiveReader::Member* member : reader.counting()) {
        const auto folded = AreaIndex::Folded(member->bareName);
        const bool wanted = ownNames.count(folded) != 0 || namedNames.count(folded) != 0 ||
                            !IsLeftInSource(member->bareName, packetId);
        if (!wanted || present.find(member->bareName)) continue;
        taken.unreadable = member->bareName;
        taken.why = reader.whyUnreadable(*member);
        break;
    }
    return taken;
}

}  // namespace velmora
