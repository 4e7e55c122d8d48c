// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Languages.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "app/Catalogue.h"

#ifndef VELMORA_INSTALLED_LOCALE
// Finds catalogues on disk and turns a name, a code or the locale into a Language. The lookups all
// come down to catalogue(), which tries the folders in order and remembers the outcome for each
// code in loaded_. A code without a readable catalogue ends as English.
#define VELMORA_INSTALLED_LOCALE "/usr/share/locale"
#endif

namespace velmora {
namespace fs = std::filesystem;

Languages::Languages(std::vector<fs::path> localeFolders) : folders_(std::move(localeFolders)) {}

std::vector<fs::path> Languages::Folders(const fs::path& executableFolder) {
    std::vector<fs::path> folders;
    if (!executableFolder.empty()) {
        folders.push_back(executableFolder / "locale");
        // Normalised as text, without asking the disk: "/usr/bin" gives "/usr/share/locale". In
        // that form it can equal the installed folder below, which is then not listed twice.
        folders.push_back((executableFolder / ".." / "share" / "locale").lexically_normal());
    }
    const fs::path installed = VELMORA_INSTALLED_LOCALE;
    if (std::find(folders.begin(), folders.end(), installed) == folders.end()) {
        folders.push_back(installed);
    }
    return folders;
}

fs::path Languages::CatalogueFile(const fs::path& folder, std::string_view code) {
    return folder / std::string(code) / "LC_MESSAGES" / "velmora.mo";
}

std::shared_ptr<const Catalogue> Languages::catalogue(std::string_view code) {
    // English has no catalogue, and null also means none was found, which is why has() tests the
    // English code by itself.
    if (code == kEnglishCode) return nullptr;
    if (const auto known = loaded_.find(code); known != loaded_.end()) return known->second;
    std::shared_ptr<const Catalogue> found;
    for (const fs::path& folder : folders_) {
        const fs::path file = CatalogueFile(folder, code);
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) continue;
        // A catalogue that cannot be read is passed over, as gettext passes it over: the
        // next folder's, or the English texts.
        if (auto read = Catalogue::Load(file)) {
            found = std::move(read.value());
            break;
        }
    }
    // A miss is stored too, as null, so the folders are searched once per code. A catalogue
    // installed afterwards is not seen by this object.
    loaded_.emplace(std::string(code), found);
    return found;
}

bool Languages::has(std::string_view code) {
    return code == kEnglishCode || catalogue(code) != nullptr;
}

Language Languages::byCode(std::string_view code) {
    auto found = catalogue(code);
    if (!found) return Language();
    return Language(std::string(code), std::move(found));
}

Language Languages::named(std::string_view name) {
    if (IsItalian(name)) return byCode(kItalianCode);
    // A code: letters, an underscore and a territory at most ("de", "pt_BR").
    const bool code =
        !name.empty() && name.size() <= 8 && std::all_of(name.begin(), name.end(), [](char c) {
            // The text becomes a folder name in CatalogueFile, so dots and slashes are refused
            // here: "../de" selects English.
            return std::islower(static_cast<unsigned char>(c)) || c == '_' ||
                   std::isupper(static_cast<unsigned char>(c));
        });
    return code ? byCode(name) : Language();
}

Language Languages::fromLocale(const char* language, const char* lcAll, const char* lcMessages,
                               const char* lang) {
    const auto had = [this](std::string_view code) { return has(code); };
    // Trying a code through has() already loads its catalogue, so byCode takes the chosen one from
    // loaded_ without reading the file again.
    return byCode(LocaleLanguage(language, lcAll, lcMessages, lang, had));
}

Language Languages::fromEnvironment() {
    return fromLocale(std::getenv("LANGUAGE"), std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                      std::getenv("LANG"));
}

}  // namespace velmora
