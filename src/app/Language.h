// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The language rule: Italian when the language name, in capitals, is "ITALIANO"; else English.

#include <string_view>

namespace velmora {

inline constexpr std::string_view kItalianName = "Italiano";
inline constexpr std::string_view kEnglishName = "Inglese";

bool IsItalian(std::string_view language);

}  // namespace velmora
