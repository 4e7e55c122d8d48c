// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/FileIdentity.h"

#include <sys/stat.h>

#include <system_error>

namespace velmora {

// With links followed a symbolic link is described by its target; otherwise lstat describes the
// link itself, which then counts as not regular. A failed call, as for a missing file, gives
// nullopt.
std::optional<FileState> StateOf(const std::filesystem::path& path, Links links) {
    struct stat st {};
    const int got =
        links == Links::Followed ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
    if (got != 0) return std::nullopt;
    // The time becomes one count of nanoseconds: 2 s and 5 ns give 2000000005.
    return FileState{FileIdentity{st.st_dev, st.st_ino}, S_ISREG(st.st_mode),
                     static_cast<std::uint64_t>(st.st_size),
                     std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec};
}

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path) {
    const auto state = StateOf(path);
    if (!state) return std::nullopt;
    return state->identity;
}

std::filesystem::path ResolvedPacketPath(const std::filesystem::path& path) {
    std::error_code ec;
    // weakly_canonical resolves the part of the path that exists and keeps the rest, so a file not
    // yet created also gets a path.
    auto resolved = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
    if (ec) return path;
    return resolved;
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    const auto first = IdentityOf(a);
    const auto second = IdentityOf(b);
    // Device and inode decide, so two hard links to one file are the same; the spelling counts
    // only when either path cannot be examined.
    if (first && second) return *first == *second;
    return a == b;
}

}  // namespace velmora
