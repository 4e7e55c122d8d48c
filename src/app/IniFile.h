// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A settings file of sections and "key=value" lines, read and written the way Windows'
// private-profile calls do: section and key names compared without regard to case, values
// trimmed of blanks when read, every other line kept when one key is written.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Status.h"

namespace velmora {

class IniFile {
public:
    using Entry = std::pair<std::string, std::string>;  // key, value

    explicit IniFile(std::filesystem::path file) : file_(std::move(file)) {}

    const std::filesystem::path& file() const { return file_; }

    // The value of the key, blanks at both ends removed, then cut to maxLength characters;
    // nullopt when the file, the section or the key is absent. A key present with nothing
    // after "=" gives the empty text.
    std::optional<std::string> find(std::string_view section, std::string_view key,
                                    std::size_t maxLength) const;
    // find(), or the default (cut to maxLength as well) when the key is absent.
    std::string read(std::string_view section, std::string_view key, std::string_view defaultValue,
                     std::size_t maxLength) const;

    // Sets the keys of the section, creating the file, the section or a key when missing,
    // keeping every other line as it was. The new content is written to a temporary file in
    // the same folder and renamed over the old one, so the file is never left half written.
    // A failure when the file could not be read or written (it is then unchanged).
    Status write(std::string_view section, const std::vector<Entry>& entries) const;
    Status write(std::string_view section, std::string_view key, std::string_view value) const;

private:
    std::filesystem::path file_;
};

}  // namespace velmora
