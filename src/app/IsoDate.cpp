// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/IsoDate.h"

#include <cstdio>

#include "purge/MessageAge.h"

namespace velmora {

std::string IsoDate(std::chrono::year_month_day date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

std::string IsoMessageDate(std::string_view dateField, std::chrono::year_month_day today) {
    const auto date = MessageDate(dateField, today);
    return date ? IsoDate(*date) : std::string();
}

}  // namespace velmora
