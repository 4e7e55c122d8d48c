// SPDX-License-Identifier: GPL-3.0-or-later
#include "zip/ArchiveStamp.h"

#include <zip.h>

#include <string_view>
#include <system_error>

#include "base/FileIdentity.h"
#include "base/Fnv1a.h"
#include "zip/ArchiveEntries.h"

namespace fs = std::filesystem;

namespace velmora {
namespace {

// Fingerprints an archive and later decides whether the one at a path may be replaced.
// TakeArchiveStamp reads the file's state, runs one hash through its members in index order, then
// reads the state again so that both describe the same file. ArchiveInPlace::check takes a fresh
// stamp and compares it with the one it holds; an archive that can no longer be stamped counts as
// changed.
void Mix(std::uint64_t& hash, const void* data, std::size_t length) {
    hash = Fnv1a(std::string_view(static_cast<const char*>(data), length), hash);
}

// Hashes the value's bytes as they lie in memory, so the result depends on the type's width and
// the machine's byte order.
template <typename T>
void MixValue(std::uint64_t& hash, T value) {
    Mix(hash, &value, sizeof value);
}

}  // namespace

std::optional<ArchiveStamp> TakeArchiveStamp(const fs::path& archive) {
    const auto state = StateOf(archive);
    if (!state || !state->regular) return std::nullopt;
    Status opened = Status::Ok();
    const ReadArchive zip = OpenArchiveForReading(archive, opened);
    if (!zip) return std::nullopt;
    ArchiveStamp stamp;
    std::error_code ec;
    stamp.archive = fs::absolute(archive, ec).lexically_normal().string();
    stamp.device = state->identity.device;
    stamp.inode = state->identity.inode;
    stamp.size = state->size;
    stamp.modifiedNs = state->modifiedNs;
    std::uint64_t hash = kFnvOffset;
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t member;
        if (zip_stat_index(zip.get(), static_cast<zip_uint64_t>(i), 0, &member) != 0) {
            return std::nullopt;
        }
        const std::string name = member.name ? member.name : "";
        // The terminating zero is hashed too: it marks where the name ends and the numbers begin,
        // and gives a member without a name one byte of its own.
        Mix(hash, name.data(), name.size() + 1);
        MixValue(hash, member.crc);
        MixValue(hash, member.size);
        MixValue(hash, member.comp_size);
        MixValue(hash, member.comp_method);
    }
    stamp.members = hash;
    // The file read must be the file stated: one replaced meanwhile gives no stamp.
    const auto after = StateOf(archive);
    if (!after || !(*after == *state)) return std::nullopt;
    return stamp;
}

Status ArchiveInPlace::check(const fs::path& archive) const {
    if (!checked_) return Status::Ok();
    std::error_code ec;
    // The link itself is looked at, not what it leads to, so a link leading nowhere still counts
    // as something there.
    const bool there = fs::exists(fs::symlink_status(archive, ec));
    if (!stamp_) {
        if (!there) return Status::Ok();
        return Status::Changed(archive.string() + " appeared while this run worked on it");
    }
    // The same file with the same content, whatever path it was reached by.
    const auto now = TakeArchiveStamp(archive);
    if (now && now->device == stamp_->device && now->inode == stamp_->inode &&
        now->size == stamp_->size && now->modifiedNs == stamp_->modifiedNs &&
        now->members == stamp_->members) {
        return Status::Ok();
    }
    return Status::Changed(archive.string() +
                           (there ? " was changed by another program since it was staged"
                                  : " was removed by another program since it was staged"));
}

}  // namespace velmora
