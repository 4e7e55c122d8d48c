// SPDX-License-Identifier: GPL-3.0-or-later
#include "zip/ArchiveSink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "base/AreaFiles.h"
#include "base/FaultInjector.h"
#include "zip/ArchiveScratch.h"
#include "zip/ZipCallbackGuard.h"

namespace velmora {

// Serves libzip as the place an archive is written to: bytes gather in held_, go on to a scratch
// file, and reach their final name only through moveTo. libzip drives it by commands that arrive
// in Callback and are sorted out in handle: begin, then writes and seeks, then commit or rollback.
// Bytes in held_ belong right after the file's current offset, so whatever moves or reports that
// offset must reckon with them. moveTo works only after a successful commit, and a file that was
// not moved is removed by discard.
ArchiveSink::ArchiveSink(std::filesystem::path archive) : archive_(std::move(archive)) {
    zip_error_init(&error_);
}

ArchiveSink::~ArchiveSink() {
    // Also removes a committed file that was never moved; after moveTo, file_ is empty and nothing
    // is deleted.
    discard();
    zip_error_fini(&error_);
}

zip_source_t* ArchiveSink::source(zip_error_t* error) {
    // libzip keeps the bare pointer to this sink, and freeing the source does not free the sink,
    // so the sink must outlive the source.
    return zip_source_function_create(&ArchiveSink::Callback, this, error);
}

void ArchiveSink::discard() {
    // Leaves the sink as if nothing had been begun, so it can be called at any point and more than
    // once. error_ is not touched, which lets a failure survive the cleanup.
    held_.clear();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!file_.empty()) RemoveQuietly(file_);
    file_.clear();
    committed_ = false;
}

Status ArchiveSink::moveTo(const std::filesystem::path& target) {
    if (!committed_) return Status::Fail("the archive was not completed");
    std::error_code ec;
    if (!RenameFile(file_, target, ec)) {
        // file_ and committed_ stay set here, so the move can be tried again, or the destructor
        // removes the file.
        return Status::IoFail("cannot rename " + file_.string() + " to " + target.string(),
                              ec.value());
    }
    file_.clear();
    committed_ = false;
    return Status::Ok();
}

zip_int64_t ArchiveSink::Callback(void* state, void* data, zip_uint64_t length,
                                  zip_source_cmd_t command) {
    auto* sink = static_cast<ArchiveSink*>(state);
    return GuardedZipCallback(&sink->error_, [&] { return sink->handle(data, length, command); });
}

zip_int64_t ArchiveSink::fail(int code, int system) {
    zip_error_set(&error_, code, system);
    // Returned so that handlers can pass it straight on; libzip then fetches the details with
    // ZIP_SOURCE_ERROR.
    return -1;
}

zip_int64_t ArchiveSink::beginWrite() {
    // Drops whatever an earlier write left, committed or not, so that at most one scratch file
    // belongs to the sink.
    discard();
    const auto scratch = CreateArchiveScratch(archive_);
    if (!scratch) return fail(ZIP_ER_TMPOPEN, errno);
    file_ = scratch->path;
    fd_ = scratch->fd;
    return 0;
}

bool ArchiveSink::flush() {
    if (!writeOut(held_.data(), held_.size())) return false;
    held_.clear();
    return true;
}

bool ArchiveSink::writeOut(const char* bytes, std::size_t left) {
    while (left > 0) {
        // write may take less than it was given: of 100 bytes it may accept 60, and the next round
        // starts at byte 60 with 40 left.
        const ssize_t put = ::write(fd_, bytes, left);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            // A write that takes nothing is reported as a full disk; going round again could loop
            // forever.
            fail(ZIP_ER_WRITE, put < 0 ? errno : ENOSPC);
            return false;
        }
        bytes += put;
        left -= static_cast<std::size_t>(put);
    }
    return true;
}

zip_int64_t ArchiveSink::write(const void* data, zip_uint64_t length) {
    if (FaultInjector::shouldFail(FaultPoint::Write)) return fail(ZIP_ER_WRITE, EIO);
    const auto* bytes = static_cast<const char*>(data);
    if (held_.capacity() < kArchiveSinkBuffer) held_.reserve(kArchiveSinkBuffer);
    // Flushing first keeps the bytes in order. Were the buffer 100 bytes with 30 held, 80 more
    // would push out the 30 and then be held, while 100 more would push out the 30 and go straight
    // to the file. The direct path below therefore always finds held_ empty.
    if (held_.size() + length > kArchiveSinkBuffer && !flush()) return -1;
    if (length >= kArchiveSinkBuffer) {
        // As big as the buffer: straight to the file.
        if (!writeOut(bytes, static_cast<std::size_t>(length))) return -1;
        return static_cast<zip_int64_t>(length);
    }
    held_.insert(held_.end(), bytes, bytes + length);
    return static_cast<zip_int64_t>(length);
}

zip_int64_t ArchiveSink::seekWrite(void* data, zip_uint64_t length) {
    auto* args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length, &error_);
    if (!args) return -1;
    // The held bytes belong at the old offset; flushed after the seek, they would land in the
    // wrong place.
    if (!flush()) return -1;
    if (::lseek(fd_, static_cast<off_t>(args->offset), args->whence) < 0) {
        return fail(ZIP_ER_SEEK, errno);
    }
    return 0;
}

zip_int64_t ArchiveSink::tellWrite() {
    const off_t at = ::lseek(fd_, 0, SEEK_CUR);
    if (at < 0) return fail(ZIP_ER_TELL, errno);
    // Held bytes count as written: with the file at 4096 and 10 bytes held, libzip is told 4106.
    return static_cast<zip_int64_t>(at) + static_cast<zip_int64_t>(held_.size());
}

zip_int64_t ArchiveSink::commitWrite() {
    // The old archive's owner and permissions, and on disk before it can replace the old
    // archive, or a crash could leave neither.
    if (!flush()) {
        // flush has already set error_, and discard leaves it as it is.
        discard();
        return -1;
    }
    int error = 0;
    // Ownership comes before fsync, so that the new owner and mode are part of what is synced.
    if (!TakeArchiveOwnership(fd_, archive_).ok() || ::fsync(fd_) != 0) error = errno;
    if (FaultInjector::shouldFail(FaultPoint::Close) && error == 0) error = EIO;
    // Closed even after an error, and checked because close can report a late write failure; the
    // first error is the one kept.
    if (::close(fd_) != 0 && error == 0) error = errno;
    // Cleared before discard can run, so the descriptor is not closed twice.
    fd_ = -1;
    if (error != 0) {
        discard();
        return fail(ZIP_ER_WRITE, error);
    }
    committed_ = true;
    return 0;
}

zip_int64_t ArchiveSink::handle(void* data, zip_uint64_t length, zip_source_cmd_t command) {
    switch (command) {
        case ZIP_SOURCE_STAT:
            // The archive is always new: libzip then starts from an empty one.
            return fail(ZIP_ER_READ, ENOENT);
        case ZIP_SOURCE_OPEN:
        case ZIP_SOURCE_CLOSE:
        case ZIP_SOURCE_READ:
        case ZIP_SOURCE_SEEK:
        case ZIP_SOURCE_TELL:
        case ZIP_SOURCE_FREE:  // we own ourselves
            // Answered with plain success and no work: the archive is reported as not existing, so
            // there is nothing to read back.
            return 0;
        case ZIP_SOURCE_BEGIN_WRITE:
            return beginWrite();
        case ZIP_SOURCE_WRITE:
            return write(data, length);
        case ZIP_SOURCE_SEEK_WRITE:
            return seekWrite(data, length);
        case ZIP_SOURCE_TELL_WRITE:
            return tellWrite();
        case ZIP_SOURCE_COMMIT_WRITE:
            return commitWrite();
        case ZIP_SOURCE_ROLLBACK_WRITE:
        case ZIP_SOURCE_REMOVE:  // an archive without members: nothing of ours to remove
            discard();
            return 0;
        case ZIP_SOURCE_ERROR:
            // Hands the error stored by fail over to libzip in the form it expects.
            return zip_error_to_data(&error_, data, length);
        case ZIP_SOURCE_SUPPORTS:
            return ZIP_SOURCE_SUPPORTS_WRITABLE;
        default:
            return fail(ZIP_ER_OPNOTSUPP, 0);
    }
}

}  // namespace velmora
