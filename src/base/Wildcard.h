// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// File-name patterns with * and ?, matched without regard to letter case, as packets expect.

#include <string_view>

namespace velmora {

// "*.*" matches every name. An empty pattern matches nothing.
bool WildcardMatch(std::string_view pattern, std::string_view name);

}  // namespace velmora
