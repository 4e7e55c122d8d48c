// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/AreaFiles.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "base/FaultInjector.h"

namespace fs = std::filesystem;

namespace velmora {

// Creates, renames and removes single files, and reduces member names to bare ones. RenameFile and
// RemoveFile ask the fault injector first and leave the disk untouched when it says to fail;
// RemoveQuietly does not ask, so cleaning up uses up no injected fault. A scratch file is created
// and closed at once: it reserves a name that the caller then fills or renames over.
std::optional<fs::path> MakeScratchFile(const fs::path& folder, std::string_view suffix) {
    std::string pattern = (folder / (std::string(kScratchPrefix) + "XXXXXX")).string();
    pattern += suffix;
    // mkstemps fills in the six X in place and needs the suffix length to find them: 4 for ".new".
    const int fd = ::mkstemps(pattern.data(), static_cast<int>(suffix.size()));
    if (fd < 0) return std::nullopt;
    ::close(fd);
    return fs::path(pattern);
}

std::string BareName(std::string_view memberName) {
    // "a/b\c:d.txt" gives "d.txt", and "dir/" gives an empty name.
    const auto cut = memberName.find_last_of("/\\:");
    const auto bare = cut == std::string_view::npos ? memberName : memberName.substr(cut + 1);
    if (bare == "." || bare == "..") return {};
    return std::string(bare);
}

bool RenameFile(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    return RenameFile(from, to, ec);
}

bool RenameFile(const fs::path& from, const fs::path& to, std::error_code& ec) {
    if (FaultInjector::shouldFail(FaultPoint::Rename)) {
        ec = std::make_error_code(std::errc::io_error);
        return false;
    }
    ec.clear();
    fs::rename(from, to, ec);
    return !ec;
}

bool RemoveFile(const fs::path& file, std::error_code& ec) {
    if (FaultInjector::shouldFail(FaultPoint::Remove)) {
        ec = std::make_error_code(std::errc::permission_denied);
        return false;
    }
    ec.clear();
    // A file that was not there gives false with ec clear, which tells it from a failed removal.
    return fs::remove(file, ec) && !ec;
}

void RemoveQuietly(const fs::path& file) {
    std::error_code ec;
    fs::remove(file, ec);
}

}  // namespace velmora
