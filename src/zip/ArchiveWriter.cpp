// SPDX-License-Identifier: GPL-3.0-or-later
#include "zip/ArchiveWriter.h"

#include <sys/stat.h>

#include <optional>
#include <string>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/AreaFiles.h"
#include "base/AreaIndex.h"
#include "base/FileIdentity.h"
#include "base/NameCase.h"
#include "base/Wildcard.h"
#include "zip/ArchiveScratch.h"
#include "zip/ArchiveSink.h"
#include "zip/HollowFiles.h"
#include "zip/MemberManifest.h"
#include "zip/ParallelDeflateSource.h"
#include "zip/PreparedStreamSource.h"
#include "zip/ReusedMemberSource.h"

namespace velmora {
namespace {

// How far libzip's progress must move before it raises the progress event again.
constexpr double kProgressStep = 0.05;
constexpr std::int64_t kNanosecondsPerSecond = 1000000000;

std::string ArchiveError(zip_t* archive) {
    return zip_strerror(archive);
}

// The files to add: plain files matching pattern; of names differing only in case, the first.
std::vector<std::string> FilesToAdd(const std::filesystem::path& folder, std::string_view pattern) {
    std::vector<std::string> names;
    std::unordered_set<std::string> taken;  // folded names
    for (auto& name : ListAreaFiles(folder)) {
        if (!WildcardMatch(pattern, name)) continue;
        if (taken.insert(AreaIndex::Folded(name)).second) names.push_back(std::move(name));
    }
    return names;
}

}  // namespace

ArchiveWriter::ArchiveWriter(std::function<void()> progress, WriteProgress written,
                             TextsChecks* checks)
    : progress_(std::move(progress)), written_(std::move(written)), checks_(checks) {}

bool ArchiveWriter::joinedLater(std::string_view name) const {
    return !joinedLater_.empty() && WildcardMatch(joinedLater_, name);
}

void ArchiveWriter::advance(std::uint64_t bytes) {
    done_ += bytes;
    if (written_) written_(done_ < total_ ? done_ : total_, total_);
}

Status ArchiveWriter::plan(const std::filesystem::path& archivePath,
                           const std::filesystem::path& folder,
                           const std::vector<std::string>& names, MemberReuse& reuse,
                           std::vector<Planned>& planned) {
    total_ = done_ = 0;
    for (const auto& name : names) {
        // Measured once: its size is what is read, counted and recorded.
        auto file = MemberManifest::Identify(folder / name);
        if (!file) return Status::Fail("cannot add " + name + ": it is no longer a plain file");
        file->file = name;
        Planned entry{std::move(*file), std::nullopt, nullptr, std::nullopt};
        if (Status judged = reuse.plan(name, entry.reused); !judged) {
            return Status::Fail("cannot pack " + name + " into " + archivePath.string() + ": " +
                                judged.detail());
        }
        if (!entry.reused) {
            if (const auto hollow = HollowFiles::Find(folder, name)) {
                // Its bytes cannot be taken raw (a stored member, short merged texts, a lost
                // record of where they came from): they are inflated into it, then deflated.
                if (Status filled = HollowFiles::Fill(folder, *hollow); !filled) return filled;
                auto whole = MemberManifest::Identify(folder / name);
                if (!whole) return Status::IoFail("cannot read " + (folder / name).string());
                whole->file = name;
                entry.file = std::move(*whole);
            }
        }
        // Deflated as it was written, and still that file: its stream is taken as it is.
        if (!entry.reused && joinedLater(name)) entry.ahead = DeflateAhead::Find(folder, name);
        total_ += entry.reused  ? entry.reused->member.compressedSize()
                  : entry.ahead ? entry.ahead->compressed
                                : entry.file.size;
        planned.push_back(std::move(entry));
    }
    return Status::Ok();
}

Status ArchiveWriter::addMember(zip_t* archive, const std::filesystem::path& folder,
                                Planned& entry) {
    const auto advance = [this](std::uint64_t bytes) { this->advance(bytes); };
    const std::string& name = entry.file.file;
    zip_source_t* member = nullptr;
    if (entry.reused) {
        member = ReusedMemberSource::Create(archive, entry.reused->member, advance);
    } else if (entry.ahead) {
        entry.deflated = std::make_shared<DeflatedFile>();
        const auto modified =
            static_cast<std::time_t>(entry.file.modifiedNs / kNanosecondsPerSecond);
        member =
            PreparedStreamSource::Create(archive, *entry.ahead, modified, advance, entry.deflated);
    } else {
        entry.deflated = std::make_shared<DeflatedFile>();
        const auto form = joinedLater(name) ? MemberForm::Joinable
                                            : ParallelDeflateSource::FormOfLoneFile(
                                                  folder / name, entry.file.size);
        if (!form) return Status::IoFail("cannot read " + (folder / name).string());
        entry.deflated->form = *form;
        const auto modified =
            static_cast<std::time_t>(entry.file.modifiedNs / kNanosecondsPerSecond);
        member = ParallelDeflateSource::Create(archive, folder / name, entry.file.size, modified,
                                               advance, entry.deflated, entry.deflated->form);
    }
    const zip_int64_t index =
        member ? zip_file_add(archive, name.c_str(), member, ZIP_FL_ENC_GUESS) : -1;
    if (index < 0) {
        if (member) zip_source_free(member);
        return Status::Fail("cannot add " + name + ": " + ArchiveError(archive));
    }
    // A stored member stays stored, and one that deflate does not shrink is stored: libzip
    // would deflate it otherwise.
    const bool stored = entry.reused ? entry.reused->member.method == ZIP_CM_STORE
                                     : entry.deflated->form == MemberForm::Stored;
    if (stored &&
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0) != 0) {
        return Status::Fail("cannot store " + name + ": " + ArchiveError(archive));
    }
    const auto& attributes = entry.reused ? entry.reused->attributes : std::nullopt;
    if (attributes &&
        zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0,
                                         attributes->first, attributes->second) != 0) {
        return Status::Fail("cannot keep the attributes of " + name + ": " + ArchiveError(archive));
    }
    return Status::Ok();
}

// After the new archive is in place, the folder's files are what its members hold: known
// from what was written, without reading the archive again.
void ArchiveWriter::RecordPacked(const std::filesystem::path& archivePath,
                                 const std::filesystem::path& folder,
                                 std::vector<Planned> planned) {
    std::error_code ec;
    const auto where = std::filesystem::absolute(archivePath, ec);
    if (ec) return;
    ArchivedPiece stamped;
    stamped.archive = where.string();
    stamped.stampArchive();  // the new archive, just put in place
    std::vector<FileOrigin> packed;
    for (auto& entry : planned) {
        ArchivedPiece piece = stamped;
        piece.member = entry.file.file;
        if (entry.reused) {
            piece.size = entry.reused->member.size;
            piece.crc = entry.reused->member.crc;
            piece.ours = entry.reused->ours;
            piece.join = entry.reused->join;
        } else if (entry.deflated && entry.deflated->done) {
            piece.size = entry.deflated->size;
            piece.crc = entry.deflated->crc;
            // Only a joinable stream ends with kClosingBlock.
            piece.ours = entry.deflated->form == MemberForm::Joinable;
        } else {
            continue;
        }
        HollowFiles::Repoint(folder, stamped.archive, entry.file.file, piece.size, piece.crc);
        entry.file.pieces = {std::move(piece)};
        packed.push_back(std::move(entry.file));
    }
    MemberManifest::Record(folder, std::move(packed));
}

void ArchiveWriter::OnProgress(zip_t*, double, void* state) {
    const auto* writer = static_cast<const ArchiveWriter*>(state);
    // Called from inside libzip: nothing may unwind through it. A progress event that fails
    // costs only the event.
    try {
        if (writer->progress_) writer->progress_();
    } catch (...) {
    }
}

Status ArchiveWriter::run(const std::filesystem::path& givenPath,
                          const std::filesystem::path& folder, std::string_view pattern,
                          const ArchiveInPlace& inPlace) {
    const std::filesystem::path archivePath = ResolvedPacketPath(givenPath);
    const auto names = FilesToAdd(folder, pattern);
    // An archive without members is no packet; keep the old one rather than lose it.
    if (names.empty()) return Status::Fail("no file to add from " + folder.string());
    // Told before anything is written: a packet this user may not rewrite as it is.
    if (Status keeps = CanKeepArchiveOwnership(archivePath); !keeps) return keeps;

    ArchiveSink sink(archivePath);

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = sink.source(&error);
    zip_t* archive =
        target ? zip_open_from_source(target, ZIP_CREATE | ZIP_TRUNCATE, &error) : nullptr;
    if (!archive) {
        if (target) zip_source_free(target);
        Status failed =
            Status::Fail(std::string("cannot start an archive: ") + zip_error_strerror(&error));
        zip_error_fini(&error);
        return failed;
    }
    zip_error_fini(&error);
    zip_register_progress_callback_with_state(archive, kProgressStep, &ArchiveWriter::OnProgress,
                                              nullptr, this);

    // Opened before the old archive can be replaced, and kept open until the new one is closed.
    MemberReuse reuse(folder, archivePath, checks_);
    std::vector<Planned> planned;
    Status added = plan(archivePath, folder, names, reuse, planned);
    for (auto& entry : planned) {
        if (added) added = addMember(archive, folder, entry);
    }
    if (!added) {
        zip_discard(archive);
        return added;
    }
    if (zip_close(archive) != 0) {
        // A write, read or sync of ours that failed carries the system's reason (a full disk
        // must be told as such); anything else is libzip's finding about the members.
        zip_error_t* error = zip_get_error(archive);
        std::string detail = "cannot write the archive: " + ArchiveError(archive);
        Status failed = zip_error_system_type(error) == ZIP_ET_SYS
                            ? Status::IoFail(std::move(detail), zip_error_code_system(error))
                            : Status::Fail(std::move(detail));
        zip_discard(archive);
        return failed;
    }
    // Members taken raw whose check still ran: the new archive replaces the old one only
    // once they are found sound.
    if (Status sound = reuse.settle(); !sound) return sound;
    // Another program may have put its own packet here meanwhile: it is not overwritten.
    if (Status same = inPlace.check(archivePath); !same) return same;
    if (Status moved = sink.moveTo(archivePath); !moved) return moved;
    reuse.forgetChecks();
    RecordPacked(archivePath, folder, std::move(planned));
    return Status::Ok();
}

}  // namespace velmora
