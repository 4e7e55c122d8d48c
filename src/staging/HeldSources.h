// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where merged sources wait once their deletion was agreed to, until a later run on their
// destination has shown their mail kept: a folder per destination under the holding folder
// (beside the program's state), each source under a number of its own with a record of where
// it was and what it was merged into. A reader that repacks the packet as it was, or a backup
// put back, can take the merged mail out of the destination after the run: the source is then
// still there to be merged again.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/Status.h"

namespace velmora {

class HeldSources {
public:
    struct Held {
        std::filesystem::path file;         // the held packet
        std::filesystem::path from;         // where it was merged from
        std::filesystem::path destination;  // the packet it was merged into
        std::int64_t heldSince = 0;         // seconds since the epoch
    };

    // heldFolder: the holding folder (ProgramPlaces::state / "held"); destination: the
    // packet whose held sources these are, by any path that leads to it.
    HeldSources(const std::filesystem::path& heldFolder, const std::filesystem::path& destination);

    const std::filesystem::path& folder() const { return folder_; }

    // Moves source into the holding place (a rename, or a copy and a removal across file
    // systems). On failure the source is where it was, and the failure's detail is the
    // system's words. Counts as one Remove for the fault injector: it is the source's
    // deletion.
    Status hold(const std::filesystem::path& source, std::int64_t now);
    // The sources held for this destination, oldest first.
    std::vector<Held> list() const;
    // Deletes a held source for good, its record with it.
    Status release(const Held& held) const;
    // Renews a held source's time (merged again: its wait starts afresh).
    Status renew(const Held& held, std::int64_t now) const;

    // The sources held for every destination, by destination.
    static std::vector<Held> ListAll(const std::filesystem::path& heldFolder);

private:
    static std::vector<Held> ListFolder(const std::filesystem::path& folder);

    std::filesystem::path destination_;
    std::filesystem::path folder_;
};

}  // namespace velmora
