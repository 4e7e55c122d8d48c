// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The files of one folder read once and looked up by name without regard to case, so that
// work on many members never lists the folder again for each of them.

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace velmora {

class AreaIndex {
public:
    AreaIndex() = default;
    // The folder's files as ListAreaFiles gives them; an unreadable folder gives none.
    explicit AreaIndex(const std::filesystem::path& folder);

    // The file whose name equals name without regard to case: the exact spelling when it is
    // there, else the first in byte order (as FindAreaFile answers).
    std::optional<std::string> find(std::string_view name) const;
    // Every spelling of name present, in byte order.
    const std::set<std::string>* spellings(std::string_view name) const;
    // Records a file now present under this exact name.
    void add(const std::string& name);

    static std::string Folded(std::string_view name);

private:
    std::map<std::string, std::set<std::string>, std::less<>> byFolded_;
};

}  // namespace velmora
