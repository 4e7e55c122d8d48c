// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/FolderFiles.h"

#include <algorithm>
#include <system_error>

#include "base/NameCase.h"

namespace fs = std::filesystem;

namespace velmora {
namespace {

// Whether the entry counts as a file of the folder; a link is judged as the link itself.
bool IsAreaFile(const fs::directory_entry& entry) {
    std::error_code ec;
    // The link test is needed because is_regular_file follows a link and would accept one that
    // points to a file.
    if (entry.is_symlink(ec) || !entry.is_regular_file(ec)) return false;
    return !IsScratchName(entry.path().filename().string());
}

// The better of two spellings found for name: the exact one, else the first in byte order.
bool Better(const std::string& candidate, const std::optional<std::string>& found,
            std::string_view name) {
    if (!found) return true;
    // An exact spelling is final, so the order in which the folder yields its entries cannot
    // change the result. Looking for "a.inf" among "A.INF" and "A.inf" gives "A.INF", as 'I' sorts
    // before 'i'.
    if (*found == name) return false;
    return candidate == name || candidate < *found;
}

}  // namespace

bool IsScratchName(std::string_view name) {
    // substr stops at the end of a short name, which then simply compares unequal.
    return name.substr(0, kScratchPrefix.size()) == kScratchPrefix;
}

std::vector<std::string> ListAreaFiles(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // An error ends the walk without being reported: an unreadable folder gives an empty list, and
    // a failure midway gives the names read so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (IsAreaFile(*it)) names.push_back(it->path().filename().string());
    }
    // Directory order is unspecified; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

// One walk of the folder serves all the names. Slot k answers names[k] and stays empty when
// nothing matches, so a name given twice is answered twice.
std::vector<std::optional<std::string>> FindAreaFiles(const fs::path& folder,
                                                      const std::vector<std::string>& names) {
    std::vector<std::optional<std::string>> found(names.size());
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const auto candidate = it->path().filename().string();
        bool judged = false, isFile = false;
        for (std::size_t k = 0; k < names.size(); ++k) {
            if (!EqualsIgnoreCase(candidate, names[k]) || !Better(candidate, found[k], names[k])) {
                continue;
            }
            // The file type is looked up only once a spelling would be taken, and at most once per
            // entry however many names it matches.
            if (!judged) {
                isFile = IsAreaFile(*it);
                judged = true;
            }
            if (isFile) found[k] = candidate;
        }
    }
    return found;
}

std::optional<std::string> FindAreaFile(const fs::path& folder, std::string_view name) {
    // One name in gives one slot out, so front() always has an element.
    return FindAreaFiles(folder, {std::string(name)}).front();
}

std::vector<std::string> OtherSpellings(const fs::path& folder, std::string_view name) {
    std::vector<std::string> others;
    for (auto& file : ListAreaFiles(folder)) {
        if (file != name && EqualsIgnoreCase(file, name)) others.push_back(std::move(file));
    }
    return others;
}

}  // namespace velmora
