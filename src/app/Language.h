// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The language rule: Italian when the language name, in capitals, is "ITALIANO"; else English.
// Without a language in the settings (or on the command line), the locale chooses. A Language
// is the language texts are worded in: its code and its catalogue, English (the texts as the
// program writes them) when it has none.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace velmora {

class Catalogue;

inline constexpr std::string_view kItalianName = "Italiano";
inline constexpr std::string_view kEnglishName = "Inglese";
inline constexpr std::string_view kEnglishCode = "en";
inline constexpr std::string_view kItalianCode = "it";

bool IsItalian(std::string_view language);

// True when a locale name is Italian: "it", or "it" before a territory, code set or modifier
// ("it_IT.UTF-8", "it_CH", "it@euro").
bool IsItalianLocale(std::string_view locale);
// The language part of a locale name: "it" of "it_IT.UTF-8", "pt_BR" of "pt_BR.UTF-8" with
// territory; empty for "C", "POSIX" and "C.UTF-8".
std::string LocaleLanguageCode(std::string_view locale, bool withTerritory = false);
// The code of the language the locale asks for, among those "have" says there is a catalogue
// of (English always is): the first of LANGUAGE's colon-separated list that is had (each
// "ll_CC" tried as it is, then as "ll"), else the first non-empty of LC_ALL, LC_MESSAGES and
// LANG (the order in which POSIX lets them override each other for messages) when it is had,
// else English. A null stands for a variable that is not set. LANGUAGE counts under the "C"
// locale too, where glibc would pass it over: it is set only to be followed.
std::string LocaleLanguage(const char* language, const char* lcAll, const char* lcMessages,
                           const char* lang, const std::function<bool(std::string_view)>& have);
// The settings' name for the locale's language among the window's two: Italiano when
// LocaleLanguage() with Italian had is Italian, else Inglese.
std::string_view LanguageOfLocale(const char* language, const char* lcAll, const char* lcMessages,
                                  const char* lang);
// LanguageOfLocale() of this process's environment.
std::string_view LanguageFromEnvironment();

class Language {
public:
    Language() = default;  // English
    Language(std::string code, std::shared_ptr<const Catalogue> catalogue);

    const std::string& code() const { return code_; }
    bool isItalian() const { return code_ == kItalianCode; }
    // The name the settings and --lang give it: Italiano, Inglese, else its code.
    std::string name() const;
    // The text in this language: the catalogue's translation of the English text, or the
    // English text itself.
    std::string_view text(std::string_view english) const;

private:
    std::string code_{kEnglishCode};
    std::shared_ptr<const Catalogue> catalogue_;
};

}  // namespace velmora
