// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliTexts.h"

#include <array>

#include "app/Language.h"
#include "app/Translatable.h"

namespace velmora {
namespace {

// The id is there for the checks at compile time; the lookup in Tr goes by position alone.
struct Entry {
    CliText id;
    std::string_view english;
};

// In the order of the enumeration; checked at compile time below. Italian in po/it.po.
constexpr std::array kCliTexts{
    Entry{CliText::NoSuchPacket, N_("no such file: no packet was changed.")},
    Entry{CliText::AnswerGivenYes, N_(" Yes (")},
    Entry{CliText::SourcesKept, N_(
         "The source packets were kept (--delete-sources deletes them).")},
    Entry{CliText::NothingToPurge, N_(
         "DAYS is 0: a purge of 0 days drops no message, so the packet was left as it "
         "was.")},
    Entry{CliText::ReportNotWritten, N_("cannot write the report to standard output")},
    Entry{CliText::ReportNotWrittenAfter, N_(": the destination packet was rebuilt all the same.")},
};

// True when entry i carries the enumerator of value i, for each entry present. It cannot notice
// entries missing at the end.
constexpr bool InOrder() {
    for (std::size_t i = 0; i < kCliTexts.size(); ++i) {
        if (static_cast<std::size_t>(kCliTexts[i].id) != i) return false;
    }
    return true;
}
static_assert(InOrder(), "every text has its pair, in enumeration order");
// Catches what InOrder cannot: with the last entry gone, the five left would still be in order. An
// enumerator added after ReportNotWrittenAfter must take its place here.
static_assert(kCliTexts.size() == static_cast<std::size_t>(CliText::ReportNotWrittenAfter) + 1);

}  // namespace

// Indexes the table without a search or a range check, which holds because the assertions above
// tie each position to its enumerator.
std::string_view Tr(CliText id, const Language& language) {
    return language.text(kCliTexts[static_cast<std::size_t>(id)].english);
}

}  // namespace velmora
