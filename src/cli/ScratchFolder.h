// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line's own program folder: a fresh temporary folder, removed on exit, so the
// window's work areas and settings are never touched.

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

private:
    std::filesystem::path path_;
};

}  // namespace velmora
