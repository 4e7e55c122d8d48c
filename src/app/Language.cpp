// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Language.h"

#include <cctype>
#include <cstdlib>

namespace velmora {

// Chooses between Italian and English from a language name or from the locale variables, where the
// first one set decides alone.
bool IsItalian(std::string_view language) {
    constexpr std::string_view kUpper = "ITALIANO";
    if (language.size() != kUpper.size()) return false;
    // The cast matters: toupper is undefined for negative char values, such as accented letters
    // may have.
    for (std::size_t i = 0; i < language.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(language[i])) != kUpper[i]) return false;
    }
    return true;
}

}  // namespace velmora

namespace velmora {

bool IsItalianLocale(std::string_view locale) {
    if (locale.substr(0, 2) != "it") return false;
    // Refuses longer codes that merely begin with "it", such as "ita".
    return locale.size() == 2 || locale[2] == '_' || locale[2] == '.' || locale[2] == '@';
}

std::string_view LanguageOfLocale(const char* lcAll, const char* lcMessages, const char* lang) {
    for (const char* value : {lcAll, lcMessages, lang}) {
        // With LC_ALL "C" and LANG "it_IT" the answer is Inglese, since LANG is not reached.
        if (value && *value) return IsItalianLocale(value) ? kItalianName : kEnglishName;
    }
    return kEnglishName;
}

std::string_view LanguageFromEnvironment() {
    return LanguageOfLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

}  // namespace velmora
