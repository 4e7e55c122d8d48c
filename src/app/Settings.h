// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The three settings, each held as a working value and as the fixed-width field that the
// settings file receives at Exit.

#include <filesystem>
#include <string>

#include "base/Status.h"

namespace velmora {

inline constexpr std::size_t kLanguageFieldWidth = 10;
// The width a path or file name is padded to; longer ones are kept whole, in the file too.
inline constexpr std::size_t kPathFieldWidth = 80;
inline constexpr std::size_t kLanguageReadLimit = 9;
static_assert(kLanguageReadLimit < kLanguageFieldWidth);
inline constexpr const char* kSettingsFileName = "Velmora.ini";
inline constexpr const char* kSettingsSection = "Velmora";
inline constexpr const char* kNoDestination = "*";

// The Purge's choices beyond the days. Kept in the settings file only once the user has made
// them: a file without their keys reads as none set and is written back without them.
struct PurgeChoices {
    bool keepMarked = false;   // keep what the reader marked for saving, replying or printing
    bool keepUnread = false;   // keep what the reader has not read
    bool saveDropped = false;  // merge what the purge drops into the archive packet
    std::string archive;       // that packet; empty: DefaultPurgeArchive
    bool operator==(const PurgeChoices&) const = default;
};

class Settings {
public:
    // Working values: what the rest of the program reads.
    std::string language = "Inglese";
    std::string workDirectory;
    std::string destinationPacket = kNoDestination;

    // Stored fields: written to the settings file at Exit.
    std::string languageField = "Inglese";
    std::string workDirectoryField;
    std::string destinationField = kNoDestination;
    bool workDirectoryStored = false;  // the settings file named a work directory

    // Working value and stored value at once: the window's Purge dialog sets it.
    PurgeChoices purge;

    // Set during the run: the field gets the value padded to its width. The language is cut
    // to its width; a path or a packet's name never is.
    void setLanguage(const std::string& value);
    void setWorkDirectory(const std::string& value);
    void setDestinationPacket(const std::string& value);

    // Start-up: reads the settings file of the settings folder (defaults for absent keys: the
    // locale's language, the program folder as the work directory).
    void load(const std::filesystem::path& settingsFolder,
              const std::filesystem::path& programFolder);
    // load(folder, folder): a portable copy's one folder.
    void load(const std::filesystem::path& folder) { load(folder, folder); }
    // Exit: writes the three stored fields. A failure when the file could not be written.
    Status save(const std::filesystem::path& settingsFolder) const;

    // Where the purged mail goes when the user named no archive: <work directory>/archive/
    // <packet id>.999. Not a file of the work directory itself, so the window's source list
    // never offers it and a glob of the packet's id there never takes it.
    std::filesystem::path purgeArchive() const;

    // value padded with blanks to width, or cut to it when longer.
    static std::string padded(const std::string& value, std::size_t width);
    // value padded with blanks to width, kept whole when longer.
    static std::string paddedWhole(const std::string& value, std::size_t width);

private:
    bool purgeStored_ = false;  // the file held the Purge's keys
};

}  // namespace velmora
