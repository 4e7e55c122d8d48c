// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliLanguage.h"

#include "app/Languages.h"
#include "app/ProgramFolder.h"

namespace velmora {

Language CliLanguage(const std::optional<std::string>& lang) {
    // Asked for once a run: the catalogue read here lives on in the Language given back.
    Languages languages(Languages::Folders(ProgramFolder::ExecutableFolder()));
    return lang ? languages.named(*lang) : languages.fromEnvironment();
}

}  // namespace velmora
