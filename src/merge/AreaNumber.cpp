// SPDX-License-Identifier: GPL-3.0-or-later
#include "merge/AreaNumber.h"

#include "packet/InfAreaRecord.h"

namespace velmora {

std::int32_t AreaNumberValue(std::string_view text) {
    text = text.substr(0, kAreaNumberWidth);
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    std::int32_t value = 0;
    // At most six digits: the value cannot overflow.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace velmora
