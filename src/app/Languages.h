// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The languages a front end can speak: English, and every language with a catalogue
// (LANG/LC_MESSAGES/velmora.mo) in one of its locale folders. Owned by the front end, which
// loads a catalogue once, when a language first asks for it, and hands out Language values
// that share it; a Language outlives the Languages it came from.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/Language.h"

namespace velmora {

class Catalogue;

class Languages {
public:
    explicit Languages(std::vector<std::filesystem::path> localeFolders);

    // Where the catalogues are looked for, in order: "locale" beside the executable (the build
    // tree and a copy carried with its catalogues), the locale folder of a copy installed
    // under a prefix (the executable's folder, "..", share/locale), then the folder the build
    // installs them to.
    static std::vector<std::filesystem::path> Folders(
        const std::filesystem::path& executableFolder);
    // The file of a language's catalogue in a locale folder.
    static std::filesystem::path CatalogueFile(const std::filesystem::path& folder,
                                               std::string_view code);

    // True for English and for a language with a catalogue that can be read.
    bool has(std::string_view code);
    // The language of the code; English when there is no catalogue of it.
    Language byCode(std::string_view code);
    // The language a name of the settings or --lang selects: Italian for "Italiano" in any
    // case, else a language code that has a catalogue ("it", "de"), else English.
    Language named(std::string_view name);
    // The locale's language (LocaleLanguage), among those there are catalogues of.
    Language fromLocale(const char* language, const char* lcAll, const char* lcMessages,
                        const char* lang);
    Language fromEnvironment();

private:
    std::shared_ptr<const Catalogue> catalogue(std::string_view code);

    std::vector<std::filesystem::path> folders_;
    // Every code asked for, with its catalogue or none.
    std::map<std::string, std::shared_ptr<const Catalogue>, std::less<>> loaded_;
};

}  // namespace velmora
