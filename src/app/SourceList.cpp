// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SourceList.h"

#include <algorithm>
#include <filesystem>

#include "base/NameCase.h"
#include "base/Wildcard.h"
#include "staging/PacketNames.h"

namespace velmora {

// Builds the source list in three steps: walk the folder, keep the entries that pass the filters,
// sort them, with the pattern coming from the destination packet through SourcePattern.
std::vector<std::string> ListSourcePackets(const std::string& folder, const std::string& pattern) {
    std::vector<std::string> names;
    std::error_code ec;
    // The error-code overloads keep the walk from throwing; a failure midway ends it, and the
    // names found so far are returned.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const auto name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        if (WildcardMatch(pattern, name)) names.push_back(name);
    }
    // Directory iteration comes in no set order, so the sort gives a stable list.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return LessIgnoringCase(a, b); });
    return names;
}

std::string SelectionCountText(int count) {
    return "( " + std::to_string(count) + " Sel.)";
}

std::string SourcePattern(const std::string& destinationPacket, bool noneAsNonePattern) {
    return SourcePatternForDestination(destinationPacket, noneAsNonePattern);
}

}  // namespace velmora
