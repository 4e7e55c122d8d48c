#include "staging/ArchiveWriter.h"

#include <sys/stat.h>

#include <optional>
#include <string>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>

#include "staging/ArchiveControl.h"
#include "staging/ArchiveSink.h"
#include "staging/AreaFiles.h"
#include "staging/AreaIndex.h"
#include "staging/MemberManifest.h"
#include "staging/ParallelDeflateSource.h"
#include "staging/ReusedMemberSource.h"
#include "staging/Wildcard.h"

namespace velmora {
namespace {

// How far libzip's progress must move before it raises the progress event again.
constexpr double kProgressStep = 0.05;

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

// After the new archive is in place, the folder's files are what its members hold.
void RecordPacked(const std::filesystem::path& archivePath, const std::filesystem::path& folder,
                  std::vector<FileOrigin> packed) {
    Status ignored = Status::Ok();
    const ReadArchive archive = OpenArchiveForReading(archivePath, ignored);
    if (!archive) return;
    for (auto& origin : packed) {
        zip_stat_t st;
        if (zip_stat(archive.get(), origin.file.c_str(), 0, &st) != 0) continue;
        origin.pieces = {
            {std::filesystem::absolute(archivePath).string(), st.name, st.size, st.crc}};
    }
    MemberManifest::Record(folder, std::move(packed));
}

}  // namespace

ArchiveWriter::ArchiveWriter(std::function<void()> progress, WriteProgress written)
    : progress_(std::move(progress)), written_(std::move(written)) {}

void ArchiveWriter::advance(std::uint64_t bytes) {
    done_ += bytes;
    if (written_) written_(done_ < total_ ? done_ : total_, total_);
}

Status ArchiveWriter::addMembers(zip_t* archive, const std::filesystem::path& archivePath,
                                 const std::filesystem::path& folder,
                                 const std::vector<std::string>& names, MemberReuse& reuse) {
    struct Planned {
        std::string name;
        std::optional<ReusePlan> reused;
    };
    std::vector<Planned> planned;
    total_ = done_ = 0;
    for (const auto& name : names) {
        Planned entry{name, std::nullopt};
        if (Status judged = reuse.plan(name, entry.reused); !judged) {
            return Status::Fail("cannot pack " + name + " into " + archivePath.string() + ": " +
                                judged.detail());
        }
        std::error_code ec;
        total_ += entry.reused ? entry.reused->member.compressedSize()
                               : std::filesystem::file_size(folder / name, ec);
        planned.push_back(std::move(entry));
    }
    const auto advance = [this](std::uint64_t bytes) { this->advance(bytes); };
    for (auto& entry : planned) {
        zip_source_t* member =
            entry.reused ? ReusedMemberSource::Create(archive, entry.reused->member, advance)
                         : ParallelDeflateSource::Create(archive, folder / entry.name, advance);
        const zip_int64_t index =
            member ? zip_file_add(archive, entry.name.c_str(), member, ZIP_FL_ENC_GUESS) : -1;
        if (index < 0) {
            if (member) zip_source_free(member);
            return Status::Fail("cannot add " + entry.name + ": " + ArchiveError(archive));
        }
        // A stored member stays stored: libzip would deflate it otherwise.
        if (entry.reused && entry.reused->member.method == ZIP_CM_STORE &&
            zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0) !=
                0) {
            return Status::Fail("cannot store " + entry.name + ": " + ArchiveError(archive));
        }
        const auto& attributes = entry.reused ? entry.reused->attributes : std::nullopt;
        if (attributes &&
            zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0,
                                             attributes->first, attributes->second) != 0) {
            return Status::Fail("cannot keep the attributes of " + entry.name + ": " +
                                ArchiveError(archive));
        }
    }
    return Status::Ok();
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

Status ArchiveWriter::run(const std::filesystem::path& archivePath,
                          const std::filesystem::path& folder, std::string_view pattern) {
    const auto names = FilesToAdd(folder, pattern);
    // An archive without members is no packet; keep the old one rather than lose it.
    if (names.empty()) return Status::Fail("no file to add from " + folder.string());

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
    MemberReuse reuse(folder, archivePath);
    std::vector<FileOrigin> packed;
    for (const auto& name : names) {
        if (auto origin = MemberManifest::Identify(folder / name)) packed.push_back(*origin);
    }
    if (Status added = addMembers(archive, archivePath, folder, names, reuse); !added) {
        zip_discard(archive);
        return added;
    }
    if (zip_close(archive) != 0) {
        Status failed = Status::Fail("cannot write the archive: " + ArchiveError(archive));
        zip_discard(archive);
        return failed;
    }
    if (!sink.committed()) return Status::Fail("the archive was not completed");
    if (!sink.moveTo(archivePath)) {
        return Status::Fail("cannot put the new archive in place of " + archivePath.string());
    }
    RecordPacked(archivePath, folder, std::move(packed));
    return Status::Ok();
}

}  // namespace velmora
