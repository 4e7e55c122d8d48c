// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text fields hold bytes in the host system's character set, code page 437. These turn them
// into UTF-8 for showing.

#include <string>
#include <string_view>

namespace velmora {

// Every byte from 0x80 up becomes its code page 437 character; bytes below 0x80 are kept
// as they are (control bytes included: the caller decides how to show them).
std::string Cp437ToUtf8(std::string_view bytes);

// A fixed-width text field as a reader shows it: up to its first zero byte, trailing blanks
// cut, in UTF-8.
std::string ShownText(std::string_view field);

}  // namespace velmora
