// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/FileHolders.h"

#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <optional>
#include <string>
#include <system_error>

#include "base/FaultInjector.h"

namespace fs = std::filesystem;

namespace velmora {
namespace {

// Finds out which processes have a file open, and renames files in ways a plain rename cannot. The
// search walks the descriptor links under /proc and compares device and inode, so a file is
// recognised whatever its name. The two renames go through renameat2 and report failure in ec,
// real or injected.
bool LeadsTo(const fs::path& link, const FileIdentity& file) {
    struct stat st {};
    // stat follows the /proc link to the open file itself, even once it has no name.
    return ::stat(link.c_str(), &st) == 0 && st.st_dev == file.device && st.st_ino == file.inode;
}

// Counts descriptors, not processes. A folder that cannot be listed gives 0, and an error midway
// ends the count with what was found so far.
int DescriptorsOn(const fs::path& fdFolder, const FileIdentity& file) {
    int count = 0;
    std::error_code ec;
    for (fs::directory_iterator it(fdFolder, ec), end; !ec && it != end; it.increment(ec)) {
        if (LeadsTo(it->path(), file)) ++count;
    }
    return count;
}

std::optional<pid_t> ProcessNumber(const std::string& name) {
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
    // The whole name must be a positive number: "123" passes, while "self", "12a" and "-5" do not.
    if (error != std::errc() || end != name.data() + name.size() || pid <= 0) return std::nullopt;
    return pid;
}

}  // namespace

// A snapshot, with each process listed once however many descriptors it has on the file.
std::vector<pid_t> OtherProcessesHolding(const FileIdentity& file) {
    std::vector<pid_t> holders;
    const pid_t self = ::getpid();
    std::error_code ec;
    for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
        const auto pid = ProcessNumber(it->path().filename().string());
        if (!pid || *pid == self) continue;
        // A process that ended meanwhile, or one we may not look into, has nothing to list.
        if (DescriptorsOn(it->path() / "fd", file) > 0) holders.push_back(*pid);
    }
    return holders;
}

int OwnDescriptorsOn(const FileIdentity& file) {
    return DescriptorsOn("/proc/self/fd", file);
}

bool ExchangeFiles(const fs::path& a, const fs::path& b, std::error_code& ec) {
    ec.clear();
    if (FaultInjector::shouldFail(FaultPoint::Rename)) {
        ec = std::error_code(FaultInjector::error(EIO), std::generic_category());
        return false;
    }
    // Both names must exist. The swap is a single step, so neither name is ever missing in
    // between.
    if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) return true;
    ec.assign(errno, std::system_category());
    return false;
}

bool RenameIfFree(const fs::path& from, const fs::path& to, std::error_code& ec) {
    ec.clear();
    if (FaultInjector::shouldFail(FaultPoint::Rename)) {
        ec = std::error_code(FaultInjector::error(EIO), std::generic_category());
        return false;
    }
    // The kernel refuses with EEXIST when the target exists, which leaves no gap between a check
    // and the rename for another program to create it.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    ec.assign(errno, std::system_category());
    return false;
}

}  // namespace velmora
