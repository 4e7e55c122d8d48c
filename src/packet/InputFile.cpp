#include "packet/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "packet/FaultInjector.h"

namespace velmora {
namespace {
constexpr std::size_t kBufferSize = 64 * 1024;
}

InputFile::~InputFile() { close(); }

InputFile::InputFile(InputFile&& other) noexcept { *this = std::move(other); }

InputFile& InputFile::operator=(InputFile&& other) noexcept {
    if (this != &other) {
        close();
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

bool InputFile::open(const std::filesystem::path& path) {
    close();
    failed_ = false;
    position_ = 0;
    begin_ = end_ = 0;
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        failed_ = true;
        return false;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        close();
        failed_ = true;
        return false;
    }
    size_ = static_cast<std::uint64_t>(st.st_size);
    return true;
}

bool InputFile::fill() {
    if (buffer_.empty()) buffer_.resize(kBufferSize);
    begin_ = end_ = 0;
    if (FaultInjector::shouldFail(FaultPoint::Read)) {
        failed_ = true;
        return false;
    }
    for (;;) {
        const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            failed_ = true;
            return false;
        }
        end_ = static_cast<std::size_t>(got);
        return got > 0;
    }
}

std::size_t InputFile::read(void* destination, std::size_t n) {
    if (fd_ < 0 || failed_) return 0;
    auto* out = static_cast<std::uint8_t*>(destination);
    std::size_t done = 0;
    while (done < n) {
        if (begin_ == end_ && !fill()) break;
        const std::size_t take = std::min(n - done, end_ - begin_);
        std::memcpy(out + done, buffer_.data() + begin_, take);
        begin_ += take;
        done += take;
    }
    position_ += done;
    return done;
}

bool InputFile::seek(std::uint64_t offset) {
    if (fd_ < 0 || failed_) return false;
    begin_ = end_ = 0;
    if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) {
        failed_ = true;
        return false;
    }
    position_ = offset;
    return true;
}

void InputFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    // A closed file keeps no buffer: an archive of many members holds one closed file each.
    begin_ = end_ = 0;
    std::vector<std::uint8_t>().swap(buffer_);
}

}  // namespace velmora
