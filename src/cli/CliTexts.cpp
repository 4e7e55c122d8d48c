// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliTexts.h"

#include <array>

#include "app/Language.h"

namespace velmora {
namespace {

struct Pair {
    CliText id;
    std::string_view italian;
    std::string_view english;
};

// In the order of the enumeration; checked at compile time below.
constexpr std::array kCliTexts{
    Pair{CliText::NoSuchPacket, "il file non esiste: nessun pacchetto e' stato modificato.",
         "no such file: no packet was changed."},
    Pair{CliText::AnswerGivenYes, " Si' (", " Yes ("},
    Pair{CliText::SourcesKept,
         "I pacchetti sorgente sono stati tenuti (--delete-sources li cancella).",
         "The source packets were kept (--delete-sources deletes them)."},
    Pair{CliText::NothingToPurge,
         "DAYS e' 0: una pulizia a 0 giorni non elimina nessun messaggio, e il pacchetto non "
         "e' stato modificato.",
         "DAYS is 0: a purge of 0 days drops no message, so the packet was left as it was."},
    Pair{CliText::ReportNotWritten, "impossibile scrivere il resoconto sullo standard output",
         "cannot write the report to standard output"},
    Pair{CliText::ReportNotWrittenAfter,
         ": il pacchetto di destinazione e' stato comunque ricostruito.",
         ": the destination packet was rebuilt all the same."},
};

constexpr bool InOrder() {
    for (std::size_t i = 0; i < kCliTexts.size(); ++i) {
        if (static_cast<std::size_t>(kCliTexts[i].id) != i) return false;
    }
    return true;
}
static_assert(InOrder(), "every text has its pair, in enumeration order");
static_assert(kCliTexts.size() == static_cast<std::size_t>(CliText::ReportNotWrittenAfter) + 1);

}  // namespace

std::string_view Tr(CliText id, std::string_view language) {
    const Pair& pair = kCliTexts[static_cast<std::size_t>(id)];
    return IsItalian(language) ? pair.italian : pair.english;
}

}  // namespace velmora
