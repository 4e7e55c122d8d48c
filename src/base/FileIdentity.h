// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which file a path names, links followed: two paths name the same file when they reach the
// same device and inode, whatever their spelling (a hard link, another case of the name on a
// file system that ignores case, a link).

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>

namespace velmora {

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;

    bool operator==(const FileIdentity&) const = default;
    bool operator<(const FileIdentity& other) const {
        return device != other.device ? device < other.device : inode < other.inode;
    }
};

// A file as it stands, links followed: which file it is, its size and its modification time.
// What tells one file from another put in its place, or from itself rewritten.
struct FileState {
    FileIdentity identity;
    bool regular = false;  // a regular file, not a folder or a device
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;  // nanoseconds since the epoch

    bool operator==(const FileState&) const = default;
};

enum class Links { Followed, NotFollowed };

// nullopt when the path names nothing that can be reached. With Links::NotFollowed a link is
// taken as itself: never a regular file.
std::optional<FileState> StateOf(const std::filesystem::path& path, Links links = Links::Followed);
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path);

// The path of the file itself: absolute, every link followed as far as it leads (a missing
// last part kept as given). A packet is locked and replaced by this path, so that a link to it
// is one packet with it, and stays a link. The path as given when it cannot be resolved.
std::filesystem::path ResolvedPacketPath(const std::filesystem::path& path);

// True when both name the same file; when either cannot be reached, when the paths are the
// same text.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace velmora
