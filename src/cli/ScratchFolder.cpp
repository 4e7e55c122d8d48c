// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ScratchFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdio.h>  // renameat2

#include <cerrno>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace velmora {
namespace {

constexpr std::string_view kPrefix = "velmora-cli-";
// A folder is made under this name and renamed to its own only once its lock is held, so
// that a folder under our prefix without a held lock is always one whose process is gone
// (or one made before folders had locks).
constexpr std::string_view kNewPrefix = ".velmora-cli-new-";
constexpr std::string_view kLockName = ".velmora-cli.lock";
constexpr mode_t kLockMode = 0600;
constexpr int kNameAttempts = 16;

std::string MakeFolder(const fs::path& base, std::string_view prefix) {
    std::string pattern = (base / (std::string(prefix) + "XXXXXX")).string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data())) return {};
    return buffer.data();
}

// Whether the folder's process is gone: its lock file can be locked (or there is none).
bool Abandoned(const fs::path& folder) {
    const int fd = ::open((folder / kLockName).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return errno == ENOENT;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

}  // namespace

void ScratchFolder::RemoveStale(const fs::path& base) {
    std::error_code ec;
    for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        const auto name = it->path().filename().string();
        if (name.rfind(kPrefix, 0) != 0) continue;
        struct stat st {};
        // Only real folders of this user: never through a link, never someone else's.
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
            st.st_uid != ::geteuid()) {
            continue;
        }
        if (!Abandoned(it->path())) continue;
        std::error_code removeError;
        fs::remove_all(it->path(), removeError);
    }
}

ScratchFolder::ScratchFolder() {
    std::error_code ec;
    auto base = fs::temp_directory_path(ec);
    if (ec) base = "/tmp";
    RemoveStale(base);
    const std::string made = MakeFolder(base, kNewPrefix);
    if (made.empty()) return;
    const fs::path folder(made);
    lock_ = ::open((folder / kLockName).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                   kLockMode);
    if (lock_ >= 0 && ::flock(lock_, LOCK_EX | LOCK_NB) == 0) {
        // The name under our prefix is taken only by this rename, never replacing a folder.
        std::random_device random;
        for (int attempt = 0; attempt < kNameAttempts && path_.empty(); ++attempt) {
            const fs::path named = base / (std::string(kPrefix) + std::to_string(::getpid()) + "-" +
                                           std::to_string(random()));
            if (::renameat2(AT_FDCWD, folder.c_str(), AT_FDCWD, named.c_str(), RENAME_NOREPLACE) ==
                0) {
                path_ = named;
            } else if (errno != EEXIST) {
                break;
            }
        }
    }
    if (path_.empty()) {
        if (lock_ >= 0) ::close(lock_);
        lock_ = -1;
        fs::remove_all(folder, ec);
    }
}

ScratchFolder::~ScratchFolder() {
    if (!path_.empty()) {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    if (lock_ >= 0) ::close(lock_);  // let go only once the folder is gone
}

}  // namespace velmora
