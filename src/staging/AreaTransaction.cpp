// SPDX-License-Identifier: GPL-3.0-or-later
#include "staging/AreaTransaction.h"

#include <cerrno>
#include <system_error>
#include <utility>

#include "base/FaultInjector.h"
#include "base/FileCopy.h"
#include "base/AreaFiles.h"

namespace fs = std::filesystem;

namespace velmora {
namespace {

// Puts a group of files into a folder together, and tries to restore the former state if one of
// them fails. stageCopy and stageMove bring each source into a scratch file in the area; commit
// then sets existing targets aside as backups and renames the staged files into place. Each entry
// records how far it got in moved, backup and placed, and rollback undoes just those steps. All
// staging comes before commit, and a transaction destroyed without one is rolled back.
bool Exists(const fs::path& file) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(file, ec));
}

// Undoing must not stop half way, and must not be failed by the fault injector.
void PlainRename(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
}

}  // namespace

AreaTransaction::AreaTransaction(fs::path area) : area_(std::move(area)) {}

AreaTransaction::~AreaTransaction() {
    if (!done_) rollback();
}

Status AreaTransaction::stageCopy(const fs::path& source, const fs::path& target) {
    return stage(source, target, false);
}

Status AreaTransaction::stageMove(const fs::path& source, const fs::path& target) {
    return stage(source, target, true);
}

Status AreaTransaction::stage(const fs::path& source, const fs::path& target, bool move) {
    const auto staged = MakeScratchFile(area_, ".new");
    if (!staged) return Status::IoFail("cannot create a file in " + area_.string(), errno);
    Entry entry{source, *staged, target, {}, false, false, false};
    const std::string what = "cannot " + std::string(move ? "move " : "copy ") + source.string() +
                             " to " + area_.string();
    Status staging = Status::Ok();
    if (move) {
        std::error_code ec;
        if (FaultInjector::shouldFail(FaultPoint::Rename)) {
            ec = std::make_error_code(std::errc::io_error);
        } else {
            // Replaces the empty scratch file, whose only use here was to reserve the name.
            fs::rename(source, *staged, ec);
        }
        // Tells rollback that the staged file is the only copy and must go back. After a copy
        // across file systems it stays false, as the source is still there.
        entry.moved = !ec;
        // Across file systems a move is a copy, and the source goes once all is in place.
        entry.removeSource = ec == std::errc::cross_device_link;
        if (entry.removeSource) {
            staging = CopyWholeFile(source, *staged, what);
        } else if (!entry.moved) {
            staging = Status::IoFail(what, ec.value());
        }
    } else {
        staging = CopyWholeFile(source, *staged, what);
    }
    // This entry is not in entries_ yet, so rollback would not find its scratch file. Entries
    // staged earlier are kept.
    if (!staging) {
        RemoveQuietly(*staged);
        return staging;
    }
    entries_.push_back(std::move(entry));
    return Status::Ok();
}

Status AreaTransaction::place(Entry& entry) {
    const auto failed = [&] {
        return Status::IoFail("cannot put " + entry.target.filename().string() + " in place");
    };
    if (Exists(entry.target)) {
        const auto backup = MakeScratchFile(area_, ".old");
        if (!backup) return failed();
        if (!RenameFile(entry.target, *backup)) {
            RemoveQuietly(*backup);
            return failed();
        }
        // Set only once the old file is in the backup. Set sooner, a failed rename would make
        // rollback put the empty scratch file over the untouched target.
        entry.backup = *backup;
    }
    // On failure placed stays false while backup may be set, so rollback restores the old file and
    // leaves the new one staged.
    if (!RenameFile(entry.staged, entry.target)) return failed();
    entry.placed = true;
    return Status::Ok();
}

Status AreaTransaction::commit() {
    for (auto& entry : entries_) {
        if (Status placed = place(entry); !placed) {
            rollback();
            return placed;
        }
    }
    // From here nothing is undone: the removals below destroy what rollback would need, so it has
    // to be ruled out first.
    done_ = true;
    for (const auto& entry : entries_) {
        if (!entry.backup.empty()) RemoveQuietly(entry.backup);
        if (entry.removeSource) RemoveQuietly(entry.source);
        for (const auto& other : OtherSpellings(area_, entry.target.filename().string())) {
            RemoveQuietly(area_ / other);
        }
    }
    return Status::Ok();
}

void AreaTransaction::rollback() {
    // Newest first matters when two entries share a target: the second's backup holds the first's
    // file, which must be back in place before the first is undone.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        auto& entry = *it;
        // The new file must leave the target name before the backup returns to it; otherwise the
        // backup would overwrite it, and for a moved file that is the only copy.
        if (entry.placed) PlainRename(entry.target, entry.staged);
        if (!entry.backup.empty()) PlainRename(entry.backup, entry.target);
        if (entry.moved) {
            PlainRename(entry.staged, entry.source);
        } else {
            RemoveQuietly(entry.staged);
        }
    }
    entries_.clear();
    done_ = true;
}

}  // namespace velmora
