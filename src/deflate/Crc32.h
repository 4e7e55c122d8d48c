// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The CRC-32 of ZIP members, so that no layer above needs a codec library for it.

#include <cstddef>
#include <cstdint>

namespace velmora {

// crc carried on over size more bytes (0 to start); libdeflate's, the faster.
std::uint32_t Crc32(std::uint32_t crc, const void* bytes, std::size_t size);
// The CRC-32 of two runs of bytes one after the other, from each run's CRC-32 and the
// second's length.
std::uint32_t Crc32Combine(std::uint32_t first, std::uint32_t second, std::uint64_t secondSize);

}  // namespace velmora
