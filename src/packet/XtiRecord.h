// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two bytes an offline reader keeps for one message, in .fti order.

#include "packet/RecordImage.h"

namespace velmora {

inline constexpr std::size_t kXtiRecordSize = 2;

class XtiRecord : public RecordImage<kXtiRecordSize> {};

}  // namespace velmora
