// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What `velmora-cli purge --dry-run` prints: the messages a purge would drop and the counts per
// area, as a table for people or as one JSON document for scripts.

#include <chrono>
#include <iosfwd>
#include <string>

#include "app/Language.h"
#include "app/PurgeForecast.h"
#include "base/Status.h"

namespace velmora {

struct DryRunRequest {
    double keepDays = 0;
    std::chrono::year_month_day today;
    bool quiet = false;    // the tables only, without the line that tells what they are
    Language language;  // of that line
    // The keep options the purge would run with. When one is on, each area also tells how many
    // stay for their age and for each option on (columns and JSON fields that are otherwise
    // left out).
    KeepOptions keep;
};

// The .fti is walked twice, first for the counts and the column widths, then for the list, so
// that no list is ever held. Fails, having written nothing, when the first walk fails.
Status WriteDryRunText(std::ostream& out, const PurgePreview& preview,
                       const DryRunRequest& request);
Status WriteDryRunJson(std::ostream& out, const PurgePreview& preview,
                       const DryRunRequest& request);

}  // namespace velmora
