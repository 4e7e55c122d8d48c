// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TinyTmpfs.h"

#include <sys/mount.h>
#include <unistd.h>

#include <string>

namespace velmora::test {

// Mounts a size-limited tmpfs over the temporary folder when run as root, and detaches it on
// destruction.
TinyTmpfs::TinyTmpfs(std::size_t bytes) {
    if (::geteuid() != 0) return;
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    mounted_ = ::mount("velmora-test", dir_.path().c_str(), "tmpfs", 0, options.c_str()) == 0;
}

TinyTmpfs::~TinyTmpfs() {
    // Runs before dir_ is destroyed, so the folder is unmounted before its removal.
    if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
}

}  // namespace velmora::test
