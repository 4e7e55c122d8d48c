// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AddedSource.h"

#include <system_error>

#include "app/PacketInfoReader.h"
#include "base/FileIdentity.h"
#include "base/NameCase.h"
#include "staging/PacketNames.h"

namespace velmora {

namespace fs = std::filesystem;

// Checks from the cheapest to the dearest and returns the first refusal; an empty result means the
// file may join. The paths and packet names are settled before either archive is read, so a file
// of another name is turned away unread.
std::optional<Notice> RefusalOfAddedSource(const fs::path& destination, const fs::path& file) {
    if (destination.empty()) return Notice{Text::SpecifyDestination};
    const std::string shown = file.string();
    std::error_code ec;
    // For a folder ec stays clear, so the reason given is "not a file".
    if (!fs::is_regular_file(file, ec)) {
        return Notice{Text::SourceInvalid, shown,
                      Status::Fail(shown + ": " + (ec ? ec.message() : "not a file"))};
    }
    // The destination under another name or through a link: never its own source.
    if (SameFile(file, destination)) return Notice{Text::SameSourceAndDestination, shown};
    // A merge takes from a source the members that bear the destination's packet name.
    const std::string id = PacketId(destination.filename().string());
    const std::string sourceId = PacketId(file.filename().string());
    if (!EqualsIgnoreCase(id, sourceId)) {
        return Notice{Text::SourceInvalid, shown,
                      Status::Fail(shown + ": a packet of " + sourceId + ", not of " + id +
                                   ": only packets of the destination's name merge into it")};
    }
    PacketInfoReader source;
    if (Status read = source.read(file); !read) return Notice{Text::SourceInvalid, shown, read};
    PacketInfoReader target;
    // A destination that cannot be read has no system to compare with, and the source is taken on
    // its name alone.
    if (target.read(destination)) {
        const std::string ours = target.info().systemName();
        const std::string theirs = source.info().systemName();
        // An empty system name on either side refuses nothing; two names that are there must match
        // exactly, case included.
        if (!ours.empty() && !theirs.empty() && ours != theirs) {
            return Notice{Text::SourceInvalid, shown,
                          Status::Fail(shown + ": a packet of the system \"" + theirs +
                                       "\", the destination is one of \"" + ours + "\"")};
        }
    }
    return std::nullopt;
}

}  // namespace velmora
