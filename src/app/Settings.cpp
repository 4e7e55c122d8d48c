// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Settings.h"

#include <system_error>

#include "app/IniFile.h"
#include "app/Language.h"
#include "base/FolderFiles.h"
#include "staging/PacketNames.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLanguageKey = "Lingua";
constexpr const char* kWorkDirectoryKey = "Percorso";
constexpr const char* kDestinationKey = "Destinazione";
constexpr const char* kPurgeKeepMarkedKey = "PulisciTieniMarcati";
constexpr const char* kPurgeKeepUnreadKey = "PulisciTieniNonLetti";
constexpr const char* kPurgeSaveKey = "PulisciSalva";
constexpr const char* kPurgeArchiveKey = "PulisciArchivio";
constexpr const char* kArchiveFolder = "archive";
constexpr const char* kArchiveExtension = ".999";

bool ReadFlag(const IniFile& file, const char* key, bool& stored) {
    const auto value = file.find(kSettingsSection, key, std::string::npos);
    if (value) stored = true;
    return value && *value == "1";
}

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
    workDirectoryStored = stored.has_value();
    workDirectory = stored ? *stored : programFolder.string();
    workDirectoryField = workDirectory;
    destinationField =
        file.read(kSettingsSection, kDestinationKey, kNoDestination, std::string::npos);
    language = languageField;
    destinationPacket = destinationField;

    purgeStored_ = false;
    purge.keepMarked = ReadFlag(file, kPurgeKeepMarkedKey, purgeStored_);
    purge.keepUnread = ReadFlag(file, kPurgeKeepUnreadKey, purgeStored_);
    purge.saveDropped = ReadFlag(file, kPurgeSaveKey, purgeStored_);
    const auto archive = file.find(kSettingsSection, kPurgeArchiveKey, std::string::npos);
    purge.archive = archive.value_or("");
    if (archive) purgeStored_ = true;
}

fs::path Settings::purgeArchive() const {
    if (!purge.archive.empty()) return fs::path(purge.archive);
    const std::string id = destinationPacket == kNoDestination ? "" : PacketId(destinationPacket);
    return fs::path(workDirectory) / kArchiveFolder / (id + kArchiveExtension);
}

Status Settings::save(const fs::path& settingsFolder) const {
    // The three keys in one replacement of the file: an Exit cut short leaves either the old
    // settings or the new ones.
    std::vector<IniFile::Entry> entries = {{kLanguageKey, languageField},
                                           {kWorkDirectoryKey, workDirectoryField},
                                           {kDestinationKey, destinationField}};
    // The Purge's keys join the file once the user has chosen something there.
    if (purgeStored_ || purge != PurgeChoices{}) {
        entries.insert(entries.end(), {{kPurgeKeepMarkedKey, purge.keepMarked ? "1" : "0"},
                                       {kPurgeKeepUnreadKey, purge.keepUnread ? "1" : "0"},
                                       {kPurgeSaveKey, purge.saveDropped ? "1" : "0"},
                                       {kPurgeArchiveKey, purge.archive}});
    }
    return IniFile(settingsFile(settingsFolder)).write(kSettingsSection, entries);
}

}  // namespace velmora
