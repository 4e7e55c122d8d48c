// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line's own texts, as Italian/English pairs: where the window's words would
// mislead on a command line (a file "no longer in the work directory", a question that is not
// asked), velmora-cli says what happened in its own.

#include "app/Language.h"
#include <string_view>

namespace velmora {

enum class CliText {
    NoSuchPacket,      // after "FILE: ": DEST is not there
    AnswerGivenYes,    // after a question answered by an option: + the option
    SourcesKept,       // after the merge's report, without --delete-sources
    NothingToPurge,    // DAYS 0
    ReportNotWritten,  // + ": " + the system's error
    ReportNotWrittenAfter,
};

std::string_view Tr(CliText id, const Language& language);

}  // namespace velmora
