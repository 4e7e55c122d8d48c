// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Purge's one rule for a message: its age as the Purge counts it, and whether it stays.
// The message filter and the dry run both judge through here, so a dry run lists exactly what
// a purge drops.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

namespace velmora {

struct KeepVerdict {
    std::optional<std::int16_t> age;  // differenza's answer; nullopt when the date cannot be told
    int countedAge = 0;               // the age the rule uses: age, or 0 when it cannot be told
    bool keep = false;                // countedAge is below keepDays
};

// dateField is the .fti record's 20-byte date field as stored.
KeepVerdict JudgeMessage(std::string_view dateField, double keepDays,
                         std::chrono::year_month_day today);

}  // namespace velmora
