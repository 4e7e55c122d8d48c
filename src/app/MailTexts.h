// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The texts of the export and the search, as Italian/English pairs like every other text.

#include "app/Language.h"
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

enum class MailText {
    ExportingPacket,  // + name + " (" n " of " m ")."
    Of,
    Written,       // "3 written"
    AlreadyThere,  // "2 already there"
    ExportTotal,   // "Exported:" before the counts
    TakenBack,     // after a mailbox's name: an unfinished export was taken back
    CannotExport,  // + the packet's name
    ExportStopped,
    SearchingPacket,  // + name
    CannotSearch,     // + the packet's name
};

std::string_view Tr(MailText id, const Language& language);

// "3 written, 2 already there." in the language.
std::string CountsText(std::int64_t written, std::int64_t alreadyThere, const Language& language);
// "NAME: 3 written, 2 already there." in the language.
std::string MailboxCountText(std::string_view name, std::int64_t written, std::int64_t alreadyThere,
                             const Language& language);

}  // namespace velmora
