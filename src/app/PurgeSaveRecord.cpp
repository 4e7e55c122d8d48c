// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PurgeSaveRecord.h"

#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "base/AreaFiles.h"
#include "base/FaultInjector.h"
#include "zip/ArchiveScratch.h"

namespace velmora {

namespace fs = std::filesystem;

namespace {

// Keeps a small text record beside an archive: it can be written, read back and removed, under a
// name derived from the archive's own. write() and Read() mirror each other: a fixed first line,
// three file states in a set order, then a path that runs to the end of the file. A change to one
// needs the same change in the other. Nothing is remembered between calls, so what is on disk is
// the only state they share.
constexpr std::string_view kFirstLine = "velmora purge save 1";
constexpr std::string_view kRecordSuffix = ".saving";
constexpr std::string_view kKeptSuffix = ".kept";
constexpr std::string_view kDroppedSuffix = ".dropped";
constexpr std::string_view kNone = "none";
// A record is a few lines and a path: anything longer is none of ours.
constexpr std::streamsize kLongestRecord = 16 * 1024;

fs::path Beside(const fs::path& archive, std::string_view suffix) {
    return archive.parent_path() /
           (std::string(kScratchPrefix) + archive.filename().string() + std::string(suffix));
}

// One line per state: an absent one gives "archiveBefore none", a present one the key and five
// values, such as "archiveBefore 5 77 1 1200 900".
void WriteState(std::ostream& out, std::string_view key, const std::optional<FileState>& state) {
    out << key << ' ';
    if (!state) {
        out << kNone << '\n';
        return;
    }
    out << state->identity.device << ' ' << state->identity.inode << ' ' << state->regular << ' '
        << state->size << ' ' << state->modifiedNs << '\n';
}

bool ReadState(std::istream& in, std::string_view key, std::optional<FileState>& state) {
    std::string word;
    // The key must be the expected one, so lines missing or out of order fail here. The second
    // word is either the none mark or the device number.
    if (!(in >> word) || word != key || !(in >> word)) return false;
    if (word == kNone) {
        state.reset();
        return true;
    }
    FileState read;
    // The device number has already left the stream as a word, so it is parsed from a stream of
    // its own; the other four values still wait in the file.
    std::istringstream first(word);
    if (!(first >> read.identity.device)) return false;
    if (!(in >> read.identity.inode >> read.regular >> read.size >> read.modifiedNs)) return false;
    state = read;
    return true;
}

}  // namespace

fs::path PurgeSaveRecord::PathFor(const fs::path& archive) {
    return Beside(archive, kRecordSuffix);
}

fs::path PurgeSaveRecord::KeptPathFor(const fs::path& archive) {
    return Beside(archive, kKeptSuffix);
}

fs::path PurgeSaveRecord::DroppedPathFor(const fs::path& archive) {
    return Beside(archive, kDroppedSuffix);
}

Status PurgeSaveRecord::write(const fs::path& archive) const {
    std::ostringstream text;
    text << kFirstLine << '\n';
    WriteState(text, "destinationBefore", destinationBefore);
    WriteState(text, "archiveBefore", archiveBefore);
    WriteState(text, "archiveAfter", archiveAfter);
    // Last, as the rest of the file: a path may hold any byte but a zero.
    text << "destination " << destination.string();
    const std::string bytes = text.str();

    const fs::path target = PathFor(archive);
    // Written under a name of the archive's scratch files, so that one left half-written by a
    // run that died is removed by the next holder of the lock.
    const auto scratch = CreateArchiveScratch(archive);
    if (!scratch) return Status::IoFail("cannot create a file beside " + archive.string(), errno);
    const auto fail = [&](int error) {
        ::close(scratch->fd);
        RemoveQuietly(scratch->path);
        return Status::IoFail("cannot write " + target.string(), error);
    };
    if (FaultInjector::shouldFail(FaultPoint::Write)) return fail(FaultInjector::error(EIO));
    std::size_t done = 0;
    // A write may take only part: of 300 bytes with 200 taken, the next call starts at byte 200
    // with 100 left. A return of zero counts as an error, or the loop could spin forever.
    while (done < bytes.size()) {
        const ssize_t n = ::write(scratch->fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail(n < 0 ? errno : EIO);
        done += static_cast<std::size_t>(n);
    }
    // Synced before the rename, so that the final name does not come to stand for bytes that have
    // not reached the disk.
    if (::fsync(scratch->fd) != 0) return fail(errno);
    if (FaultInjector::shouldFail(FaultPoint::Close)) return fail(FaultInjector::error(EIO));
    // The fail helper would close the descriptor a second time, so this branch cleans up by
    // itself, keeping errno before the removal can change it.
    if (::close(scratch->fd) != 0) {
        const int error = errno;
        RemoveQuietly(scratch->path);
        return Status::IoFail("cannot write " + target.string(), error);
    }
    std::error_code ec;
    if (!RenameFile(scratch->path, target, ec)) {
        RemoveQuietly(scratch->path);
        return Status::IoFail("cannot rename to " + target.string(), ec.value());
    }
    return Status::Ok();
}

std::optional<PurgeSaveRecord> PurgeSaveRecord::Read(const fs::path& archive) {
    std::ifstream in(PathFor(archive), std::ios::binary);
    if (!in) return std::nullopt;
    std::string line;
    if (!std::getline(in, line) || line != kFirstLine) return std::nullopt;
    PurgeSaveRecord record;
    if (!ReadState(in, "destinationBefore", record.destinationBefore) ||
        !ReadState(in, "archiveBefore", record.archiveBefore) ||
        !ReadState(in, "archiveAfter", record.archiveAfter)) {
        return std::nullopt;
    }
    std::string key;
    // Exactly one space is consumed after the key; further ones belong to the path.
    if (!(in >> key) || key != "destination" || in.get() != ' ') return std::nullopt;
    std::string path;
    path.resize(static_cast<std::size_t>(kLongestRecord));
    // Asking for more than a path needs makes the read hit the end of the file, which the check
    // below requires. A path of 16384 bytes or more fills the buffer without reaching it and is
    // refused.
    in.read(path.data(), kLongestRecord);
    path.resize(static_cast<std::size_t>(in.gcount()));
    if (path.empty() || !in.eof()) return std::nullopt;
    record.destination = path;
    return record;
}

Status PurgeSaveRecord::Remove(const fs::path& archive) {
    std::error_code ec;
    const fs::path record = PathFor(archive);
    if (RemoveFile(record, ec) || !ec) return Status::Ok();  // removed, or there was none
    return Status::IoFail("cannot remove " + record.string(), ec.value());
}

}  // namespace velmora
