// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The language of velmora-cli's texts: --lang when given (Italiano, Inglese, or the code of a
// language with a catalogue), else the locale's (LANGUAGE, LC_ALL, LC_MESSAGES, LANG).

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "app/Language.h"

namespace velmora {

Language CliLanguage(const std::optional<std::string>& lang = std::nullopt);

// The text in the language, each "%s" in it replaced by the next of the values (msgfmt
// --check holds a translation to the same number of them).
std::string Say(const Language& language, std::string_view english,
                std::initializer_list<std::string_view> values = {});

// A failure's technical detail with its lead worded in the language: "cannot open FILE: why"
// and the like, as the lower layers write them. The rest (the file, the system's error) stays
// as it is.
std::string SayDetail(const Language& language, const std::string& detail);

}  // namespace velmora
