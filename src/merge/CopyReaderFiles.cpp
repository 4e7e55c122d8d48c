// SPDX-License-Identifier: GPL-3.0-or-later
#include "merge/CopyReaderFiles.h"

#include <cerrno>
#include <system_error>

#include "base/FileCopy.h"
#include "base/FolderFiles.h"
#include "base/NameCase.h"
#include "base/AreaFiles.h"

namespace velmora {
namespace {

// Whole names are compared: for the packet ABC, abc.INF is its own while ABC.TXT is not.
bool isOwnMember(std::string_view name, std::string_view packetId) {
    const std::string id(packetId);
    for (const char* ext : {".inf", ".mix", ".fti", ".dat", ".xti"}) {
        if (EqualsIgnoreCase(name, id + ext)) return true;
    }
    return EqualsIgnoreCase(name, "newfiles.bw");
}

// The copy goes in first; the other spellings of the name go only once it is in place.
Status copyInto(const std::filesystem::path& from, const std::filesystem::path& folder,
                const std::string& name) {
    if (Status copied = CopyFileInto(from, folder, name); !copied) return copied;
    // No status is taken from the removal, so another spelling that stays behind does not fail the
    // copy.
    for (const auto& other : OtherSpellings(folder, name)) RemoveQuietly(folder / other);
    return Status::Ok();
}

}  // namespace

Status CopyFileInto(const std::filesystem::path& from, const std::filesystem::path& folder,
                    const std::string& name) {
    // The scratch file is made in the destination folder itself, so that the rename below stays
    // within one folder and need not move data between volumes. Both failures after this point
    // remove it again.
    const auto part = MakeScratchFile(folder, ".part");
    if (!part) return Status::IoFail("cannot create a file in " + folder.string(), errno);
    if (Status copied =
            CopyWholeFile(from, *part, "cannot copy " + name + " to " + folder.string());
        !copied) {
        RemoveQuietly(*part);
        return copied;
    }
    std::error_code ec;
    if (!RenameFile(*part, folder / name, ec)) {
        RemoveQuietly(*part);
        return Status::IoFail("cannot put " + name + " in place in " + folder.string(), ec.value());
    }
    return Status::Ok();
}

std::optional<std::string> ReaderFileName(std::string_view entry, std::string_view packetId) {
    const auto end = entry.find('\0');
    if (end == std::string_view::npos || end == 0) return std::nullopt;
    const auto name = entry.substr(0, end);
    // Callers join the name to an area's path, and a separator or a drive in it could lead out of
    // that folder.
    if (name == "." || name == ".." || name.find_first_of("/\\:") != std::string_view::npos) {
        return std::nullopt;
    }
    if (isOwnMember(name, packetId)) return std::nullopt;
    return std::string(name);
}

Status CopyReaderFiles(const InfHeader& sourceHeader, const std::filesystem::path& sourceArea,
                       const std::filesystem::path& destinationArea, std::string_view packetId,
                       std::vector<std::string>* copied) {
    // An entry that repeats an earlier one is copied again over the first copy, and its name is
    // added to copied twice.
    for (std::size_t i = 0; i < kReaderFileCount; ++i) {
        const auto name = ReaderFileName(sourceHeader.readerFileEntry(i), packetId);
        if (!name) continue;
        // The spelling found in the source area, not the one in the header, is used for the copy
        // and reported in copied.
        const auto held = FindAreaFile(sourceArea, *name);
        if (!held) continue;
        if (auto status = copyInto(sourceArea / *held, destinationArea, *held); !status) {
            return status;
        }
        if (copied) copied->push_back(*held);
    }
    return Status::Ok();
}

}  // namespace velmora
