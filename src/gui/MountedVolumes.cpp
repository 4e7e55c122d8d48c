// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/MountedVolumes.h"

#include <mntent.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace velmora {
namespace {

// Turns a mount table into the list of folders offered as volumes. FromMountTable and Current
// differ in where the table and the home folder come from; both open a stream, let FromOpenTable
// read it and close it themselves. VolumeOf matches a path against such a list with the same
// whole-name prefix test that picks the mount points under the removable roots.
constexpr std::array<std::string_view, 3> kRemovableRoots{"/media", "/run/media", "/mnt"};
constexpr std::array<std::string_view, 10> kNetworkTypes{
    "nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "davfs", "fuse.sshfs", "sshfs"};

// True when path is folder or lies inside it.
bool isWithin(std::string_view path, std::string_view folder) {
    // "/" ends in the separator itself, so the test at the end would look at the "h" of "/home"
    // and wrongly say no.
    if (folder == "/") return !path.empty() && path.front() == '/';
    if (path.substr(0, folder.size()) != folder) return false;
    // The next character must end the name: "/media2/x" begins with "/media" but is not inside it.
    return path.size() == folder.size() || path[folder.size()] == '/';
}

bool isOffered(std::string_view mountPoint, std::string_view type) {
    // The type alone is enough here, wherever the volume is mounted: an nfs share on /srv/data is
    // offered, an ext4 disk there is not.
    if (std::find(kNetworkTypes.begin(), kNetworkTypes.end(), type) != kNetworkTypes.end()) {
        return true;
    }
    return std::any_of(kRemovableRoots.begin(), kRemovableRoots.end(),
                       [&](std::string_view root) { return isWithin(mountPoint, root); });
}

}  // namespace

namespace {

// The volumes of an open mount table, read entry by entry.
std::vector<std::string> FromOpenTable(FILE* table, const std::string& home) {
    std::vector<std::string> extra;
    if (table) {
        mntent entry{};
        std::array<char, 4096> fields{};
        while (::getmntent_r(table, &entry, fields.data(), static_cast<int>(fields.size()))) {
            // Copied at once, since the entry's strings point into the buffer that the next read
            // overwrites.
            const std::string mountPoint = entry.mnt_dir;
            if (mountPoint == "/" || mountPoint == home || !isOffered(mountPoint, entry.mnt_type)) {
                continue;
            }
            extra.push_back(mountPoint);
        }
    }
    std::sort(extra.begin(), extra.end());
    // unique() drops only neighbouring duplicates, so the sort has to come first.
    extra.erase(std::unique(extra.begin(), extra.end()), extra.end());
    std::vector<std::string> volumes{"/"};
    if (!home.empty() && home != "/") volumes.push_back(home);
    volumes.insert(volumes.end(), extra.begin(), extra.end());
    return volumes;
}

}  // namespace

std::vector<std::string> MountedVolumes::FromMountTable(std::string_view mountTable,
                                                        const std::string& home) {
    std::string text(mountTable);
    // The stream reads straight from text, which must therefore outlive it. An empty table is not
    // opened, and a null one gives just the root and home.
    FILE* table = text.empty() ? nullptr : ::fmemopen(text.data(), text.size(), "r");
    auto volumes = FromOpenTable(table, home);
    if (table) std::fclose(table);
    return volumes;
}

std::vector<std::string> MountedVolumes::Current() {
    std::string home;
    if (const char* value = std::getenv("HOME"); value && *value == '/') {
        std::error_code ec;
        if (std::filesystem::is_directory(value, ec)) {
            // Normalising keeps a trailing slash. It is cut so that "/home/ann/" compares equal to
            // the mount point "/home/ann" and works as a prefix in isWithin.
            home = std::filesystem::path(value).lexically_normal().string();
            while (home.size() > 1 && home.back() == '/') home.pop_back();
        }
    }
    FILE* table = ::setmntent("/proc/self/mounts", "r");
    auto volumes = FromOpenTable(table, home);
    if (table) ::endmntent(table);
    return volumes;
}

std::string MountedVolumes::VolumeOf(const std::string& path,
                                     const std::vector<std::string>& volumes) {
    std::string best = "/";
    for (const auto& volume : volumes) {
        // With "/" and "/media/usb" both holding "/media/usb/mail", the longer one wins, in
        // whatever order they are listed.
        if (isWithin(path, volume) && volume.size() > best.size()) best = volume;
    }
    return best;
}

}  // namespace velmora
