// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Texts from a packet laid out for a terminal: made safe to print, and padded to columns.

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora {

// A text from the packet made safe for a terminal: control characters (escape sequences
// included) become '?'.
std::string Printable(std::string_view text);
// Columns on a terminal: one per character (UTF-8 continuation bytes take none).
std::size_t Columns(std::string_view text);
std::string PadRight(std::string text, std::size_t width);
std::string PadLeft(const std::string& text, std::size_t width);

}  // namespace velmora
