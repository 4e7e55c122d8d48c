// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Purge's one rule for a message: its age as the Purge counts it, and whether it stays.
// The message filter and the dry run both judge through here, so a dry run lists exactly what
// a purge drops.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "packet/XtiRecord.h"

namespace velmora {

// What the user asked to keep beside the young mail. None set: the age alone decides.
struct KeepOptions {
    bool marked = false;  // marked in the reader for saving, replying or printing
    bool unread = false;  // without the reader's has-been-read flag
    bool any() const { return marked || unread; }
};

// The reader's marks that keep a message under KeepOptions::marked. Marked for deletion is not
// among them: that mark asks for the opposite.
inline constexpr std::uint8_t kKeepingMarks =
    XtiRecord::kMarkedSave | XtiRecord::kMarkedReply | XtiRecord::kMarkedPrint;

// Why a message stays; the first that applies, in this order.
enum class KeepReason : std::uint8_t { Dropped, Age, Marked, Unread };

struct KeepVerdict {
    std::optional<std::int16_t> age;  // differenza's answer; nullopt when the date cannot be told
    int countedAge = 0;               // the age shown: age, or 0 when it cannot be told
    bool keep = false;                // young enough, of an age not told, or kept by an option
    KeepReason reason = KeepReason::Dropped;
};

// dateField is the .fti record's 20-byte date field as stored; marks the message's .xti pair
// (two zero bytes when the .xti holds none for it).
KeepVerdict JudgeMessage(std::string_view dateField, double keepDays,
                         std::chrono::year_month_day today, const XtiRecord& marks = {},
                         KeepOptions options = {});

}  // namespace velmora
