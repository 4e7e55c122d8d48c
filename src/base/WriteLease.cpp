// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/WriteLease.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace velmora {

WriteLease::WriteLease(WriteLease&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

WriteLease& WriteLease::operator=(WriteLease&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

WriteLease::~WriteLease() {
    release();
}

WriteLease WriteLease::Take(const std::filesystem::path& file, Outcome& outcome) {
    outcome = Outcome::Unavailable;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return WriteLease();
    // The kernel tells the holder of a lease that is being broken by a signal, SIGIO unless
    // told otherwise, and SIGIO ends a process that does not handle it. SIGURG is ignored
    // unless handled: the lease's state is asked for instead (broken()).
    if (::fcntl(fd, F_SETSIG, SIGURG) != 0) {
        ::close(fd);
        return WriteLease();
    }
    if (::fcntl(fd, F_SETLEASE, F_WRLCK) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EAGAIN || error == EBUSY) outcome = Outcome::OpenElsewhere;
        return WriteLease();
    }
    outcome = Outcome::Held;
    return WriteLease(fd);
}

bool WriteLease::broken() const {
    // A lease being broken reports what it is to become (F_RDLCK or F_UNLCK).
    return held() && ::fcntl(fd_, F_GETLEASE) != F_WRLCK;
}

void WriteLease::release() {
    if (fd_ < 0) return;
    (void)::fcntl(fd_, F_SETLEASE, F_UNLCK);
    ::close(fd_);
    fd_ = -1;
}

}  // namespace velmora
