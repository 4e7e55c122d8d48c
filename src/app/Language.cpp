// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Language.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "app/Catalogue.h"

namespace velmora {

// Picks a language from a name or from the locale variables, and words texts in it. LocaleLanguage
// goes through the variables by precedence, cuts each value to a code with LocaleLanguageCode and
// asks the caller's predicate whether that code can be had. LanguageOfLocale makes the same walk
// with Italian alone on offer besides English. A Language then pairs a code with a shared
// catalogue, which text() asks first.
bool IsItalian(std::string_view language) {
    constexpr std::string_view kUpper = "ITALIANO";
    if (language.size() != kUpper.size()) return false;
    for (std::size_t i = 0; i < language.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(language[i])) != kUpper[i]) return false;
    }
    return true;
}

bool IsItalianLocale(std::string_view locale) {
    if (locale.substr(0, 2) != "it") return false;
    // The length is tested first, so locale[2] is read only when there is a third character; "ita"
    // is refused.
    return locale.size() == 2 || locale[2] == '_' || locale[2] == '.' || locale[2] == '@';
}

std::string LocaleLanguageCode(std::string_view locale, bool withTerritory) {
    // "it_IT.UTF-8" is cut to "it_IT" with the territory and to "it" without it. With no
    // separator, end is npos and substr takes the whole name.
    const std::size_t end = locale.find_first_of(withTerritory ? ".@" : "_.@");
    const std::string_view code = locale.substr(0, end);
    if (code == "C" || code == "POSIX") return {};
    return std::string(code);
}

std::string LocaleLanguage(const char* language, const char* lcAll, const char* lcMessages,
                           const char* lang, const std::function<bool(std::string_view)>& have) {
    const auto had = [&have](std::string_view code) {
        return code == kEnglishCode || (!code.empty() && have(code));
    };
    std::string_view list = language ? language : "";
    while (!list.empty()) {
        const std::string_view entry = list.substr(0, list.find(':'));
        // Drops the entry and its colon. The last entry has no colon, so min stops at the end: for
        // "it", 2 rather than 3.
        list.remove_prefix(std::min(list.size(), entry.size() + 1));
        for (const bool territory : {true, false}) {
            const std::string code = LocaleLanguageCode(entry, territory);
            if (had(code)) return code;
        }
    }
    for (const char* value : {lcAll, lcMessages, lang}) {
        if (!value || !*value) continue;
        for (const bool territory : {true, false}) {
            const std::string code = LocaleLanguageCode(value, territory);
            if (had(code)) return code;
        }
        // Only the first variable that is set counts. With LC_ALL "de_DE", LANG "it_IT" and no
        // German to be had, the result is English, not Italian.
        break;
    }
    return std::string(kEnglishCode);
}

std::string_view LanguageOfLocale(const char* language, const char* lcAll, const char* lcMessages,
                                  const char* lang) {
    const auto italian = [](std::string_view code) { return code == kItalianCode; };
    return LocaleLanguage(language, lcAll, lcMessages, lang, italian) == kItalianCode
               ? kItalianName
               : kEnglishName;
}

std::string_view LanguageFromEnvironment() {
    return LanguageOfLocale(std::getenv("LANGUAGE"), std::getenv("LC_ALL"),
                            std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

Language::Language(std::string code, std::shared_ptr<const Catalogue> catalogue)
    : code_(std::move(code)), catalogue_(std::move(catalogue)) {}

std::string Language::name() const {
    if (isItalian()) return std::string(kItalianName);
    if (code_ == kEnglishCode) return std::string(kEnglishName);
    return code_;
}

std::string_view Language::text(std::string_view english) const {
    if (catalogue_) {
        if (const auto translated = catalogue_->find(english)) return *translated;
    }
    // A text given a context (NC_) is the context, the byte 4 and the text.
    const std::size_t mark = english.find('\004');
    // Without a translation the context must not reach the user, so only what follows the mark is
    // returned.
    return mark == std::string_view::npos ? english : english.substr(mark + 1);
}

}  // namespace velmora
