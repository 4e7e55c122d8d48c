// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Names compared as packets expect them: without regard to letter case (ASCII letters only;
// every other byte stands for itself).

#include <string>
#include <string_view>

namespace velmora {

// The byte in small letters when it is an ASCII capital.
char FoldCase(char c);
// The name with every ASCII capital made small: two names equal ignoring case fold alike.
std::string FoldCase(std::string_view name);

bool EqualsIgnoreCase(std::string_view a, std::string_view b);
// An order in which names equal ignoring case are neighbours (their folded byte order).
bool LessIgnoringCase(std::string_view a, std::string_view b);

}  // namespace velmora
