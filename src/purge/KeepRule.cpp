// SPDX-License-Identifier: GPL-3.0-or-later
#include "purge/KeepRule.h"

#include "purge/MessageAge.h"

namespace velmora {

KeepVerdict JudgeMessage(std::string_view dateField, double keepDays,
                         std::chrono::year_month_day today) {
    KeepVerdict verdict;
    verdict.age = differenza(dateField, today);
    verdict.countedAge = verdict.age.value_or(0);
    verdict.keep = verdict.countedAge < keepDays;
    return verdict;
}

}  // namespace velmora
