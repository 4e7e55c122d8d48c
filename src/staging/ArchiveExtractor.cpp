#include "staging/ArchiveExtractor.h"

#include <cerrno>
#include <memory>
#include <system_error>
#include <unordered_set>
#include <utility>

#include "packet/OutputFile.h"
#include "staging/ArchiveControl.h"
#include "staging/ArchiveEntries.h"
#include "staging/AreaFiles.h"
#include "staging/Wildcard.h"

namespace velmora {
namespace {

struct MemberCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

}  // namespace

ArchiveExtractor::ArchiveExtractor(std::filesystem::path folder, std::function<void()> progress)
    : folder_(std::move(folder)), progress_(std::move(progress)) {}

Status ArchiveExtractor::run(const std::filesystem::path& archivePath, std::string_view pattern,
                             const std::vector<std::string>* names) {
    Status opened = Status::Ok();
    ReadArchive archive = OpenArchiveForReading(archivePath, opened);
    if (!archive) return opened;
    std::vector<Member> members;
    if (Status planned = plan(archive.get(), pattern, names, members); !planned) return planned;

    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    present_ = AreaIndex(folder_);
    Status outcome = Status::Ok();
    for (const auto& member : members) {
        Status done = extractMember(archive.get(), member);
        // A failure of our own side outweighs a damaged member: it is what the caller must hear.
        if (!done && (outcome || (done.ioFailure() && !outcome.ioFailure()))) {
            outcome = std::move(done);
        }
        if (progress_) progress_();
    }
    return outcome;
}

Status ArchiveExtractor::plan(zip_t* archive, std::string_view pattern,
                              const std::vector<std::string>* names,
                              std::vector<Member>& members) const {
    std::unordered_set<std::string> wanted;
    if (names) {
        for (const auto& name : *names) wanted.insert(AreaIndex::Folded(name));
    }
    std::unordered_set<std::string> taken;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    std::uint64_t total = 0;
    std::uint64_t compressed = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t st;
        if (zip_stat_index(archive, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
            !(st.valid & ZIP_STAT_SIZE) || !IsPlainArchiveFile(archive, index, st.name)) {
            continue;
        }
        std::string name = BareName(st.name);
        if (name.empty() || IsScratchName(name) || !WildcardMatch(pattern, name)) continue;
        std::string folded = AreaIndex::Folded(name);
        if (names && wanted.count(folded) == 0) continue;
        if (!taken.insert(std::move(folded)).second) continue;
        if (st.size > kMaxMemberSize) {
            return Status::Bound("member " + std::string(st.name) + " declares " +
                                 std::to_string(st.size) + " bytes");
        }
        total += st.size;
        if (st.valid & ZIP_STAT_COMP_SIZE) compressed += st.comp_size;
        members.push_back(Member{index, std::move(name), st.size});
    }
    // kMaxMemberSize keeps both sums far from overflowing.
    if (total > kInflateAllowance + kMaxInflateRatio * compressed) {
        return Status::Bound("members would unpack to " + std::to_string(total) + " bytes from " +
                             std::to_string(compressed) + " in the archive");
    }
    // The folder may not be there yet: then the file system it will be made on.
    std::error_code ec;
    auto space = std::filesystem::space(folder_, ec);
    if (ec) space = std::filesystem::space(folder_.parent_path(), ec);
    if (!ec && total > space.available) {
        return Status::NoSpace("members need " + std::to_string(total) + " bytes, only " +
                               std::to_string(space.available) + " free for " + folder_.string());
    }
    return Status::Ok();
}

Status ArchiveExtractor::extractMember(zip_t* archive, const Member& member) {
    const auto scratch = MakeScratchFile(folder_, ".part");
    if (!scratch) return Status::IoFail("cannot create a file in " + folder_.string(), errno);

    std::unique_ptr<zip_file_t, MemberCloser> in(zip_fopen_index(archive, member.index, 0));
    bool good = in != nullptr;
    bool written = true;  // false once our own side (the scratch file) has failed
    OutputFile out(*scratch, OutputFile::Mode::Create);
    std::uint64_t left = member.size;
    while (good && left > 0) {
        const auto piece = static_cast<zip_uint64_t>(left < buffer_.size() ? left : buffer_.size());
        const zip_int64_t got = zip_fread(in.get(), buffer_.data(), piece);
        good = got > 0;
        written = !good || out.write(buffer_.data(), static_cast<std::size_t>(got));
        good = good && written;
        if (good) left -= static_cast<std::uint64_t>(got);
    }
    // Reading on to the end makes libzip check the CRC; more data than declared is refused.
    std::uint8_t extra = 0;
    good = good && zip_fread(in.get(), &extra, 1) == 0;
    written = out.close() && written;
    good = good && written;
    int error = out.error();

    if (good) {
        const auto existing = present_.find(member.name);
        const std::string target = existing.value_or(member.name);
        std::error_code ec;
        written = good = RenameFile(*scratch, folder_ / target, ec);
        if (good) present_.add(target);
        error = ec.value();
    }
    if (!good) {
        RemoveQuietly(*scratch);
        return written ? Status::Fail("cannot extract " + member.name)
                       : Status::IoFail("cannot write " + member.name + " in " + folder_.string(),
                                        error);
    }
    return Status::Ok();
}

}  // namespace velmora
