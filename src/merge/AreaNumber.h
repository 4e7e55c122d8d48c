// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The numeric value of a 6-byte area number text, used to order areas (never to match them:
// two areas are the same area only when their texts are equal in all 6 bytes).

#include <cstdint>
#include <string_view>

namespace velmora {

// The decimal number at the start of the text, leading blanks skipped; 0 when the text does not
// start with a digit.
std::int32_t AreaNumberValue(std::string_view text);

}  // namespace velmora
