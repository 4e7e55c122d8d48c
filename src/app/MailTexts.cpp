// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MailTexts.h"

#include <array>

#include "app/Language.h"
#include "app/Translatable.h"

namespace velmora {
namespace {

// In the order of the enumeration. Italian in po/it.po.
constexpr std::array<std::string_view, 10> kTexts = {
    N_("Exporting the packet "),
    N_(" of "),
    N_("written"),
    N_("already there"),
    N_("Exported:"),
    N_("an export that was stopped has been taken back."),
    N_("Cannot export the packet "),
    N_("Export stopped: no message was left half written; exporting again completes it."),
    N_("Searching the packet "),
    N_("Cannot read the packet "),
};
// Compares the count only: CannotSearch, the last enumerator, is 9, so ten texts are needed. Two
// texts swapped would still compile, and a new enumerator must go before CannotSearch or replace
// it here.
static_assert(kTexts.size() == static_cast<std::size_t>(MailText::CannotSearch) + 1);

}  // namespace

// The enumerator's value is the index into kTexts, with no check at run time: Written is 2 and
// picks "written".
std::string_view Tr(MailText id, const Language& language) {
    return language.text(kTexts[static_cast<std::size_t>(id)]);
}

std::string CountsText(std::int64_t written, std::int64_t alreadyThere, const Language& language) {
    // A zero count is still spelled out, as in "0 written, 2 already there."; each view is copied
    // because operator+ does not join it to a string.
    return std::to_string(written) + " " + std::string(Tr(MailText::Written, language)) + ", " +
           std::to_string(alreadyThere) + " " + std::string(Tr(MailText::AlreadyThere, language)) +
           ".";
}

std::string MailboxCountText(std::string_view name, std::int64_t written, std::int64_t alreadyThere,
                             const Language& language) {
    // The name goes in unchanged, and the full stop comes from CountsText.
    return std::string(name) + ": " + CountsText(written, alreadyThere, language);
}

}  // namespace velmora
