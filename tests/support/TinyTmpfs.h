// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small tmpfs mounted on a fresh folder, for a file system that fills up. Mounting needs
// root; without it (or when the mount fails) ok() is false and the test skips.

#include <cstddef>
#include <filesystem>

#include "support/TempDir.h"

namespace velmora::test {

class TinyTmpfs {
public:
    explicit TinyTmpfs(std::size_t bytes);
    ~TinyTmpfs();
    TinyTmpfs(const TinyTmpfs&) = delete;
    TinyTmpfs& operator=(const TinyTmpfs&) = delete;

    bool ok() const { return mounted_; }
    const std::filesystem::path& path() const { return dir_.path(); }

private:
    TempDir dir_;
    bool mounted_ = false;
};

}  // namespace velmora::test
