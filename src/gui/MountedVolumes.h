// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The volumes a user picks a work directory from, standing in for drive letters: the root
// folder, the home folder, and the mount points of removable and network volumes.
// The mount table is read by getmntent(3), which decodes its fields as the kernel escapes
// them, and nothing more: QStorageInfo::mountedVolumes() asks every volume for its size (a
// network share that no longer answers holds the window up) and leaves out those that report
// none (a ramfs under /media), which this list offers.

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class MountedVolumes {
public:
    // From a mount table in the form of /proc/self/mounts: "/", then home (when given), then
    // the mount points under /media, /run/media or /mnt and those of network file systems,
    // sorted, each once.
    static std::vector<std::string> FromMountTable(std::string_view mountTable,
                                                   const std::string& home);
    // The running system's volumes ($HOME as the home folder).
    static std::vector<std::string> Current();
    // The volume that holds the path: the longest volume that is the path or one of its
    // parents; "/" when none is.
    static std::string VolumeOf(const std::string& path, const std::vector<std::string>& volumes);
};

}  // namespace velmora
