// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/NameCase.h"

#include <algorithm>
#include <cctype>

namespace velmora {

// Folds, compares and orders names without regard to case, byte by byte through tolower and so by
// the current C locale. Bytes pass through unsigned char because tolower is undefined for negative
// values other than EOF.
char FoldCase(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

std::string FoldCase(std::string_view name) {
    std::string folded(name);
    for (auto& c : folded) c = FoldCase(c);
    return folded;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return FoldCase(x) == FoldCase(y); });
}

bool LessIgnoringCase(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // Compared as unsigned, so bytes from 0x80 up sort after ASCII even where char is signed.
        return static_cast<unsigned char>(FoldCase(x)) < static_cast<unsigned char>(FoldCase(y));
    });
}

}  // namespace velmora
