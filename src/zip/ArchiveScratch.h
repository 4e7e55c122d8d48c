// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The scratch file a new archive is written into, beside the archive it will replace, and
// what it takes over from that archive before it is renamed over it.
//
// Its name is ".velmora-" + the archive's name + "-" + six characters + ".tmp": hidden, never
// listed nor taken as a packet, and known as the archive's own. Only a run that holds the
// archive's lock writes one, so any found by a later holder was left by a run that died.

#include <filesystem>
#include <optional>

#include "base/Status.h"

namespace velmora {

struct ArchiveScratchFile {
    std::filesystem::path path;
    int fd = -1;  // open for writing; the caller closes it
};

// Creates the scratch file, new (never an existing file, nor through a link). It is readable
// by its owner only while the archive it replaces is there; a brand-new archive gets the
// permissions of any new file under the umask.
std::optional<ArchiveScratchFile> CreateArchiveScratch(const std::filesystem::path& archive);

// Whether a new archive written by this user can take the owner and group of the archive it
// replaces (root can; anyone else only their own file in a group of theirs). A failure naming
// both when not: the packet is never handed to another owner or left with rights it lacked.
Status CanKeepArchiveOwnership(const std::filesystem::path& archive);

// Gives the complete scratch file the owner, group and permission bits of the archive it
// will replace, if that is there. A failure (Io, with the system's words) when the owner, the
// group or the permissions cannot be set.
Status TakeArchiveOwnership(int fd, const std::filesystem::path& archive);

// Removes the archive's scratch files left behind by runs that ended before they could.
void RemoveStaleArchiveScratch(const std::filesystem::path& archive);

}  // namespace velmora
