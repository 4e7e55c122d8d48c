// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Notice.h"

#include <csignal>

#include "base/Interruption.h"

namespace velmora {
namespace {

// What stopped the run, as the system names it; every file step failed after it, so the
// failure's own words ("Input/output error") would tell of a fault there was not.
std::string StopDetail() {
    switch (Interruption::signal()) {
        case SIGINT:
            return "stopped by SIGINT";
        case SIGTERM:
            return "stopped by SIGTERM";
        case SIGHUP:
            return "stopped by SIGHUP";
        default:
            return "stopped by signal " + std::to_string(Interruption::signal());
    }
}

}  // namespace

// A sentence with something set into it is stored in pieces, and the notice carries the id of its
// first piece, the one ending in Before. Each case joins the pieces of that sentence around file
// and extra. A new sentence in pieces needs its own case here, or the default would tell its first
// piece alone.
std::string NoticeText(const Notice& n, const Language& language) {
    // Made a std::string so that the pieces can be joined with +.
    const auto text = [language](Text id) { return std::string(Tr(id, language)); };
    switch (n.text) {
        case Text::HeldSourceMergedAgainBefore:
            return text(Text::HeldSourceMergedAgainBefore) + n.file +
                   text(Text::HeldSourceMergedAgainAfter);
        case Text::SourceAlreadyMergedBefore:
            return text(Text::SourceAlreadyMergedBefore) + n.file +
                   text(Text::SourceAlreadyMergedAfter);
        case Text::SourceNotDeletedBefore:
            return text(Text::SourceNotDeletedBefore) + n.file + ": " + n.extra +
                   text(Text::SourceNotDeletedAfter);
        case Text::SourceOtherNamesBefore:
            return text(Text::SourceOtherNamesBefore) + n.file + text(Text::SourceOtherNamesAfter) +
                   n.extra;
        case Text::RenameFailedBefore:
            return text(Text::RenameFailedBefore) + n.file + text(Text::RenameFailedMiddle) +
                   n.extra + text(Text::RenameFailedAfter);
        case Text::TrashFailedBefore:
            return text(Text::TrashFailedBefore) + n.file + text(Text::TrashFailedAfter);
        // This sentence names only extra; file is not told.
        case Text::SourceMemberUnreadableBefore:
            return text(Text::SourceMemberUnreadableBefore) + n.extra +
                   text(Text::SourceMemberUnreadableAfter);
        case Text::CarriedUnderNewNamesBefore:
            return text(Text::CarriedUnderNewNamesBefore) + n.file +
                   text(Text::CarriedUnderNewNamesAfter) + n.extra + ".";
        default:
            return text(n.text);
    }
}

// An explanation wins over everything else, even during a stop.
std::string NoticeDetail(const Notice& n, const Language& language) {
    if (n.explanation) return std::string(Tr(*n.explanation, language));
    // A Status is true when it is Ok, so this asks for a real failure: a notice without one gets
    // no stop detail, even when a stop was requested. The test must come before the failure's own
    // detail, which would otherwise be told.
    if (!n.failure && Interruption::requested()) return StopDetail();
    return n.failure ? std::string() : n.failure.detail();
}

}  // namespace velmora
