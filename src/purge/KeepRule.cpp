// SPDX-License-Identifier: GPL-3.0-or-later
#include "purge/KeepRule.h"

#include "purge/MessageAge.h"

namespace velmora {

KeepVerdict JudgeMessage(std::string_view dateField, double keepDays,
                         std::chrono::year_month_day today, const XtiRecord& marks,
                         KeepOptions options) {
    KeepVerdict verdict;
    verdict.age = differenza(dateField, today);
    verdict.countedAge = verdict.age.value_or(0);
    // A date that cannot be read keeps its message whatever the number of days: better a week's
    // mail kept too long than dropped for a form of date the purge does not know.
    if (!verdict.age || verdict.countedAge < keepDays) {
        verdict.reason = KeepReason::Age;
    } else if (options.marked && (marks.marks() & kKeepingMarks) != 0) {
        verdict.reason = KeepReason::Marked;
    } else if (options.unread && (marks.flags() & XtiRecord::kRead) == 0) {
        verdict.reason = KeepReason::Unread;
    }
    verdict.keep = verdict.reason != KeepReason::Dropped;
    return verdict;
}

}  // namespace velmora
