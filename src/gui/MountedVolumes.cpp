// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/MountedVolumes.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace velmora {
namespace {

// Turns the text of the mount table into the list of folders offered as volumes, and finds which
// of them a path belongs to. Current reads the table and $HOME and hands both to FromMountTable,
// which splits the lines, decodes the mount points through Unescape and filters them with
// isOffered. VolumeOf works later on such a list and shares isWithin with that filter. No state is
// kept between calls.
constexpr std::array<std::string_view, 3> kRemovableRoots{"/media", "/run/media", "/mnt"};
constexpr std::array<std::string_view, 10> kNetworkTypes{
    "nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "davfs", "fuse.sshfs", "sshfs"};

// True when path is folder or lies inside it.
bool isWithin(std::string_view path, std::string_view folder) {
    // The root already ends in a slash, so the test below would look for a second one at path[1]
    // and reject "/home".
    if (folder == "/") return !path.empty() && path.front() == '/';
    if (path.substr(0, folder.size()) != folder) return false;
    // The character after the prefix must be a slash: "/media/usb" is inside "/media", while
    // "/mediaserver" has an 's' at index 6 and is not.
    return path.size() == folder.size() || path[folder.size()] == '/';
}

// A network type is accepted wherever it is mounted; any other type counts only by its place.
// Types are compared whole, so "fuse.sshfs" and "sshfs" need an entry each.
bool isOffered(std::string_view mountPoint, std::string_view type) {
    if (std::find(kNetworkTypes.begin(), kNetworkTypes.end(), type) != kNetworkTypes.end()) {
        return true;
    }
    return std::any_of(kRemovableRoots.begin(), kRemovableRoots.end(),
                       [&](std::string_view root) { return isWithin(mountPoint, root); });
}

}  // namespace

std::string MountedVolumes::Unescape(std::string_view field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // The backslash needs three more characters after it. In "\040" i + 3 is 3 and the size 4,
        // so it is decoded: 0 * 64 + 4 * 8 + 0 = 32, a blank. A shorter or non-octal sequence is
        // copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const auto digits = field.substr(i + 1, 3);
            const auto octal = [](char c) { return c >= '0' && c <= '7'; };
            if (std::all_of(digits.begin(), digits.end(), octal)) {
                out.push_back(static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 +
                                                (digits[2] - '0')));
                i += 3;
                continue;
            }
        }
        out.push_back(field[i]);
    }
    return out;
}

std::vector<std::string> MountedVolumes::FromMountTable(std::string_view mountTable,
                                                        const std::string& home) {
    std::vector<std::string> extra;
    std::istringstream lines{std::string(mountTable)};
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string device, mountPoint, type;
        // Fields are split before they are decoded, so an escaped blank cannot cut a mount point
        // in two. A line with fewer than three fields is passed over.
        if (!(fields >> device >> mountPoint >> type)) continue;
        mountPoint = Unescape(mountPoint);
        if (mountPoint == "/" || mountPoint == home || !isOffered(mountPoint, type)) continue;
        extra.push_back(mountPoint);
    }
    std::sort(extra.begin(), extra.end());
    // unique drops only neighbouring duplicates, so the sort has to come first.
    extra.erase(std::unique(extra.begin(), extra.end()), extra.end());
    std::vector<std::string> volumes{"/"};
    if (!home.empty() && home != "/") volumes.push_back(home);
    volumes.insert(volumes.end(), extra.begin(), extra.end());
    return volumes;
}

std::vector<std::string> MountedVolumes::Current() {
    // If the table can't be opened, the text stays empty and the result is "/" plus the home
    // folder, if any.
    std::ifstream in("/proc/self/mounts");
    const std::string table{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string home;
    // A $HOME that is unset, relative or not a folder leaves home empty. The error_code overload
    // reports a failed check as false instead of throwing.
    if (const char* value = std::getenv("HOME"); value && *value == '/') {
        std::error_code ec;
        if (std::filesystem::is_directory(value, ec)) {
            // Normalizing keeps a trailing slash, which is then cut off so that home can equal a
            // mount point as text. "/home/ann/" becomes "/home/ann".
            home = std::filesystem::path(value).lexically_normal().string();
            while (home.size() > 1 && home.back() == '/') home.pop_back();
        }
    }
    return FromMountTable(table, home);
}

std::string MountedVolumes::VolumeOf(const std::string& path,
                                     const std::vector<std::string>& volumes) {
    std::string best = "/";
    for (const auto& volume : volumes) {
        // Only a strictly longer match replaces the best one, so the order of the list doesn't
        // matter and the innermost volume wins.
        if (isWithin(path, volume) && volume.size() > best.size()) best = volume;
    }
    return best;
}

}  // namespace velmora
