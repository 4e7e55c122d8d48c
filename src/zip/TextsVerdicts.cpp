// SPDX-License-Identifier: GPL-3.0-or-later
#include "zip/TextsVerdicts.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "base/Fnv1a.h"

namespace velmora {

namespace fs = std::filesystem;

namespace {

// Remembers between runs which archive member was found sound, as one small text file per archive
// path. recordSound() writes the text that RecordText() makes of the file's stamp and the member,
// and foundSound() makes the same text afresh and compares. Any change to the stamp, the member or
// the format line therefore turns an old record into no verdict. The stamp for recordSound() has
// to be taken before the check reads the archive.
constexpr const char* kRecordsFolder = "texts-checked";
constexpr const char* kFormat = "velmora texts checked 1";

std::int64_t Nanoseconds(const struct timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The archive's absolute path, the name of its record: FNV-1a, 64 bits.
std::string KeyOf(const std::string& path) { return Hex64(Fnv1a(path)); }

// Made absolute and normalised by text alone, so /a/./b/../x.zip and /a/x.zip share a record;
// symbolic links are not resolved. Empty on failure, which recordOf() turns into no record.
std::string Absolute(const fs::path& archive) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(archive, ec);
    return ec ? std::string() : absolute.lexically_normal().string();
}

// The record's text: what it says of the archive and its one member.
std::string RecordText(const std::string& archive, const TextsVerdicts::Stamp& s,
                       const std::string& member, std::uint64_t size, std::uint32_t crc) {
    // The path is in the text as well as hashed into the name, so two paths with the same hash
    // cannot pass for each other. takenNs is left out: it differs at each call and would make
    // every comparison fail.
    std::ostringstream out;
    out << kFormat << '\n'
        << archive << '\n'
        << s.device << ' ' << s.inode << ' ' << s.size << ' ' << s.modifiedNs << ' '
        << s.changedNs << '\n'
        << size << ' ' << crc << '\n'
        << member << '\n';
    return out.str();
}

}  // namespace

std::optional<TextsVerdicts::Stamp> TextsVerdicts::StampOf(const fs::path& archive) {
    struct stat st {};
    if (::stat(archive.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    Stamp stamp;
    stamp.device = static_cast<std::uint64_t>(st.st_dev);
    stamp.inode = static_cast<std::uint64_t>(st.st_ino);
    stamp.size = static_cast<std::uint64_t>(st.st_size);
    stamp.modifiedNs = Nanoseconds(st.st_mtim);
    stamp.changedNs = Nanoseconds(st.st_ctim);
    // Taken after stat() and from the system clock, so that recordSound() can set it against the
    // file's change time.
    stamp.takenNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    return stamp;
}

fs::path TextsVerdicts::recordOf(const fs::path& archive) const {
    const std::string absolute = Absolute(archive);
    if (folder_.empty() || absolute.empty()) return {};
    return folder_ / kRecordsFolder / KeyOf(absolute);
}

bool TextsVerdicts::foundSound(const fs::path& archive, const std::string& member,
                               std::uint64_t size, std::uint32_t crc) const {
    const fs::path record = recordOf(archive);
    const auto now = StampOf(archive);
    if (record.empty() || !now) return false;
    std::ifstream in(record, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    // The whole record, byte for byte: anything else (another file, another member, a record
    // cut short or of another form) is no verdict.
    return text.str() == RecordText(Absolute(archive), *now, member, size, crc);
}

void TextsVerdicts::recordSound(const fs::path& archive, const Stamp& started,
                                const std::string& member, std::uint64_t size,
                                std::uint32_t crc) const {
    const fs::path record = recordOf(archive);
    // With a change at 10.0 s and settled at 1 s, a stamp taken at 10.4 s is refused and one at
    // 11.0 s passes. The second stamp then catches a file changed or replaced while the check ran.
    if (record.empty() || started.changedNs + settled_.count() > started.takenNs ||
        StampOf(archive) != started) {
        return;
    }
    std::error_code ec;
    fs::create_directories(record.parent_path(), ec);
    if (ec) return;
    // Written beside and renamed over: a record is whole or not there.
    const fs::path scratch = record.string() + "." + std::to_string(::getpid()) + ".new";
    {
        std::ofstream out(scratch, std::ios::binary | std::ios::trunc);
        out << RecordText(Absolute(archive), started, member, size, crc);
        // Flushed before the test, so that a write failing only when the buffer empties is seen
        // before the rename.
        out.flush();
        if (!out) {
            fs::remove(scratch, ec);
            return;
        }
    }
    fs::rename(scratch, record, ec);
    if (ec) fs::remove(scratch, ec);
}

}  // namespace velmora
