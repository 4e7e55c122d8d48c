#include "merge/CopyReaderFiles.h"

#include <system_error>

#include "packet/PacketCheck.h"
#include "staging/Wildcard.h"

namespace velmora {
namespace {

// Scratch files start with this prefix, so an interrupted copy is never packed.
constexpr std::string_view kScratchPrefix = ".velmora-";

bool isOwnMember(std::string_view name, std::string_view packetId) {
    const std::string id(packetId);
    for (const char* ext : {".inf", ".mix", ".fti", ".dat", ".xti"}) {
        if (EqualsIgnoreCase(name, id + ext)) return true;
    }
    return EqualsIgnoreCase(name, "newfiles.bw");
}

// Copies through a scratch name and renames it over, so a failure never leaves half a file.
bool copyInto(const std::filesystem::path& from, const std::filesystem::path& folder,
              const std::string& name) {
    std::error_code ec;
    const auto part = folder / (std::string(kScratchPrefix) + name + ".part");
    if (!std::filesystem::copy_file(from, part, std::filesystem::copy_options::overwrite_existing,
                                    ec)) {
        std::filesystem::remove(part, ec);
        return false;
    }
    // Drop every other spelling of the name first: the packet must not hold two of them.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const auto existing = it->path().filename().string();
        if (existing != name && EqualsIgnoreCase(existing, name)) {
            std::error_code ignored;
            std::filesystem::remove(it->path(), ignored);
        }
    }
    std::filesystem::rename(part, folder / name, ec);
    if (ec) {
        std::filesystem::remove(part, ec);
        return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> ReaderFileName(std::string_view entry, std::string_view packetId) {
    const auto end = entry.find('\0');
    if (end == std::string_view::npos || end == 0) return std::nullopt;
    const auto name = entry.substr(0, end);
    if (name == "." || name == ".." || name.find_first_of("/\\:") != std::string_view::npos) {
        return std::nullopt;
    }
    if (isOwnMember(name, packetId)) return std::nullopt;
    return std::string(name);
}

std::vector<std::string> CopyReaderFiles(const InfHeader& sourceHeader,
                                         const std::filesystem::path& sourceArea,
                                         const std::filesystem::path& destinationArea,
                                         std::string_view packetId) {
    std::vector<std::string> copied;
    for (std::size_t i = 0; i < kReaderFileCount; ++i) {
        const auto name = ReaderFileName(sourceHeader.readerFileEntry(i), packetId);
        if (!name) continue;
        const auto from = FindMemberIgnoringCase(sourceArea, *name);
        if (!from) continue;
        const auto memberName = from->filename().string();
        if (copyInto(*from, destinationArea, memberName)) copied.push_back(memberName);
    }
    return copied;
}

}  // namespace velmora
