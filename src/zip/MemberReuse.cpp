// SPDX-License-Identifier: GPL-3.0-or-later
#include "zip/MemberReuse.h"

#include <array>
#include <cstdint>
#include <memory>
#include <utility>

#include "base/FaultInjector.h"
#include "deflate/Crc32.h"
#include "deflate/Inflate.h"

namespace fs = std::filesystem;

namespace velmora {
namespace {

struct MemberCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using RawFile = std::unique_ptr<zip_file_t, MemberCloser>;

}  // namespace

MemberReuse::MemberReuse(const fs::path& folder, fs::path replaced, TextsChecks* checks)
    : origins_(MemberManifest::CurrentAll(folder)),
      replaced_(std::move(replaced)),
      runChecks_(checks) {}

zip_t* MemberReuse::archive(const std::string& path) {
    auto found = archives_.find(path);
    if (found == archives_.end()) {
        Status ignored = Status::Ok();
        found = archives_.emplace(path, OpenArchiveForReading(path, ignored)).first;
    }
    return found->second.get();
}

std::optional<MemberReuse::Located> MemberReuse::locateIn(zip_t* za, const ArchivedPiece& piece) {
    if (!za) return std::nullopt;
    const zip_int64_t index = zip_name_locate(za, piece.member.c_str(), 0);
    if (index < 0) return std::nullopt;
    Located found;
    found.archive = za;
    found.index = static_cast<zip_uint64_t>(index);
    constexpr auto kNeeded = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC |
                             ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
    if (zip_stat_index(za, found.index, 0, &found.stat) != 0 ||
        (found.stat.valid & kNeeded) != kNeeded || found.stat.size != piece.size ||
        found.stat.crc != piece.crc || found.stat.encryption_method != ZIP_EM_NONE ||
        (found.stat.comp_method != ZIP_CM_DEFLATE && found.stat.comp_method != ZIP_CM_STORE)) {
        return std::nullopt;
    }
    return found;
}

std::optional<MemberReuse::Located> MemberReuse::locate(const ArchivedPiece& piece) {
    auto found = locateIn(archive(piece.archive), piece);
    if (found) {
        // What was recorded of its stream holds while the archive is the file it was.
        if ((piece.ours || piece.join) && piece.archiveUnchanged()) {
            found->ours = piece.ours;
            found->join = piece.join;
        }
        if (runChecks_) {
            found->check = runChecks_->find(piece.archive, piece.member, piece.size, piece.crc);
        }
    } else {
        // Another archive's member of the same name and contents may have been written by
        // anyone.
        found = locateIn(archive(replaced_.string()), piece);
        if (found && runChecks_) {
            found->check = runChecks_->find(replaced_, piece.member, piece.size, piece.crc);
        }
    }
    if (found && found->check) checks_.push_back(found->check);
    return found;
}

Status MemberReuse::settle() {
    for (const auto& check : checks_) {
        if (Status verdict = check->verdict(); !verdict) return verdict;
    }
    return Status::Ok();
}

void MemberReuse::forgetChecks() {
    for (const auto& check : checks_) runChecks_->forget(check);
    checks_.clear();
}

Status MemberReuse::cutPoint(const Located& member, DeflateJoint& joint) {
    const std::uint64_t size = member.stat.comp_size;
    // Scanned as it was unpacked: the same stream still, by its length, name, size and CRC.
    if (member.join && member.join->fits(size)) {
        joint = DeflateJoint::FromPoint(*member.join);
        return Status::Ok();
    }
    RawFile file(zip_fopen_index(member.archive, member.index, ZIP_FL_COMPRESSED));
    if (!file) return Status::Fail("cannot read member " + std::string(member.stat.name));
    // A stream we wrote ends with the closing block: the cut is before it. Another packer's
    // stream may end in the same bytes by chance (inside a stored block, say): it is scanned.
    std::array<std::uint8_t, kClosingBlock.size()> last{};
    if (member.ours && size >= last.size() &&
        zip_fseek(file.get(), static_cast<zip_int64_t>(size - last.size()), SEEK_SET) == 0 &&
        zip_fread(file.get(), last.data(), last.size()) == static_cast<zip_int64_t>(last.size()) &&
        EndsWithClosingBlock(last.data(), last.size())) {
        joint = DeflateJoint::BeforeClosingBlock(size);
        return Status::Ok();
    }
    // Being checked already: the check finds the cut as it goes.
    if (member.check) {
        const auto join = member.check->joinPoint();
        if (!join || !join->fits(size)) {
            return Status::Fail("the deflate stream of " + std::string(member.stat.name) +
                                " is damaged");
        }
        joint = DeflateJoint::FromPoint(*join);
        return Status::Ok();
    }
    bool readFailed = false;
    InflateStream stream;
    stream.compressed = size;
    stream.read = [&](std::uint8_t* buffer, std::size_t n) -> std::int64_t {
        readFailed = FaultInjector::shouldFail(FaultPoint::Read);
        const zip_int64_t got = readFailed ? -1 : zip_fread(file.get(), buffer, n);
        return got > 0 ? got : -1;
    };
    stream.rewind = [&] {
        file.reset(zip_fopen_index(member.archive, member.index, ZIP_FL_COMPRESSED));
        return file != nullptr;
    };
    if (!stream.rewind())
        return Status::Fail("cannot read member " + std::string(member.stat.name));
    const Inflated inflated =
        Inflate(stream, [](const std::uint8_t*, std::size_t) { return true; });
    if (readFailed) return Status::IoFail("cannot read member " + std::string(member.stat.name));
    if (inflated.outcome != InflateOutcome::Done || inflated.size != member.stat.size ||
        inflated.crc != member.stat.crc) {
        return Status::Fail("the deflate stream of " + std::string(member.stat.name) +
                            " is damaged");
    }
    joint = DeflateJoint::FromPoint(inflated.join);
    return Status::Ok();
}

Status MemberReuse::plan(const std::string& name, std::optional<ReusePlan>& plan) {
    plan.reset();
    const auto found = origins_.find(name);
    if (found == origins_.end() || found->second.size == 0) return Status::Ok();
    const FileOrigin* origin = &found->second;

    std::vector<Located> members;
    for (const auto& piece : origin->pieces) {
        if (piece.size == 0) continue;  // adds nothing
        auto found = locate(piece);
        if (!found) return Status::Ok();
        members.push_back(*found);
    }

    ReusePlan made;
    if (origin->pieces.size() == 1) {
        // The file as it was unpacked: the member as it is, with its date and attributes.
        const Located& only = members.front();
        made.member.segments.push_back(
            {only.archive, only.index, DeflateJoint::Whole(only.stat.comp_size)});
        made.member.method = only.stat.comp_method;
        made.member.size = only.stat.size;
        made.member.crc = only.stat.crc;
        made.member.modified = only.stat.mtime;
        if (only.stat.comp_method == ZIP_CM_DEFLATE) {
            made.ours = only.ours;
            if (only.join && only.join->fits(only.stat.comp_size)) made.join = only.join;
        }
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(only.archive, only.index, 0, &system, &attributes) ==
            0) {
            made.attributes = std::make_pair(system, attributes);
        }
        plan = std::move(made);
        return Status::Ok();
    }

    // Streams joined one after the other; with a stored member, the file is deflated afresh.
    // So is a short file: deflating it whole takes a few milliseconds and saves what each join
    // costs (the dictionary starts afresh), which on a short file is a few percent.
    std::uint64_t joinedSize = 0;
    for (const auto& member : members) {
        if (member.stat.comp_method != ZIP_CM_DEFLATE) return Status::Ok();
        joinedSize += member.stat.size;
    }
    if (joinedSize <= kDeflateAfreshBelow) return Status::Ok();
    made.member.crc = 0;
    for (const auto& member : members) {
        RawSegment segment{member.archive, member.index, {}};
        if (Status cut = cutPoint(member, segment.joint); !cut) return cut;
        made.member.segments.push_back(std::move(segment));
        made.member.crc = Crc32Combine(made.member.crc, member.stat.crc, member.stat.size);
        made.member.size += member.stat.size;
    }
    made.member.segments.back().joint.tail.append(kClosingBlock.begin(), kClosingBlock.end());
    made.ours = true;
    made.member.modified = static_cast<std::time_t>(origin->modifiedNs / 1000000000);
    plan = std::move(made);
    return Status::Ok();
}

}  // namespace velmora
