// SPDX-License-Identifier: GPL-3.0-or-later
#include "zip/ArchiveReader.h"

#include <zip.h>

#include <algorithm>
#include <array>
#include <string>
#include <system_error>
#include <unordered_set>

#include "base/AreaFiles.h"
#include "base/AreaIndex.h"
#include "base/NameCase.h"
#include "zip/ArchiveEntries.h"

namespace velmora {

// Reads a ZIP archive's entry list once, on opening, and answers later lookups from that copy,
// going back to libzip only for a member's bytes or the reason they fail. Both forms of open lead
// to openSome, which fills members_ and keeps the libzip handle in archive_. counting, find and
// findUnchanged search members_ from its end, so they agree on which of several like-named members
// wins. The pointers they return lead into members_ and stay good only until the next open. The
// handle is released by zip_discard, which writes nothing back to the archive.
void ArchiveReader::Discarder::operator()(zip* archive) const {
    zip_discard(archive);
}

ArchiveReader::ArchiveReader() = default;
ArchiveReader::~ArchiveReader() = default;
ArchiveReader::ArchiveReader(ArchiveReader&&) noexcept = default;
ArchiveReader& ArchiveReader::operator=(ArchiveReader&&) noexcept = default;

Status ArchiveReader::open(const std::filesystem::path& path) {
    return openSome(path, std::nullopt);
}

Status ArchiveReader::open(const std::filesystem::path& path, std::string_view only) {
    return openSome(path, only);
}

Status ArchiveReader::openSome(const std::filesystem::path& path,
                               std::optional<std::string_view> only) {
    // Cleared before anything can fail, so a reader that is opened again and fails holds nothing
    // of the earlier archive.
    members_.clear();
    length_.reset();
    Status opened = Status::Ok();
    ReadArchive archive = OpenArchiveForReading(path, opened);
    archive_.reset(archive.release());
    if (!archive_) return opened;
    std::error_code ec;
    const std::uintmax_t length = std::filesystem::file_size(path, ec);
    // A length that cannot be read does not fail the open; length_ just stays empty.
    if (!ec) length_ = length;
    const zip_int64_t count = zip_get_num_entries(archive_.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        if (only) {
            const char* name = zip_get_name(archive_.get(), index, 0);
            // Tested before the stat, so entries under other names cost only a name lookup and
            // never reach members_.
            if (!name || !EqualsIgnoreCase(BareName(name), *only)) continue;
        }
        zip_stat_t st;
        if (zip_stat_index(archive_.get(), index, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
            continue;
        }
        Member member;
        // The archive's own index, not the position in members_: entries skipped above make the
        // two differ, and libzip is asked by this one.
        member.index = index;
        member.name = st.name;
        member.bareName = BareName(st.name);
        // An unknown size is kept as 0, but plainFile below also asks for ZIP_STAT_SIZE, so such
        // an entry never counts under its name.
        member.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        if (st.valid & ZIP_STAT_COMP_SIZE) member.compressed = st.comp_size;
        member.crc = (st.valid & ZIP_STAT_CRC) ? st.crc : 0;
        member.modified = (st.valid & ZIP_STAT_MTIME) ? static_cast<std::int64_t>(st.mtime) : 0;
        constexpr auto kRaw =
            ZIP_STAT_CRC | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
        // Compared with the whole mask because each of the four fields must be known; a plain
        // non-zero test would pass with just one of them.
        member.deflated = (st.valid & kRaw) == kRaw && st.comp_method == ZIP_CM_DEFLATE &&
                          st.comp_size > 0 && st.encryption_method == ZIP_EM_NONE;
        member.plainFile = (st.valid & ZIP_STAT_SIZE) && !member.bareName.empty() &&
                           !IsScratchName(member.bareName) &&
                           IsPlainArchiveFile(archive_.get(), index, st.name);
        members_.push_back(std::move(member));
    }
    return Status::Ok();
}

std::vector<const ArchiveReader::Member*> ArchiveReader::counting() const {
    // Walked from the end, so that the last of each name is the one taken; kept in archive order.
    std::vector<const Member*> counted;
    std::unordered_set<std::string> taken;
    for (auto member = members_.rbegin(); member != members_.rend(); ++member) {
        // plainFile is tested first, so an entry that is no plain file never uses up a name. With
        // "a.xti", "b.dat" and "A.XTI" in that order, the walk takes "A.XTI", then "b.dat", and
        // passes over "a.xti"; reversed, the result is "b.dat", "A.XTI".
        if (member->plainFile && taken.insert(AreaIndex::Folded(member->bareName)).second) {
            counted.push_back(&*member);
        }
    }
    std::reverse(counted.begin(), counted.end());
    return counted;
}

const ArchiveReader::Member* ArchiveReader::find(std::string_view name) const {
    // The same walk from the end as in counting, so both settle on the same member for a name.
    for (auto member = members_.rbegin(); member != members_.rend(); ++member) {
        if (member->plainFile && EqualsIgnoreCase(member->bareName, name)) return &*member;
    }
    return nullptr;
}

const ArchiveReader::Member* ArchiveReader::findUnchanged(const std::string& stored,
                                                          std::uint64_t size,
                                                          std::uint32_t crc) const {
    // Looked up by bare name first, so a later member hides the one asked for: if "x/a.dat" was
    // taken and "y/a.dat" follows it in the archive, find returns the second, its stored name
    // differs, and the answer is nullptr.
    const Member* member = find(BareName(stored));
    if (!member || member->name != stored || member->size != size || member->crc != crc) {
        return nullptr;
    }
    return member;
}

std::string ArchiveReader::whyUnreadable(const Member& member) const {
    zip_stat_t st;
    zip_stat_init(&st);
    if (!archive_ || zip_stat_index(archive_.get(), member.index, 0, &st) != 0) {
        return "its entry cannot be read";
    }
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
        return "it is encrypted";
    }
    if ((st.valid & ZIP_STAT_COMP_METHOD) && !zip_compression_method_supported(st.comp_method, 0)) {
        return "it is compressed by an unknown method (" + std::to_string(st.comp_method) + ")";
    }
    zip_file_t* file = zip_fopen_index(archive_.get(), member.index, 0);
    if (!file) return zip_strerror(archive_.get());
    std::array<char, 16 * 1024> piece{};
    std::uint64_t got = 0;
    zip_int64_t read = 0;
    // Read to the end even though the bytes are dropped, since libzip can judge the CRC only after
    // the last byte. The loop stops at 0 for the end or below 0 for an error.
    while ((read = zip_fread(file, piece.data(), piece.size())) > 0) {
        got += static_cast<std::uint64_t>(read);
    }
    std::string why;
    if (read < 0) {
        // The error belongs to the open file, so its text is copied into why before zip_fclose.
        zip_error_t* error = zip_file_get_error(file);
        switch (zip_error_code_zip(error)) {
            case ZIP_ER_CRC:
                why = "its bytes do not match its CRC";
                break;
            case ZIP_ER_COMPRESSED_DATA:
                why = "its compressed bytes are damaged";
                break;
            default:
                why = zip_error_strerror(error);
        }
    } else if (got != member.size) {
        why = "it holds " + std::to_string(got) + " bytes, not the " + std::to_string(member.size) +
              " it declares";
    } else {
        // libzip reads it, but not as the archive declares it (our inflater stops at what the
        // size or the CRC rules out).
        why = "it does not hold what its size and CRC declare";
    }
    zip_fclose(file);
    return why;
}

MemberStream ArchiveReader::openMember(const Member& member, bool raw) const {
    // The stream reads through archive_, so it is to be used only while this reader keeps that
    // archive open.
    if (!archive_) return MemberStream();
    return MemberStream(zip_fopen_index(archive_.get(), member.index, raw ? ZIP_FL_COMPRESSED : 0));
}

}  // namespace velmora
