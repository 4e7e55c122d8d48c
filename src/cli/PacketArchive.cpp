// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/PacketArchive.h"

#include "base/NameCase.h"
#include "archive/ArchiveEntries.h"
#include "base/AreaFiles.h"

namespace velmora {

// Lists a ZIP archive's entries once, on opening, and serves lookups and member streams from that
// list. The old list is cleared first, so a failed open leaves no members. Each Member keeps its
// archive index, which openMember needs to reach the bytes.
Status PacketArchive::open(const std::filesystem::path& path) {
    members_.clear();
    Status opened = Status::Ok();
    archive_ = OpenArchiveForReading(path, opened);
    if (!archive_) return opened;
    const zip_int64_t count = zip_get_num_entries(archive_.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t st;
        // Entries skipped here make positions in members_ differ from archive indexes.
        if (zip_stat_index(archive_.get(), index, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
            continue;
        }
        Member member;
        member.index = index;
        member.name = st.name;
        member.bareName = BareName(st.name);
        member.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        // An entry of unknown size is listed with size 0 but not as a plain file, so find passes
        // it over.
        member.plainFile = (st.valid & ZIP_STAT_SIZE) && !member.bareName.empty() &&
                           !IsScratchName(member.bareName) &&
                           IsPlainArchiveFile(archive_.get(), index, st.name);
        members_.push_back(std::move(member));
    }
    return Status::Ok();
}

// The pointer returned is into members_ and ends with the next open().
const PacketArchive::Member* PacketArchive::find(std::string_view name) const {
    // The last of members differing only in case counts, as when the packet is unpacked.
    for (auto member = members_.rbegin(); member != members_.rend(); ++member) {
        if (member->plainFile && EqualsIgnoreCase(member->bareName, name)) return &*member;
    }
    return nullptr;
}

MemberStream PacketArchive::openMember(const Member& member) const {
    if (!archive_) return MemberStream();
    return MemberStream(zip_fopen_index(archive_.get(), member.index, 0));
}

}  // namespace velmora
