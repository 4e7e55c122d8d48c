// SPDX-License-Identifier: GPL-3.0-or-later
#include "purge/MessageAge.h"

#include <limits>

namespace velmora {

std::optional<std::int16_t> differenza(std::string_view dateField,
                                       std::chrono::year_month_day today) {
    using namespace std::chrono;
    // The day arithmetic below needs a valid calendar date, and the year is handed to the date
    // reader.
    if (!today.ok()) return std::nullopt;
    const MessageDate date = MessageDate::Read(dateField, static_cast<int>(today.year()));
    // Tested before isDate: an empty field gets a fixed age and can be dropped, while nullopt
    // makes JudgeMessage keep the message.
    if (date.kind() == MessageDate::Kind::Empty) return kUndatedMessageAge;
    if (!date.isDate()) return std::nullopt;
    const auto age = (sys_days{today} - sys_days{date.date()}).count();
    // Checked before narrowing, because 32768 days would turn into -32768 and pass for young mail.
    if (age < std::numeric_limits<std::int16_t>::min() ||
        age > std::numeric_limits<std::int16_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int16_t>(age);
}

}  // namespace velmora
