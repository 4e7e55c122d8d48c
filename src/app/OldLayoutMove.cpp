// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/OldLayoutMove.h"

#include <fcntl.h>
#include <stdio.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "app/Settings.h"
#include "base/FolderFiles.h"
#include "base/NameCase.h"
#include "staging/RunLock.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

enum class Moved { Yes, Taken, Failed };

// Renames from to to unless to exists; across file systems, copies and then removes the
// original. The check and the rename are one step (RENAME_NOREPLACE), so that nothing made in
// the new place meanwhile is overwritten.
Moved MoveEntry(const fs::path& from, const fs::path& to, std::string& why) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return Moved::Yes;
    }
    if (errno == EEXIST) return Moved::Taken;
    if (errno != EXDEV) {
        why = std::strerror(errno);
        return Moved::Failed;
    }
    std::error_code ec;
    if (fs::exists(fs::symlink_status(to, ec))) return Moved::Taken;
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec) {
        why = ec.message();
        std::error_code ignored;
        fs::remove_all(to, ignored);  // ours alone: the name was free before the copy
        return Moved::Failed;
    }
    fs::remove_all(from, ec);
    return Moved::Yes;
}

bool IsSettingsFile(const std::string& name) {
    return EqualsIgnoreCase(name, kSettingsFileName);
}

}  // namespace

OldLayoutMove OldLayoutMove::Run(const fs::path& oldFolder, const ProgramPlaces& places) {
    OldLayoutMove result;
    std::error_code ec;
    if (!fs::is_directory(oldFolder, ec) || fs::equivalent(oldFolder, places.settings, ec) ||
        fs::equivalent(oldFolder, places.state, ec)) {
        return result;
    }
    // A window of an earlier version still working there keeps its folder whole.
    const fs::path lockFile = RunLock::ForProgramFolder(oldFolder);
    RunLock::Outcome outcome = RunLock::Outcome::Failed;
    RunLock lock = RunLock::Acquire(lockFile, RunLock::Wait::No, outcome);
    if (outcome == RunLock::Outcome::Busy) {
        result.busy = true;
        return result;
    }

    std::vector<std::string> names;
    for (fs::directory_iterator it(oldFolder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (it->path() != lockFile) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        const bool settings = IsSettingsFile(name);
        // A settings file under another spelling would be read in place of the one there.
        if (settings && FindAreaFile(places.settings, kSettingsFileName)) {
            result.kept.push_back(name);
            continue;
        }
        std::string why;
        switch (
            MoveEntry(oldFolder / name, (settings ? places.settings : places.state) / name, why)) {
            case Moved::Yes:
                result.moved.push_back(name);
                break;
            case Moved::Taken:
                result.kept.push_back(name);
                break;
            case Moved::Failed:
                result.failed.push_back(name + ": " + why);
                break;
        }
    }
    lock.release();
    fs::remove(oldFolder, ec);  // only when nothing was left behind
    return result;
}

}  // namespace velmora
