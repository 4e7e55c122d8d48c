// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/AreaIndex.h"

#include "base/FolderFiles.h"
#include "base/NameCase.h"

namespace velmora {

// Looks up a folder's files by name regardless of case, through a map from each folded name to the
// spellings found. The folder is listed once, here; later files are known only through add().
AreaIndex::AreaIndex(const std::filesystem::path& folder) {
    for (const auto& name : ListAreaFiles(folder)) add(name);
}

std::string AreaIndex::Folded(std::string_view name) {
    return FoldCase(name);
}

const std::set<std::string>* AreaIndex::spellings(std::string_view name) const {
    const auto it = byFolded_.find(Folded(name));
    return it == byFolded_.end() ? nullptr : &it->second;
}

std::optional<std::string> AreaIndex::find(std::string_view name) const {
    const auto* names = spellings(name);
    if (!names) return std::nullopt;
    // The exact spelling wins, otherwise the first in sort order: with "A.txt" and "a.txt"
    // present, "a.TXT" finds "A.txt".
    if (const auto exact = names->find(std::string(name)); exact != names->end()) return *exact;
    return *names->begin();
}

void AreaIndex::add(const std::string& name) {
    byFolded_[Folded(name)].insert(name);
}

}  // namespace velmora
