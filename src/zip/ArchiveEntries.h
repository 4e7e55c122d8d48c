// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every reader of a packet archive needs from libzip: opening it for reading with a
// readable error, and telling plain files from folders, links and devices.

#include <zip.h>

#include <filesystem>
#include <memory>
#include <string_view>

#include "base/Status.h"

namespace velmora {

struct ArchiveDiscarder {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ReadArchive = std::unique_ptr<zip_t, ArchiveDiscarder>;

// Opens the archive read-only; on failure the status says why.
ReadArchive OpenArchiveForReading(const std::filesystem::path& path, Status& status);

// True for entries that are plain files: not folders, links, devices or pipes.
bool IsPlainArchiveFile(zip_t* archive, zip_uint64_t index, std::string_view name);

}  // namespace velmora
