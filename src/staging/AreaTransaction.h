// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Replaces several files of one work area all together or not at all. Each new file is
// first staged under a scratch name in the area (a copy, or a move from another area); only
// when every one is staged are they renamed over the files they replace, each old file kept
// aside until all are in place. If any step fails, the area is put back as it was and
// moved files go back where they came from.

#include <filesystem>
#include <vector>

#include "base/Status.h"

namespace velmora {

class AreaTransaction {
public:
    explicit AreaTransaction(std::filesystem::path area);
    ~AreaTransaction();  // rolls back whatever was not committed
    AreaTransaction(const AreaTransaction&) = delete;
    AreaTransaction& operator=(const AreaTransaction&) = delete;

    // Stages source to become target (a path in the area). A copy leaves source alone;
    // a move takes it away (and gives it back on rollback).
    Status stageCopy(const std::filesystem::path& source, const std::filesystem::path& target);
    Status stageMove(const std::filesystem::path& source, const std::filesystem::path& target);

    // Puts every staged file in place. Afterwards files of the area whose names differ from
    // a target's only in case are removed, so one name stays for each.
    Status commit();

private:
    struct Entry {
        std::filesystem::path source;
        std::filesystem::path staged;
        std::filesystem::path target;
        std::filesystem::path backup;  // the old target, while it is set aside
        bool moved = false;            // staged by renaming source
        bool removeSource = false;     // staged by copying, but source goes on commit
        bool placed = false;           // staged is now target
    };

    Status stage(const std::filesystem::path& source, const std::filesystem::path& target,
                 bool move);
    // Renames staged over target, the old target set aside first.
    Status place(Entry& entry);
    void rollback();

    std::filesystem::path area_;
    std::vector<Entry> entries_;
    bool done_ = false;
};

}  // namespace velmora
