// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line's own program folder: a fresh temporary folder, removed on exit, so the
// window's work areas and settings are never touched. It holds a lock file that its process
// keeps locked (flock) while it lives; the kernel lets go when the process ends, however it
// ends. Making one first removes the folders whose process is gone (a killed run's scratch,
// hundreds of megabytes on a /tmp that may be memory).

#include <filesystem>

namespace velmora {

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    bool ok() const { return !path_.empty(); }
    const std::filesystem::path& path() const { return path_; }

    // Removes, from base, the scratch folders of ours whose process is gone.
    static void RemoveStale(const std::filesystem::path& base);

private:
    std::filesystem::path path_;
    int lock_ = -1;  // the open, locked lock file
};

}  // namespace velmora
