/*
 * Gathers small writes in a 64 KiB buffer, so bytes reach the file only when the next write would
 * not fit or when close() flushes. Once failed_ is set, write() refuses more data and close()
 * returns false, so a caller may check once at the end. An injected fault sets failed_ but leaves
 * error_ alone.
 */
#include "packet/OutputFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "packet/FaultInjector.h"

namespace velmora {
namespace {
constexpr std::size_t kBufferSize = 64 * 1024;
}

OutputFile::~OutputFile() { close(); }

bool OutputFile::open(const std::filesystem::path& path, Mode mode) {
    close();
    failed_ = false;
    error_ = 0;
    const int flags = O_WRONLY | O_CLOEXEC | (mode == Mode::Create ? (O_CREAT | O_TRUNC) : 0);
    fd_ = ::open(path.c_str(), flags, 0644);
    if (fd_ < 0) {
        failed_ = true;
        error_ = errno;
        return false;
    }
    position_ = 0;
    if (mode == Mode::Append) {
        const off_t end = ::lseek(fd_, 0, SEEK_END);
        if (end < 0) {
            failed_ = true;
            error_ = errno;
            return false;
        }
        position_ = static_cast<std::uint64_t>(end);
    }
    buffer_.clear();
    buffer_.reserve(kBufferSize);
    return true;
}

bool OutputFile::writeThrough(const std::uint8_t* data, std::size_t n) {
    if (FaultInjector::shouldFail(FaultPoint::Write)) {
        failed_ = true;
        return false;
    }
    while (n > 0) {
        const ssize_t put = ::write(fd_, data, n);
        if (put < 0 && errno == EINTR) continue;
        // A write that takes nothing counts as a full disk, which also keeps the loop from
        // spinning.
        if (put <= 0) {
            failed_ = true;
            if (error_ == 0) error_ = put < 0 ? errno : ENOSPC;
            return false;
        }
        data += put;
        n -= static_cast<std::size_t>(put);
    }
    return true;
}

bool OutputFile::flush() {
    if (buffer_.empty()) return !failed_;
    const bool done = writeThrough(buffer_.data(), buffer_.size());
    // Emptied even after a failure, so close() does not write the same bytes again.
    buffer_.clear();
    return done;
}

bool OutputFile::write(const void* source, std::size_t n) {
    if (fd_ < 0 || failed_) return false;
    const auto* data = static_cast<const std::uint8_t*>(source);
    position_ += n;
    if (buffer_.size() + n <= kBufferSize) {
        buffer_.insert(buffer_.end(), data, data + n);
        return true;
    }
    // Earlier bytes go first to keep file order: with 60,000 buffered, 10,000 more would pass
    // 65,536, so the 60,000 are written and the 10,000 buffered.
    if (!flush()) return false;
    if (n >= kBufferSize) return writeThrough(data, n);
    buffer_.insert(buffer_.end(), data, data + n);
    return true;
}

bool OutputFile::close(bool sync) {
    if (fd_ < 0) return !failed_;
    bool good = flush();
    if (good && sync && ::fsync(fd_) != 0) {
        good = false;
        if (error_ == 0) error_ = errno;
    }
    // An injected fault only spoils the result; the descriptor is still released below.
    if (FaultInjector::shouldFail(FaultPoint::Close)) good = false;
    if (::close(fd_) != 0) {
        good = false;
        if (error_ == 0) error_ = errno;
    }
    fd_ = -1;
    if (!good) failed_ = true;
    return good && !failed_;
}

}  // namespace velmora
