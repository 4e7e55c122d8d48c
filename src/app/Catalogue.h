// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The translations of one language: a compiled gettext catalogue (velmora.mo, made by msgfmt
// from po/LANG.po), read whole and checked before a text of it is used.
//
// Read here rather than through glibc's gettext(): glibc picks one language for the whole
// process from setlocale() and LANGUAGE, ignores LANGUAGE under the "C" locale and finds
// nothing unless that language's locale is generated on the machine (a desktop set up in
// English has no it_IT.UTF-8), while the window switches language at run time as worker
// threads word their texts, and a test words both languages in one process. A Catalogue is a
// value the front end loads and hands to whoever words a text; nothing is process-wide.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/Result.h"

namespace velmora {

class Catalogue {
public:
    // The .mo file's header: magic, revision, count, the two tables' offsets, the hash table's
    // size and offset; each table entry is a length and an offset.
    static constexpr std::size_t kHeaderSize = 28;
    static constexpr std::size_t kEntrySize = 8;
    static constexpr std::uint32_t kMagic = 0x950412de;

    // Reads a catalogue from the bytes of a .mo file; "origin" names it in a refusal. Refused:
    // a file shorter than its header, tables or strings say, a string not ended by its NUL,
    // an unknown magic or major revision, a catalogue whose header names a character set
    // other than UTF-8.
    static Result<std::shared_ptr<const Catalogue>> Parse(std::string bytes,
                                                          std::string_view origin);
    static Result<std::shared_ptr<const Catalogue>> Load(const std::filesystem::path& file);

    // The translation of the English text; none when the catalogue lacks it or leaves it
    // empty.
    std::optional<std::string_view> find(std::string_view english) const;
    std::size_t size() const { return translations_.size(); }

private:
    Catalogue() = default;

    std::string bytes_;
    std::unordered_map<std::string_view, std::string_view> translations_;
};

}  // namespace velmora
