// SPDX-License-Identifier: GPL-3.0-or-later
#include "zip/ArchiveExtractor.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <system_error>
#include <unordered_set>
#include <utility>

#include "base/AreaFiles.h"
#include "base/FileIdentity.h"
#include "base/OutputFile.h"
#include "base/Wildcard.h"
#include "deflate/Inflate.h"
#include "zip/ArchiveEntries.h"
#include "zip/ArchiveReader.h"
#include "zip/HollowFiles.h"
#include "zip/InflateBound.h"
#include "zip/MemberManifest.h"
#include "zip/WriteBehind.h"

namespace velmora {
namespace {

// Members from this size on are written by a thread of their own as they are inflated.
constexpr std::uint64_t kWriteBehindFrom = std::uint64_t{4} << 20;

struct MemberCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// Where an inflated member's bytes go: never more than the member declares, and for a big
// member through a thread of its own, so that one core inflates while another writes.
class InflatedOutput {
public:
    // counted is told how many bytes are out after each put. A hollow member's bytes are
    // only counted and checked, never written.
    InflatedOutput(OutputFile& out, std::uint64_t size, std::function<void(std::uint64_t)> counted,
                   bool hollow = false)
        : out_(out), size_(size), room_(size), counted_(std::move(counted)), hollow_(hollow) {
        if (size >= kWriteBehindFrom && !hollow) behind_.emplace(out);
    }
    // False for bytes beyond the declared size, or when they cannot be written (then written
    // is false too): either stops the inflate.
    bool put(const std::uint8_t* bytes, std::size_t size, bool& written) {
        if (size > room_) return false;
        room_ -= size;
        written = hollow_   ? true
                  : behind_ ? behind_->put(bytes, size)
                            : static_cast<bool>(out_.write(bytes, size));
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
    bool hollow_;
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
    Status outcome = Status::Ok();
    std::vector<std::pair<std::string, ArchivedPiece>> extracted;
    {
        // The directory is let go before the record below is made: with thousands of members
        // each of the two takes megabytes.
        ArchiveReader reader;
        if (Status opened = reader.open(archivePath); !opened) return opened;
        if (Status done = extract(reader, archivePath, pattern, names, outcome, extracted); !done) {
            return done;
        }
    }
    RecordExtracted(folder_, archivePath, std::move(extracted));
    return outcome;
}

Status ArchiveExtractor::extract(const ArchiveReader& reader,
                                 const std::filesystem::path& archivePath,
                                 std::string_view pattern, const std::vector<std::string>* names,
                                 Status& outcome,
                                 std::vector<std::pair<std::string, ArchivedPiece>>& extracted) {
    std::error_code absoluteError;
    archivePath_ = std::filesystem::absolute(archivePath, absoluteError).string();
    zip_t* archive = reader.handle();
    std::vector<Member> members;
    if (Status planned = plan(reader, pattern, names, members); !planned) return planned;

    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    present_ = AreaIndex(folder_);
    total_ = 0;
    for (const auto& member : members) total_ += member.size;
    memberStart_ = 0;
    told_ = 0;
    for (const auto& member : members) {
        std::optional<JoinPoint> join;
        Status done = extractMember(archive, member, join);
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
    present_ = AreaIndex();
    return Status::Ok();
}

Status ArchiveExtractor::plan(const ArchiveReader& reader, std::string_view pattern,
                              const std::vector<std::string>* names,
                              std::vector<Member>& members) const {
    std::unordered_set<std::string> wanted;
    if (names) {
        for (const auto& name : *names) wanted.insert(AreaIndex::Folded(name));
    }
    InflateBound bound(reader.length());
    for (const ArchiveReader::Member* member : reader.counting()) {
        if (!WildcardMatch(pattern, member->bareName)) continue;
        if (names && wanted.count(AreaIndex::Folded(member->bareName)) == 0) continue;
        if (Status counted = bound.add(member->name, member->size, member->compressed); !counted) {
            return counted;
        }
        members.push_back(Member{member->index, member->bareName, member->size, member->name,
                                 member->crc, member->deflated,
                                 member->deflated ? *member->compressed : 0});
        // A deflated member only: its raw stream is what a pack takes, and where it can be
        // joined is found here as it is checked.
        members.back().hollow =
            !hollow_.empty() && member->deflated && WildcardMatch(hollow_, member->bareName);
    }
    if (Status allowed = bound.check(); !allowed) return allowed;
    // What comes out on disk: a hollow member takes no room.
    std::uint64_t total = 0;
    for (const auto& member : members) total += member.hollow ? 0 : member.size;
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

bool ArchiveExtractor::inflateMember(zip_t* archive, const Member& member, OutputFile& out,
                                     bool& written, std::optional<JoinPoint>& join) {
    std::unique_ptr<zip_file_t, MemberCloser> in;
    InflateStream stream;
    stream.compressed = member.compressed;
    stream.read = [&](std::uint8_t* buffer, std::size_t size) -> std::int64_t {
        const zip_int64_t got = zip_fread(in.get(), buffer, size);
        return got > 0 ? got : -1;  // no more than declared is read: 0 is a short archive
    };
    stream.rewind = [&] {
        in.reset(zip_fopen_index(archive, member.index, ZIP_FL_COMPRESSED));
        return in != nullptr;
    };
    if (!stream.rewind()) return false;
    InflatedOutput output(
        out, member.size, [this](std::uint64_t bytes) { advance(bytes); }, member.hollow);
    const Inflated inflated = Inflate(stream, [&](const std::uint8_t* bytes, std::size_t size) {
        return output.put(bytes, size, written);
    });
    written = output.finish() && written;
    if (!written || inflated.outcome != InflateOutcome::Done || inflated.size != member.size ||
        inflated.crc != member.crc) {
        return false;
    }
    join = inflated.join;
    return true;
}

Status ArchiveExtractor::extractMember(zip_t* archive, const Member& member,
                                       std::optional<JoinPoint>& join) {
    const auto scratch = MakeScratchFile(folder_, ".part");
    if (!scratch) return Status::IoFail("cannot create a file in " + folder_.string(), errno);

    bool written = true;  // false once our own side (the scratch file) has failed
    OutputFile out(*scratch, OutputFile::Mode::Create);
    bool good = member.hollow     ? true
                : member.deflated ? inflateMember(archive, member, out, written, join)
                                  : copyMember(archive, member, out, written);
    written = out.close() && written;
    good = good && written;
    int error = out.error();
    if (good && member.hollow) {
        // As long as the member, without a byte written: a sparse file.
        std::error_code ec;
        std::filesystem::resize_file(*scratch, member.size, ec);
        written = good = !ec;
        error = ec.value();
    }

    if (good) {
        const auto existing = present_.find(member.name);
        const std::string target = existing.value_or(member.name);
        std::error_code ec;
        if (member.hollow) {
            // Left hollow only once the record says so (it would be packed as zeros else),
            // under the name and inode it is about to have.
            const auto state = StateOf(*scratch, Links::NotFollowed);
            Status marked =
                state ? HollowFiles::Mark(folder_,
                                          {target, state->identity.inode, member.size, archivePath_,
                                           member.stored, member.size, member.crc})
                      : Status::IoFail("cannot read " + scratch->string());
            if (!marked) {
                RemoveQuietly(*scratch);
                return marked;
            }
        }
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
