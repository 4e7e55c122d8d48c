// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MailTexts.h"

#include <array>

#include "app/Language.h"

namespace velmora {
namespace {

struct Pair {
    std::string_view italian;
    std::string_view english;
};

constexpr std::array<Pair, 10> kPairs = {{
    {"Esportazione del pacchetto ", "Exporting the packet "},
    {" di ", " of "},
    {"scritti", "written"},
    {"già presenti", "already there"},
    {"Esportati:", "Exported:"},
    {"un'esportazione interrotta è stata annullata.",
     "an export that was stopped has been taken back."},
    {"Impossibile esportare il pacchetto ", "Cannot export the packet "},
    {"Esportazione interrotta: nessun messaggio è rimasto scritto a metà; esportando di nuovo "
     "si completa.",
     "Export stopped: no message was left half written; exporting again completes it."},
    {"Ricerca nel pacchetto ", "Searching the packet "},
    {"Impossibile leggere il pacchetto ", "Cannot read the packet "},
}};
static_assert(kPairs.size() == static_cast<std::size_t>(MailText::CannotSearch) + 1);

}  // namespace

std::string_view Tr(MailText id, std::string_view language) {
    const Pair& pair = kPairs[static_cast<std::size_t>(id)];
    return IsItalian(language) ? pair.italian : pair.english;
}

std::string CountsText(std::int64_t written, std::int64_t alreadyThere, std::string_view language) {
    return std::to_string(written) + " " + std::string(Tr(MailText::Written, language)) + ", " +
           std::to_string(alreadyThere) + " " + std::string(Tr(MailText::AlreadyThere, language)) +
           ".";
}

std::string MailboxCountText(std::string_view name, std::int64_t written, std::int64_t alreadyThere,
                             std::string_view language) {
    return std::string(name) + ": " + CountsText(written, alreadyThere, language);
}

}  // namespace velmora
