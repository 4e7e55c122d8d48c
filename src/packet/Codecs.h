// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Little-endian field codecs: every numeric field of a packet record goes through these.

#include <array>
#include <cstdint>
#include <span>

namespace velmora {

using WordBytes = std::array<std::uint8_t, 2>;
using LongBytes = std::array<std::uint8_t, 4>;

// Takes 0..65535; other values are reduced modulo 65536.
WordBytes EncodeWord(std::int32_t value);
// 0 for fewer than two bytes; bytes after the second are not read.
std::int32_t DecodeWord(std::span<const std::uint8_t> text);
// Takes 0..2,147,483,647; a negative value is encoded as 0.
LongBytes EncodeLong(std::int32_t value);
// 0 for fewer than four bytes and for values with the top bit set.
std::int32_t DecodeLong(std::span<const std::uint8_t> text);

}  // namespace velmora
