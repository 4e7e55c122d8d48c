// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Language.h"

#include <cctype>

namespace velmora {

bool IsItalian(std::string_view language) {
    constexpr std::string_view kUpper = "ITALIANO";
    if (language.size() != kUpper.size()) return false;
    for (std::size_t i = 0; i < language.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(language[i])) != kUpper[i]) return false;
    }
    return true;
}

}  // namespace velmora
