// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/ArchiveExtractor.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <system_error>
#include <unordered_set>
#include <utility>

#include "base/OutputFile.h"
#include "archive/ArchiveControl.h"
#include "archive/ArchiveEntries.h"
#include "base/AreaFiles.h"
#include "archive/BlockInflater.h"
#include "archive/DeflateScanner.h"
#include "archive/MemberManifest.h"
#include "base/Wildcard.h"
#include "archive/WriteBehind.h"

namespace velmora {
namespace {

// Deflated members from this size on (compressed) are inflated by libdeflate, a run of blocks
// at a time; smaller ones by zlib, which is as fast for them.
constexpr std::uint64_t kBlockInflateFrom = std::uint64_t{256} << 10;
// Members from this size on are written by a thread of their own as they are inflated.
constexpr std::uint64_t kWriteBehindFrom = std::uint64_t{4} << 20;

struct MemberCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// Where an inflated member's bytes go: never more than the member declares, and for a big
// member through a thread of its own, so that one core inflates while another writes.
class InflatedOutput {
public:
    // counted is told how many bytes are out after each put.
    InflatedOutput(OutputFile& out, std::uint64_t size, std::function<void(std::uint64_t)> counted)
        : out_(out), size_(size), room_(size), counted_(std::move(counted)) {
        if (size >= kWriteBehindFrom) behind_.emplace(out);
    }
    // False for bytes beyond the declared size, or when they cannot be written (then written
    // is false too): either stops the inflate.
    bool put(const std::uint8_t* bytes, std::size_t size, bool& written) {
        if (size > room_) return false;
        room_ -= size;
        written = behind_ ? behind_->put(bytes, size) : static_cast<bool>(out_.write(bytes, size));
        if (written && counted_) counted_(size_ - room_);
        return written;
    }
    // Waits until everything is written; false when a write failed.
    bool finish() { return !behind_ || behind_->finish(); }

private:
    OutputFile& out_;
    std::uint64_t size_;
    std::uint64_t room_;
    std::function<void(std::uint64_t)> counted_;
    std::optional<WriteBehind> behind_;
};

}  // namespace

ArchiveExtractor::ArchiveExtractor(std::filesystem::path folder, std::function<void()> progress,
                                   Unpacked unpacked)
    : folder_(std::move(folder)), progress_(std::move(progress)), unpacked_(std::move(unpacked)) {}

void ArchiveExtractor::advance(std::uint64_t withinMember) {
    const std::uint64_t done = std::min(memberStart_ + withinMember, total_);
    if (!unpacked_ || done <= told_) return;
    told_ = done;
    unpacked_(done, total_);
}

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
    std::vector<std::pair<std::string, ArchivedPiece>> extracted;
    total_ = 0;
    for (const auto& member : members) total_ += member.size;
    memberStart_ = 0;
    told_ = 0;
    for (const auto& member : members) {
        std::optional<JoinPoint> join;
        Status done = extractMember(archive.get(), member, join);
        advance(member.size);
        memberStart_ += member.size;
        if (done) {
            ArchivedPiece piece;
            piece.member = member.stored;
            piece.size = member.size;
            piece.crc = member.crc;
            piece.join = join;
            extracted.push_back({member.name, std::move(piece)});
        }
        // A failure of our own side outweighs a damaged member: it is what the caller must hear.
        if (!done && (outcome || (done.ioFailure() && !outcome.ioFailure()))) {
            outcome = std::move(done);
        }
        if (progress_) progress_();
    }
    RecordExtracted(folder_, archivePath, std::move(extracted));
    return outcome;
}

Status ArchiveExtractor::plan(zip_t* archive, std::string_view pattern,
                              const std::vector<std::string>* names,
                              std::vector<Member>& members) const {
    std::unordered_set<std::string> wanted;
    if (names) {
        for (const auto& name : *names) wanted.insert(AreaIndex::Folded(name));
    }
    // Of members whose names differ only in case the last one counts: a reader that saves its
    // marks adds a fresh .xti spelled its own way after the packer's, and unzip -o on a
    // case-blind system would leave that one too. Walked from the end, kept in archive order.
    std::unordered_set<std::string> taken;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    std::uint64_t total = 0;
    std::uint64_t compressed = 0;
    const std::size_t firstPlanned = members.size();
    for (zip_int64_t i = count - 1; i >= 0; --i) {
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
        const std::uint32_t crc = (st.valid & ZIP_STAT_CRC) ? st.crc : 0;
        constexpr auto kRaw =
            ZIP_STAT_CRC | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
        const bool deflated = (st.valid & kRaw) == kRaw && st.comp_method == ZIP_CM_DEFLATE &&
                              st.comp_size > 0 && st.encryption_method == ZIP_EM_NONE;
        members.push_back(Member{index, std::move(name), st.size, st.name, crc, deflated,
                                 deflated ? st.comp_size : 0});
    }
    std::reverse(members.begin() + static_cast<std::ptrdiff_t>(firstPlanned), members.end());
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

bool ArchiveExtractor::copyMember(zip_t* archive, const Member& member, OutputFile& out,
                                  bool& written) {
    std::unique_ptr<zip_file_t, MemberCloser> in(zip_fopen_index(archive, member.index, 0));
    bool good = in != nullptr;
    std::uint64_t left = member.size;
    while (good && left > 0) {
        const auto piece = static_cast<zip_uint64_t>(left < buffer_.size() ? left : buffer_.size());
        const zip_int64_t got = zip_fread(in.get(), buffer_.data(), piece);
        good = got > 0;
        written = !good || out.write(buffer_.data(), static_cast<std::size_t>(got));
        good = good && written;
        if (good) left -= static_cast<std::uint64_t>(got);
        if (good) advance(member.size - left);
    }
    // Reading on to the end makes libzip check the CRC; more data than declared is refused.
    std::uint8_t extra = 0;
    return good && zip_fread(in.get(), &extra, 1) == 0;
}

std::optional<bool> ArchiveExtractor::inflateInBlocks(zip_t* archive, const Member& member,
                                                      OutputFile& out, bool& written,
                                                      std::optional<JoinPoint>& join) {
    std::unique_ptr<zip_file_t, MemberCloser> in(
        zip_fopen_index(archive, member.index, ZIP_FL_COMPRESSED));
    if (!in) return false;
    InflatedOutput output(out, member.size, [this](std::uint64_t bytes) { advance(bytes); });
    const BlockInflater::Sink sink = [&](const std::uint8_t* bytes, std::size_t size) {
        return output.put(bytes, size, written);
    };
    std::uint64_t left = member.compressed;
    const BlockInflater::Read read = [&](std::uint8_t* buffer, std::size_t size) -> std::int64_t {
        if (left == 0) return 0;
        const auto piece = static_cast<zip_uint64_t>(std::min<std::uint64_t>(left, size));
        const zip_int64_t got = zip_fread(in.get(), buffer, piece);
        if (got <= 0) return -1;  // the archive does not hold what it declares
        left -= static_cast<std::uint64_t>(got);
        return got;
    };
    auto inflater = std::make_unique<BlockInflater>();
    const BlockInflater::Outcome outcome = inflater->run(read, sink);
    written = output.finish() && written;
    if (!written) return false;
    switch (outcome) {
        case BlockInflater::Outcome::Done:
            // Not what the archive declares: zlib's verdict is the one to go by.
            if (inflater->inflatedSize() != member.size || inflater->crc() != member.crc) {
                return std::nullopt;
            }
            join = JoinPoint::Of(*inflater, member.compressed);
            return true;
        case BlockInflater::Outcome::Damaged:
        case BlockInflater::Outcome::Refused:
            return false;
        case BlockInflater::Outcome::Unusual:
            break;
    }
    return std::nullopt;
}

bool ArchiveExtractor::inflateMember(zip_t* archive, const Member& member, OutputFile& out,
                                     bool& written, std::optional<JoinPoint>& join) {
    if (member.compressed >= kBlockInflateFrom) {
        if (const auto inflated = inflateInBlocks(archive, member, out, written, join)) {
            return *inflated;
        }
        // Beyond what the block inflater takes: zlib starts again from the beginning.
        const std::filesystem::path path = out.path();
        written = out.close() && out.open(path, OutputFile::Mode::Create);
        if (!written) return false;
    }
    std::unique_ptr<zip_file_t, MemberCloser> in(
        zip_fopen_index(archive, member.index, ZIP_FL_COMPRESSED));
    if (!in) return false;
    auto scan = std::make_unique<DeflateScanner>();
    InflatedOutput output(out, member.size, [this](std::uint64_t bytes) { advance(bytes); });
    const DeflateScanner::Sink sink = [&](const std::uint8_t* bytes, std::size_t size) {
        return output.put(bytes, size, written);
    };
    bool whole = true;
    std::uint64_t left = member.compressed;
    while (whole && left > 0 && !scan->finished()) {
        const auto piece = static_cast<zip_uint64_t>(left < buffer_.size() ? left : buffer_.size());
        const zip_int64_t got = zip_fread(in.get(), buffer_.data(), piece);
        whole = got > 0 && scan->feed(buffer_.data(), static_cast<std::size_t>(got), sink);
        if (whole) left -= static_cast<std::uint64_t>(got);
    }
    written = output.finish() && written;
    if (!whole || !written || !scan->finished() || scan->inflatedSize() != member.size ||
        scan->crc() != member.crc) {
        return false;
    }
    join = JoinPoint::Of(*scan, member.compressed);
    return true;
}

Status ArchiveExtractor::extractMember(zip_t* archive, const Member& member,
                                       std::optional<JoinPoint>& join) {
    const auto scratch = MakeScratchFile(folder_, ".part");
    if (!scratch) return Status::IoFail("cannot create a file in " + folder_.string(), errno);

    bool written = true;  // false once our own side (the scratch file) has failed
    OutputFile out(*scratch, OutputFile::Mode::Create);
    bool good = member.deflated ? inflateMember(archive, member, out, written, join)
                                : copyMember(archive, member, out, written);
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
