// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Settings.h"

#include <system_error>

#include "app/IniFile.h"
#include "app/Language.h"
#include "packet/FolderFiles.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLanguageKey = "Lingua";
constexpr const char* kWorkDirectoryKey = "Percorso";
constexpr const char* kDestinationKey = "Destinazione";

// The settings file of the folder. Its name is matched without regard to case, as a copy
// brought over from another system may be called VELMORA.INI; a new one is Velmora.ini. The
// file of the exact name is taken as any program takes its settings file, a link followed.
fs::path settingsFile(const fs::path& programFolder) {
    const fs::path exact = programFolder / kSettingsFileName;
    std::error_code ec;
    if (fs::is_regular_file(exact, ec)) return exact;
    const auto found = FindAreaFile(programFolder, kSettingsFileName);
    return found ? programFolder / *found : exact;
}

}  // namespace

std::string Settings::padded(const std::string& value, std::size_t width) {
    std::string out = value.substr(0, width);
    out.resize(width, ' ');
    return out;
}

std::string Settings::paddedWhole(const std::string& value, std::size_t width) {
    return value.size() >= width ? value : padded(value, width);
}

void Settings::setLanguage(const std::string& value) {
    language = value;
    languageField = padded(value, kLanguageFieldWidth);
}

void Settings::setWorkDirectory(const std::string& value) {
    workDirectory = value;
    workDirectoryField = paddedWhole(value, kPathFieldWidth);
}

void Settings::setDestinationPacket(const std::string& value) {
    destinationPacket = value;
    destinationField = paddedWhole(value, kPathFieldWidth);
}

void Settings::load(const fs::path& settingsFolder, const fs::path& programFolder) {
    const IniFile file(settingsFile(settingsFolder));
    // No language chosen yet: the locale's.
    languageField =
        file.read(kSettingsSection, kLanguageKey, LanguageFromEnvironment(), kLanguageReadLimit);
    // Paths and names are read whole, however deep the folder lies (a file written with
    // values cut to 79 characters reads as it stands); the program folder stands in for a
    // missing work directory.
    const auto stored = file.find(kSettingsSection, kWorkDirectoryKey, std::string::npos);
    workDirectory = stored ? *stored : programFolder.string();
    workDirectoryField = workDirectory;
    destinationField =
        file.read(kSettingsSection, kDestinationKey, kNoDestination, std::string::npos);
    language = languageField;
    destinationPacket = destinationField;
}

Status Settings::save(const fs::path& settingsFolder) const {
    // The three keys in one replacement of the file: an Exit cut short leaves either the old
    // settings or the new ones.
    return IniFile(settingsFile(settingsFolder))
        .write(kSettingsSection, {{kLanguageKey, languageField},
                                  {kWorkDirectoryKey, workDirectoryField},
                                  {kDestinationKey, destinationField}});
}

}  // namespace velmora
