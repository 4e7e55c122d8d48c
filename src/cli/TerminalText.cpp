// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/TerminalText.h"

#include <algorithm>

namespace velmora {

// Cleans packet text for display and pads it to a width counted in characters instead of bytes, so
// a two-byte "é" is padded as one column.
std::string Printable(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // Without the cast, bytes from 0x80 up could be negative, compare below 0x20 and turn
        // UTF-8 letters into '?'.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) c = '?';
    }
    return out;
}

std::size_t Columns(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string PadRight(std::string text, std::size_t width) {
    const std::size_t used = Columns(text);
    if (used < width) text.append(width - used, ' ');
    return text;
}

std::string PadLeft(const std::string& text, std::size_t width) {
    const std::size_t used = Columns(text);
    return used < width ? std::string(width - used, ' ') + text : text;
}

}  // namespace velmora
