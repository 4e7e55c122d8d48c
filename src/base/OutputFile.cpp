// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/OutputFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/FaultInjector.h"

namespace velmora {
namespace {
// Gathers small writes in a 64 KiB buffer and passes them to the descriptor when the next piece
// would not fit, or on close. write() goes through flush() or straight to writeThrough(), and
// whichever step fails sets failed_, which stays set until the next open(). error_ keeps the first
// system error, and writeFailure() builds its answer from that and the path.
constexpr std::size_t kBufferSize = 64 * 1024;
}

OutputFile::~OutputFile() {
    static_cast<void>(close());
}

Status OutputFile::open(const std::filesystem::path& path, Mode mode) {
    static_cast<void>(close());  // what was open before is given up
    path_ = path;
    failed_ = false;
    error_ = 0;
    const int flags = O_WRONLY | O_CLOEXEC | (mode == Mode::Create ? (O_CREAT | O_TRUNC) : 0);
    fd_ = ::open(path.c_str(), flags, 0644);
    if (fd_ < 0) {
        failed_ = true;
        error_ = errno;
        return Status::IoFail("cannot open " + path.string(), error_);
    }
    position_ = 0;
    if (mode == Mode::Append) {
        const off_t end = ::lseek(fd_, 0, SEEK_END);
        if (end < 0) {
            failed_ = true;
            error_ = errno;
            return Status::IoFail("cannot open " + path.string(), error_);
        }
        position_ = static_cast<std::uint64_t>(end);
    }
    buffer_.clear();
    buffer_.reserve(kBufferSize);
    return Status::Ok();
}

Status OutputFile::writeFailure() const {
    return Status::IoFail("cannot write " + path_.string(), error_);
}

Status OutputFile::writeThrough(const std::uint8_t* data, std::size_t n) {
    if (FaultInjector::shouldFail(FaultPoint::Write)) {
        failed_ = true;
        return writeFailure();
    }
    while (n > 0) {
        const ssize_t put = ::write(fd_, data, n);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            failed_ = true;
            // A write that takes nothing sets no errno, so it is reported as a full disk.
            if (error_ == 0) error_ = put < 0 ? errno : ENOSPC;
            return writeFailure();
        }
        // The system may take less than asked: of 100 bytes with 60 taken, the loop goes on with
        // the last 40.
        data += put;
        n -= static_cast<std::size_t>(put);
    }
    return Status::Ok();
}

Status OutputFile::flush() {
    if (buffer_.empty()) return failed_ ? writeFailure() : Status::Ok();
    Status done = writeThrough(buffer_.data(), buffer_.size());
    // Emptied after a failure too, so that close() does not write the same bytes a second time.
    buffer_.clear();
    return done;
}

Status OutputFile::write(const void* source, std::size_t n) {
    if (fd_ < 0 || failed_) return writeFailure();
    const auto* data = static_cast<const std::uint8_t*>(source);
    // The tee and position_ run ahead of the file: both count bytes that may still be in the
    // buffer.
    if (tee_) tee_(data, n);
    position_ += n;
    // With 60000 bytes buffered, 5536 more just fit; 5537 force a flush first.
    if (buffer_.size() + n <= kBufferSize) {
        buffer_.insert(buffer_.end(), data, data + n);
        return Status::Ok();
    }
    // Buffered bytes must go out before a large piece is written directly, or the file's order
    // would break.
    if (Status flushed = flush(); !flushed) return flushed;
    if (n >= kBufferSize) return writeThrough(data, n);
    buffer_.insert(buffer_.end(), data, data + n);
    return Status::Ok();
}

Status OutputFile::close(bool sync) {
    if (fd_ < 0) return failed_ ? writeFailure() : Status::Ok();
    bool good = static_cast<bool>(flush());
    if (good && sync && ::fsync(fd_) != 0) {
        good = false;
        if (error_ == 0) error_ = errno;
    }
    if (FaultInjector::shouldFail(FaultPoint::Close)) good = false;
    if (::close(fd_) != 0) {
        good = false;
        if (error_ == 0) error_ = errno;
    }
    // Given up even when ::close fails, since the number may soon belong to another file.
    fd_ = -1;
    if (!good) failed_ = true;
    return failed_ ? writeFailure() : Status::Ok();
}

}  // namespace velmora
