// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PurgeTally.h"

#include <vector>

#include "app/PurgeForecast.h"
#include "purge/PurgePreview.h"

namespace velmora {

// Opens the packet for preview, walks its messages and counts in locals those the purge would not
// keep, one slot per area. The question is written only after the walk has succeeded, so a failed
// open or walk leaves it as it came. question.days must be set beforehand, since the walk takes
// the age limit from it.
Status TallyPurge(const std::filesystem::path& folder, const std::string& packetId,
                  std::chrono::year_month_day today, KeepOptions keep, Question& question) {
    PurgePreview preview;
    if (Status opened = preview.open(folder, packetId); !opened) return opened;
    const PurgeForecast forecast(preview);
    const auto& areas = forecast.info().areas();
    std::vector<std::int64_t> going(areas.size(), 0);
    std::int64_t total = 0;
    const Status walked = forecast.walk(
        question.days, today,
        [&](const PurgeForecast::Message& message) {
            ++total;
            if (!message.verdict().keep) ++going[message.area()];
        },
        keep);
    if (!walked) return walked;
    question.total = total;
    question.going = 0;
    // Emptied so that a second tally on the same question does not list areas twice.
    question.goingFrom.clear();
    for (std::size_t i = 0; i < areas.size(); ++i) {
        if (going[i] == 0) continue;
        question.going += going[i];
        const std::string& name = areas[i].tag.empty() ? areas[i].number : areas[i].tag;
        question.goingFrom.push_back({name, going[i]});
    }
    question.counted = true;
    return Status::Ok();
}

}  // namespace velmora
