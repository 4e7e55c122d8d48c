// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a merge or a purge did (or, for a merge's dry run, would do), for scripts as one JSON
// document and, for the merge's dry run, for people as a table. The table and the JSON use
// the same words for a source's outcome.

#include <filesystem>
#include <iosfwd>
#include <string_view>

#include "app/Language.h"
#include "app/MergeRun.h"
#include "app/PurgeRun.h"

namespace velmora {

// The version of the documents' layout, raised when a member changes meaning or goes.
inline constexpr int kRunReportFormat = 1;

// The words of a source's outcome: "merged", "passed over", "refused", "given twice",
// "not reached".
std::string_view OutcomeWord(MergeSourceReport::Outcome outcome);

void WriteMergeJson(std::ostream& out, const MergeReport& report,
                    const std::filesystem::path& destination, bool dryRun,
                    const Language& language);
void WriteMergeTable(std::ostream& out, const MergeReport& report, const Language& language);
void WritePurgeJson(std::ostream& out, const PurgeReport& report,
                    const std::filesystem::path& destination);

}  // namespace velmora
