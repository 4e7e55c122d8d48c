// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The language of velmora-cli's texts: --lang when given (Italiano, Inglese, or the code of a
// language with a catalogue), else the locale's (LANGUAGE, LC_ALL, LC_MESSAGES, LANG).

#include <optional>
#include <string>

#include "app/Language.h"

namespace velmora {

Language CliLanguage(const std::optional<std::string>& lang = std::nullopt);

}  // namespace velmora
