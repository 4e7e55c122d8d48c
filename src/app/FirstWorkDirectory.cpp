// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FirstWorkDirectory.h"

#include <fstream>
#include <optional>
#include <string>
#include <system_error>

#include "base/NameCase.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Turns two entries of a settings file into a folder path and falls back step by step when that
// leads nowhere. A missing file, a missing key and a path that is no folder all end in the same
// way: the next candidate is tried. Only home is returned without a test.
constexpr const char* kReaderSettings = ".mmailrc";
constexpr const char* kPacketDirKey = "PacketDir";
constexpr const char* kReaderHomeKey = "mmHomeDir";
constexpr const char* kBlueWaveFolder = "bluewave";

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// "~" and "~/..." as the shell reads them; a relative path from base.
fs::path Expanded(const std::string& value, const fs::path& home, const fs::path& base) {
    if (value == "~") return home;
    // Both characters are cut off because home / "/mail" would be the absolute "/mail" and drop
    // home; "~/mail" has to append just "mail".
    if (value.rfind("~/", 0) == 0) return home / value.substr(2);
    const fs::path path(value);
    return path.is_absolute() ? path : base / path;
}

// The value of "key: value" in the reader's settings; its lines are such pairs and comments
// starting with '#'.
std::optional<std::string> ReaderSetting(const fs::path& file, const char* key) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const std::string text = Trimmed(line);
        if (text.empty() || text[0] == '#') continue;
        // Only the first colon divides the line, so a value may contain more of them. The first
        // line with the key wins.
        const auto colon = text.find(':');
        if (colon == std::string::npos) continue;
        if (!EqualsIgnoreCase(Trimmed(text.substr(0, colon)), key)) continue;
        return Trimmed(text.substr(colon + 1));
    }
    return std::nullopt;
}

bool IsFolder(const fs::path& path) {
    std::error_code ec;
    // The error_code form makes a path that cannot be examined count as no folder instead of
    // throwing.
    return !path.empty() && fs::is_directory(path, ec);
}

}  // namespace

fs::path FirstWorkDirectory(const fs::path& home) {
    const fs::path readerSettings = home / kReaderSettings;
    if (const auto packets = ReaderSetting(readerSettings, kPacketDirKey)) {
        const auto readerHome = ReaderSetting(readerSettings, kReaderHomeKey);
        // A relative reader home starts at home, and a relative packet folder at the reader home:
        // "mm" and "down" give home/mm/down.
        const fs::path base = readerHome ? Expanded(*readerHome, home, home) : home;
        const fs::path folder = Expanded(*packets, home, base);
        if (IsFolder(folder)) return folder;
    }
    if (IsFolder(home / kBlueWaveFolder)) return home / kBlueWaveFolder;
    return home;
}

}  // namespace velmora
