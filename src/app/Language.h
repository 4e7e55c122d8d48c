// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The language rule: Italian when the language name, in capitals, is "ITALIANO"; else English.
// Without a language in the settings (or on the command line), the locale chooses.

#include <string_view>

namespace velmora {

inline constexpr std::string_view kItalianName = "Italiano";
inline constexpr std::string_view kEnglishName = "Inglese";

bool IsItalian(std::string_view language);

// True when a locale name is Italian: "it", or "it" before a territory, code set or modifier
// ("it_IT.UTF-8", "it_CH", "it@euro").
bool IsItalianLocale(std::string_view locale);
// The language of the locale: the first non-empty of LC_ALL, LC_MESSAGES and LANG (the order
// in which POSIX lets them override each other for messages); Italiano when it is Italian,
// else Inglese. A null stands for a variable that is not set.
std::string_view LanguageOfLocale(const char* lcAll, const char* lcMessages, const char* lang);
// LanguageOfLocale() of this process's environment.
std::string_view LanguageFromEnvironment();

}  // namespace velmora
