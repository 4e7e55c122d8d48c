// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Wildcard.h"

#include "base/NameCase.h"

namespace velmora {

// Compares case aside and remembers only the latest star, so it needs no recursion. An empty
// pattern matches nothing, not even an empty name.
bool WildcardMatch(std::string_view pattern, std::string_view name) {
    if (pattern.empty()) return false;
    if (pattern == "*.*" || pattern == "*") return true;
    // Iterative match with single-star backtracking.
    std::size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == '?' || FoldCase(pattern[p]) == FoldCase(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string_view::npos) {
            // The star takes one more character: "*.inf" on "a.b.inf" fails at b, then retries
            // until the star holds "a.b".
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace velmora
