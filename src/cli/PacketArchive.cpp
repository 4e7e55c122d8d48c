#include "cli/PacketArchive.h"

#include <sys/stat.h>

#include "staging/AreaFiles.h"
#include "staging/Wildcard.h"

namespace velmora {
namespace {

// MS-DOS attribute bit of a folder, kept by the low byte of non-Unix external attributes.
constexpr zip_uint32_t kDosDirectoryAttribute = 0x10;
constexpr unsigned kUnixModeShift = 16;

// The same test the archive control makes before it extracts an entry.
bool IsPlainFile(zip_t* archive, zip_uint64_t index, std::string_view name) {
    if (!name.empty() && (name.back() == '/' || name.back() == '\\')) return false;
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) {
        return false;
    }
    if (system == ZIP_OPSYS_UNIX) {
        const auto type = (attributes >> kUnixModeShift) & S_IFMT;
        return type == 0 || type == S_IFREG;
    }
    return (attributes & kDosDirectoryAttribute) == 0;
}

}  // namespace

Status PacketArchive::open(const std::filesystem::path& path) {
    members_.clear();
    int code = 0;
    archive_.reset(zip_open(path.c_str(), ZIP_RDONLY, &code));
    if (!archive_) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        Status failed =
            Status::Fail("cannot open " + path.string() + ": " + zip_error_strerror(&error));
        zip_error_fini(&error);
        return failed;
    }
    const zip_int64_t count = zip_get_num_entries(archive_.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t st;
        if (zip_stat_index(archive_.get(), index, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
            continue;
        }
        Member member;
        member.index = index;
        member.name = st.name;
        member.bareName = BareName(st.name);
        member.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        member.plainFile = (st.valid & ZIP_STAT_SIZE) && !member.bareName.empty() &&
                           !IsScratchName(member.bareName) &&
                           IsPlainFile(archive_.get(), index, st.name);
        members_.push_back(std::move(member));
    }
    return Status::Ok();
}

const PacketArchive::Member* PacketArchive::find(std::string_view name) const {
    for (const auto& member : members_) {
        if (member.plainFile && EqualsIgnoreCase(member.bareName, name)) return &member;
    }
    return nullptr;
}

MemberStream PacketArchive::openMember(const Member& member) const {
    if (!archive_) return MemberStream();
    return MemberStream(zip_fopen_index(archive_.get(), member.index, 0));
}

}  // namespace velmora
