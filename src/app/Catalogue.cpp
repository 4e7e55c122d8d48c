// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Catalogue.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace velmora {
namespace {

// Turns the bytes of a .mo file into a map whose keys and values are views into the one buffer the
// Catalogue owns. Load reads the file and hands it to Parse, which settles the byte order, then
// the bounds of both tables, then each string as it adds it. The first failed check drops the
// half-filled catalogue, so find works only on checked texts.
static_assert(Catalogue::kHeaderSize == 7 * sizeof(std::uint32_t));
static_assert(Catalogue::kEntrySize == 2 * sizeof(std::uint32_t));

// The words of the file in the byte order its magic gives.
class MoWords {
public:
    MoWords(std::string_view bytes, bool swapped) : bytes_(bytes), swapped_(swapped) {}

    // Checks no bounds: the caller must know that four bytes lie at offset.
    std::uint32_t at(std::uint64_t offset) const {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const auto byte = static_cast<unsigned char>(bytes_[offset + i]);
            value |= std::uint32_t(byte) << (swapped_ ? 8 * (3 - i) : 8 * i);
        }
        return value;
    }

private:
    std::string_view bytes_;
    bool swapped_;
};

Status Refused(std::string_view origin, std::string_view why) {
    return Status::Fail(std::string(origin) + ": not a usable catalogue: " + std::string(why));
}

}  // namespace

Result<std::shared_ptr<const Catalogue>> Catalogue::Parse(std::string bytes,
                                                          std::string_view origin) {
    std::shared_ptr<Catalogue> catalogue(new Catalogue);
    // The bytes move in before any view is taken: moving a short string later could leave the
    // views pointing at its old place.
    catalogue->bytes_ = std::move(bytes);
    const std::string_view all = catalogue->bytes_;
    if (all.size() < kHeaderSize) return Refused(origin, "shorter than its header");
    bool swapped = false;
    if (MoWords(all, false).at(0) != kMagic) {
        if (MoWords(all, true).at(0) != kMagic) return Refused(origin, "no .mo magic");
        swapped = true;
    }
    const MoWords words(all, swapped);
    // The major revision is the upper half of the word; 0 and 1 pass with any minor one.
    if ((words.at(4) >> 16) > 1) return Refused(origin, "unknown revision");
    const std::uint64_t count = words.at(8);
    const std::uint64_t originals = words.at(12);
    const std::uint64_t translations = words.at(16);
    for (const std::uint64_t table : {originals, translations}) {
        // Divides instead of multiplying the count, and subtracts only once table is known to fit.
        // With 100 bytes and a table at 28, up to (100 - 28) / 8 = 9 entries pass.
        if (table > all.size() || count > (all.size() - table) / kEntrySize) {
            return Refused(origin, "its tables run past its end");
        }
    }
    // A string's entry: its length without the NUL that must follow it, and its offset.
    const auto entryText = [&](std::uint64_t entry) -> std::optional<std::string_view> {
        const std::uint64_t length = words.at(entry);
        const std::uint64_t offset = words.at(entry + 4);
        // Equality is refused too, to keep a byte for the NUL: at offset 90 of 100 bytes the
        // longest string is 9, its NUL at 99.
        if (offset > all.size() || length >= all.size() - offset) return std::nullopt;
        if (all[offset + length] != '\0') return std::nullopt;
        return all.substr(offset, length);
    };
    for (std::uint64_t i = 0; i < count; ++i) {
        const auto english = entryText(originals + i * kEntrySize);
        const auto translated = entryText(translations + i * kEntrySize);
        if (!english || !translated) return Refused(origin, "a string runs past its end");
        if (english->empty()) {
            // The header entry: the program's texts are UTF-8, and so must its catalogue be.
            const auto charset = translated->find("charset=");
            if (charset == std::string_view::npos ||
                translated->substr(charset + 8, 5) != "UTF-8") {
                return Refused(origin, "its character set is not UTF-8");
            }
            continue;
        }
        // A plural entry holds its forms after NULs: the first form stands for the text.
        const std::string_view first = translated->substr(0, translated->find('\0'));
        // An empty translation is left out, so find reports none; of two entries with the same
        // English text the first stays.
        if (!first.empty()) catalogue->translations_.emplace(*english, first);
    }
    return std::shared_ptr<const Catalogue>(std::move(catalogue));
}

Result<std::shared_ptr<const Catalogue>> Catalogue::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return Status::IoFail(file.string() + ": cannot be opened");
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // An empty file is no read error: it goes on to Parse, which refuses it as shorter than its
    // header.
    if (in.bad()) return Status::IoFail(file.string() + ": cannot be read");
    return Parse(std::move(bytes).str(), file.string());
}

std::optional<std::string_view> Catalogue::find(std::string_view english) const {
    const auto found = translations_.find(english);
    if (found == translations_.end()) return std::nullopt;
    // The view points into bytes_ and holds only as long as the Catalogue lives.
    return found->second;
}

}  // namespace velmora
