// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "base/FaultInjector.h"

namespace velmora {
namespace {
// Serves reads of any size from one block of memory that is refilled from the descriptor when it
// runs dry. The unread bytes lie between begin_ and end_, while position_ counts what callers have
// received, so the descriptor's own offset is usually ahead of it. A failure sets failed_, after
// which read() and seek() refuse work until open() starts afresh.
constexpr std::size_t kBufferSize = 64 * 1024;
}

InputFile::~InputFile() { close(); }

// The member initializers run first, so the close() inside the assignment finds fd_ at -1 and has
// no descriptor to release.
InputFile::InputFile(InputFile&& other) noexcept { *this = std::move(other); }

InputFile& InputFile::operator=(InputFile&& other) noexcept {
    if (this != &other) {
        close();
        path_ = std::move(other.path_);
        // Leaves the source closed, so its destructor cannot close the descriptor that now belongs
        // here.
        fd_ = std::exchange(other.fd_, -1);
        failed_ = other.failed_;
        size_ = other.size_;
        position_ = other.position_;
        buffer_ = std::move(other.buffer_);
        begin_ = other.begin_;
        end_ = other.end_;
    }
    return *this;
}

Status InputFile::open(const std::filesystem::path& path) {
    close();
    path_ = path;
    failed_ = false;
    position_ = 0;
    begin_ = end_ = 0;
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        // Building the message may change errno, so it is saved first and put back before
        // returning.
        const int error = errno;
        failed_ = true;
        Status failure = Status::IoFail("cannot open " + path.string(), error);
        errno = error;
        return failure;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        const int error = errno;
        close();
        failed_ = true;
        Status failure = Status::IoFail("cannot open " + path.string(), error);
        errno = error;
        return failure;
    }
    // A directory can be opened read-only, so a successful open() alone does not show that there
    // is a file to read.
    if (!S_ISREG(st.st_mode)) {
        close();
        failed_ = true;
        return Status::Fail(path.string() + " is not a file");
    }
    size_ = static_cast<std::uint64_t>(st.st_size);
    return Status::Ok();
}

Status InputFile::fill() {
    // The buffer is allocated at the first read, so a file opened only for its size costs no 64
    // KiB.
    if (buffer_.empty()) buffer_.resize(kBufferSize);
    begin_ = end_ = 0;
    if (FaultInjector::shouldFail(FaultPoint::Read)) {
        failed_ = true;
        return Status::IoFail("cannot read " + path_.string(), 0);
    }
    for (;;) {
        const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            const int error = errno;  // before building the message can touch it
            failed_ = true;
            return Status::IoFail("cannot read " + path_.string(), error);
        }
        end_ = static_cast<std::size_t>(got);
        return Status::Ok();
    }
}

std::size_t InputFile::read(void* destination, std::size_t n) {
    if (fd_ < 0 || failed_) return 0;
    auto* out = static_cast<std::uint8_t*>(destination);
    std::size_t done = 0;
    while (done < n) {
        // fill() resets both marks, so an end_ of 0 after a successful fill means the end of the
        // file.
        if (begin_ == end_ && (!fill() || end_ == 0)) break;
        // With 40 bytes left and 100 wanted, this takes 40, and the next round refills for the
        // other 60.
        const std::size_t take = std::min(n - done, end_ - begin_);
        std::memcpy(out + done, buffer_.data() + begin_, take);
        begin_ += take;
        done += take;
    }
    position_ += done;
    return done;
}

Status InputFile::seek(std::uint64_t offset) {
    if (fd_ < 0 || failed_) return Status::IoFail("cannot read " + path_.string(), 0);
    // The buffered bytes belong to the old place and must not be handed out after the move.
    begin_ = end_ = 0;
    if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) {
        const int error = errno;  // before building the message can touch it
        failed_ = true;
        return Status::IoFail("cannot seek in " + path_.string(), error);
    }
    position_ = offset;
    return Status::Ok();
}

// Leaves failed_, size_ and position_ as they were, so they can still be asked for afterwards.
void InputFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    // A closed file keeps no buffer: an archive of many members holds one closed file each.
    begin_ = end_ = 0;
    std::vector<std::uint8_t>().swap(buffer_);
}

}  // namespace velmora
