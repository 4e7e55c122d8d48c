// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The source list's entries from outside the work directory: packets the user added (Add...,
// a drop) and the purge's archive of the destination, offered for merging the purged mail
// back. An entry is the file's path, which a merge takes as it takes a name in the folder.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/Language.h"
#include "gui/FileListBox.h"

namespace velmora {

class OutsideSources {
public:
    // The entry that names the file in a list of folder's packets beside the archive: its
    // name when it lies in folder, the archive's entry when it is the archive, else its path,
    // which is added (once, however often it comes).
    std::string add(const std::filesystem::path& file, const std::filesystem::path& folder,
                    const std::filesystem::path& archive);
    // Another destination: what was added for the old one is not offered for the new one.
    void clear() { added_.clear(); }

    // The added files that are still there and not in folder, marked "+", then the archive,
    // when it exists, with its mark; each with its path as tooltip.
    std::vector<FileListBox::Outside> entries(const std::filesystem::path& folder,
                                              const std::filesystem::path& archive,
                                              const Language& language) const;

private:
    std::vector<std::string> added_;
};

}  // namespace velmora
