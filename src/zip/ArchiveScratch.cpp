// SPDX-License-Identifier: GPL-3.0-or-later
#include "zip/ArchiveScratch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/AreaFiles.h"

namespace fs = std::filesystem;

namespace velmora {
namespace {

// Creates the temporary file a new archive is written into, carries the old archive's owner and
// mode over to it, and clears away leftovers. CanKeepArchiveOwnership only asks whether the
// hand-over could work, so it can be called before any writing; TakeArchiveOwnership does it on
// the open descriptor. Creation and cleanup build names from the same stem and lengths, so a
// change to one must be made to the other. Where the old archive cannot be found by stat, it is
// treated as new and there is nothing to carry over.
constexpr std::string_view kScratchSuffix = ".tmp";
constexpr std::size_t kUniqueLength = 6;
constexpr int kNameAttempts = 100;
// The contents stay closed to other users until TakeArchiveOwnership sets the old archive's mode.
constexpr mode_t kWhileReplacing = 0600;
constexpr mode_t kNewFileMode = 0666;  // the umask takes off what it takes off
// Takes the file type out of st_mode and keeps the set-id and sticky bits along with the nine rwx
// bits.
constexpr mode_t kPermissionBits = 07777;

std::string ScratchStem(const fs::path& archive) {
    return std::string(kScratchPrefix) + archive.filename().string() + "-";
}

std::string UniquePart() {
    static constexpr std::string_view kLetters =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Seeded once, on first use, and shared by all later calls. It only makes a clash unlikely;
    // O_EXCL in CreateArchiveScratch is what rules one out.
    static std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
    std::string part;
    for (std::size_t i = 0; i < kUniqueLength; ++i) part += kLetters[pick(generator)];
    return part;
}

bool IsScratchOf(const std::string& name, const std::string& stem) {
    // The exact length keeps archives with similar names apart. A stem of 15 characters matches
    // only names of 15 + 6 + 4 = 25, so the scratch file of "a-b", two characters longer, is not
    // taken for one of "a".
    return name.size() == stem.size() + kUniqueLength + kScratchSuffix.size() &&
           name.compare(0, stem.size(), stem) == 0 &&
           name.compare(name.size() - kScratchSuffix.size(), kScratchSuffix.size(),
                        kScratchSuffix) == 0;
}

}  // namespace

std::optional<ArchiveScratchFile> CreateArchiveScratch(const fs::path& archive) {
    auto folder = archive.parent_path();
    // A bare file name has no parent path; its scratch file goes into the current folder, so that
    // it still lies beside the archive.
    if (folder.empty()) folder = ".";
    struct stat old {};
    const mode_t mode = ::stat(archive.c_str(), &old) == 0 ? kWhileReplacing : kNewFileMode;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const fs::path path =
            folder / (ScratchStem(archive) + UniquePart() + std::string(kScratchSuffix));
        const int fd =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) return ArchiveScratchFile{path, fd};
        // Only a name already in use is worth another try; other errors would come back each time.
        // ArchiveSink::beginWrite reads errno after a nullopt.
        if (errno != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}

Status CanKeepArchiveOwnership(const fs::path& archive) {
    struct stat old {};
    if (::stat(archive.c_str(), &old) != 0) return Status::Ok();  // a new archive: as created
    const uid_t me = ::geteuid();
    if (me == 0) return Status::Ok();
    // Only root may give a file away; any owner may pass it to a group of their own.
    bool inGroup = old.st_gid == ::getegid();
    const int count = ::getgroups(0, nullptr);
    if (!inGroup && count > 0) {
        std::vector<gid_t> groups(static_cast<std::size_t>(count));
        const int got = ::getgroups(count, groups.data());
        // A failed getgroups gives -1, so the loop does not run and the group counts as not ours.
        for (int i = 0; i < got && !inGroup; ++i) inGroup = groups[static_cast<std::size_t>(i)] == old.st_gid;
    }
    if (old.st_uid == me && inGroup) return Status::Ok();
    return Status::IoFail(archive.string() + " belongs to user " + std::to_string(old.st_uid) +
                              ", group " + std::to_string(old.st_gid) +
                              ", which a new archive written by user " + std::to_string(me) +
                              " could not keep: it is left as it is",
                          EPERM);
}

Status TakeArchiveOwnership(int fd, const fs::path& archive) {
    struct stat old {};
    if (::stat(archive.c_str(), &old) != 0) return Status::Ok();  // a new archive: as created
    struct stat mine {};
    if (::fstat(fd, &mine) != 0) return Status::IoFail("cannot stat the new archive", errno);
    const mode_t mode = old.st_mode & kPermissionBits;
    // Not kept, the packet would change hands, or its group would lose rights ("604" for
    // "644"): refused rather than written so.
    if ((mine.st_uid != old.st_uid || mine.st_gid != old.st_gid) &&
        ::fchown(fd, old.st_uid, old.st_gid) != 0) {
        return Status::IoFail("cannot give the new archive the owner and group of " +
                                  archive.string(),
                              errno);
    }
    // Set after fchown, which may clear the set-id bits, and by fchmod, which the umask does not
    // touch.
    if (::fchmod(fd, mode) != 0) {
        return Status::IoFail("cannot give the new archive the permissions of " + archive.string(),
                              errno);
    }
    return Status::Ok();
}

void RemoveStaleArchiveScratch(const fs::path& archive) {
    auto folder = archive.parent_path();
    if (folder.empty()) folder = ".";
    const std::string stem = ScratchStem(archive);
    std::error_code ec;
    // An error on opening or advancing ends the walk quietly; what was not reached stays for a
    // later call.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const auto name = it->path().filename().string();
        std::error_code typeError;
        if (!IsScratchOf(name, stem)) continue;
        // is_directory follows links, so a link is asked about first: a link to a folder is
        // removed as a link, while a real folder is left alone.
        if (it->is_symlink(typeError) || !it->is_directory(typeError)) RemoveQuietly(it->path());
    }
}

}  // namespace velmora
