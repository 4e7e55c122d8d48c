#pragma once
// The archive control's Add: a new archive from the plain files of one folder, written
// beside the archive it replaces and renamed over it only once complete and closed.

#include <zip.h>

#include <filesystem>
#include <functional>
#include <string_view>

#include "packet/Status.h"

namespace velmora {

class ArchiveWriter {
public:
    explicit ArchiveWriter(std::function<void()> progress);

    // Writes every plain file of folder whose name matches pattern into archive (see
    // ArchiveControl). On failure archive is exactly as before and no scratch file is left.
    Status run(const std::filesystem::path& archive, const std::filesystem::path& folder,
               std::string_view pattern);

private:
    static void OnProgress(zip_t* archive, double done, void* state);

    std::function<void()> progress_;
};

}  // namespace velmora
