/*
 * Builds a zip from the matching files of one folder and puts it in place of an earlier archive.
 * The names are gathered first, then each is queued in a libzip handle that writes to a sink, and
 * closing that handle does the reading, deflating and writing. The sink is asked to move the
 * result to its final path only after the close has succeeded. Each failure along the way returns
 * a Status and gives back what libzip still holds.
 */
#include "staging/ArchiveWriter.h"

#include <sys/stat.h>

#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "staging/ArchiveControl.h"
#include "staging/ArchiveSink.h"
#include "staging/AreaFiles.h"
#include "staging/AreaIndex.h"
#include "staging/MemberSource.h"
#include "staging/Wildcard.h"

namespace velmora {
namespace {

// How far libzip's progress must move before it raises the progress event again.
constexpr double kProgressStep = 0.05;

// Copies the text, which belongs to the archive handle: callers must build their message before
// zip_discard frees it.
std::string ArchiveError(zip_t* archive) {
    return zip_strerror(archive);
}

// The files to add: plain files matching pattern; of names differing only in case, the first.
std::vector<std::string> FilesToAdd(const std::filesystem::path& folder, std::string_view pattern) {
    std::vector<std::string> names;
    std::unordered_set<std::string> taken;  // folded names
    for (auto& name : ListAreaFiles(folder)) {
        if (!WildcardMatch(pattern, name)) continue;
        // The folded name serves only for comparison; the archive gets the name as listed. The key
        // is made before the name is moved from.
        if (taken.insert(AreaIndex::Folded(name)).second) names.push_back(std::move(name));
    }
    return names;
}

}  // namespace

ArchiveWriter::ArchiveWriter(std::function<void()> progress) : progress_(std::move(progress)) {}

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
    // libzip takes over the source only when the open succeeds, so on failure it is freed here.
    // The message is copied out before zip_error_fini releases its text.
    if (!archive) {
        if (target) zip_source_free(target);
        Status failed =
            Status::Fail(std::string("cannot start an archive: ") + zip_error_strerror(&error));
        zip_error_fini(&error);
        return failed;
    }
    zip_error_fini(&error);
    // Passing this is sound because the callback runs during zip_close below, while run is still
    // active. With a step of 0.05 that makes about 20 events for an archive.
    zip_register_progress_callback_with_state(archive, kProgressStep, &ArchiveWriter::OnProgress,
                                              nullptr, this);

    for (const auto& name : names) {
        zip_source_t* member = MemberSource::Create(archive, folder / name);
        const zip_int64_t index =
            member ? zip_file_add(archive, name.c_str(), member, ZIP_FL_ENC_GUESS) : -1;
        // A source that was not added is still ours to free; once added it belongs to the archive,
        // and zip_discard releases it.
        if (index < 0) {
            if (member) zip_source_free(member);
            Status failed = Status::Fail("cannot add " + name + ": " + ArchiveError(archive));
            zip_discard(archive);
            return failed;
        }
        if (zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                                     kDeflateLevel) != 0) {
            Status failed = Status::Fail("cannot deflate " + name + ": " + ArchiveError(archive));
            zip_discard(archive);
            return failed;
        }
    }
    // A failed close leaves the handle open, so it must be discarded; a successful one frees it,
    // and archive must not be used afterwards.
    if (zip_close(archive) != 0) {
        Status failed = Status::Fail("cannot write the archive: " + ArchiveError(archive));
        zip_discard(archive);
        return failed;
    }
    if (!sink.committed()) return Status::Fail("the archive was not completed");
    if (!sink.moveTo(archivePath)) {
        return Status::Fail("cannot put the new archive in place of " + archivePath.string());
    }
    return Status::Ok();
}

}  // namespace velmora
