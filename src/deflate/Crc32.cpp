// SPDX-License-Identifier: GPL-3.0-or-later
#include "deflate/Crc32.h"

#include <libdeflate.h>
#include <zlib.h>

namespace velmora {

// Checksums come from two libraries: libdeflate runs over bytes, zlib joins finished values.
std::uint32_t Crc32(std::uint32_t crc, const void* bytes, std::size_t size) {
    return libdeflate_crc32(crc, bytes, size);
}

// Order matters: first is advanced across secondSize bytes, so no data is reread.
std::uint32_t Crc32Combine(std::uint32_t first, std::uint32_t second, std::uint64_t secondSize) {
    return static_cast<std::uint32_t>(
        crc32_combine64(first, second, static_cast<z_off64_t>(secondSize)));
}

}  // namespace velmora
