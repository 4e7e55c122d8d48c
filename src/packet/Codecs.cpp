// SPDX-License-Identifier: GPL-3.0-or-later
#include "packet/Codecs.h"

namespace velmora {

// Splits numbers into little-endian bytes and joins them again by plain arithmetic, so the result
// does not depend on the host's byte order. The decoders report nothing, so a caller cannot tell a
// refused field from a stored 0.
WordBytes EncodeWord(std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value) & 0xFFFFu;
    const std::uint32_t high = v / 256;
    const std::uint32_t low = v - 256 * high;
    return {static_cast<std::uint8_t>(low), static_cast<std::uint8_t>(high)};
}

std::int32_t DecodeWord(std::span<const std::uint8_t> text) {
    if (text.size() < 2) return 0;
    return static_cast<std::int32_t>(text[0]) + 256 * static_cast<std::int32_t>(text[1]);
}

// For 70000, b3 is 0, b2 is 1 and leaves 4464, b1 is 17 and b0 is 112: bytes 112, 17, 1, 0.
LongBytes EncodeLong(std::int32_t value) {
    std::uint32_t r = value < 0 ? 0u : static_cast<std::uint32_t>(value);
    const std::uint32_t b3 = r / 16777216u;
    r -= 16777216u * b3;
    const std::uint32_t b2 = r / 65536u;
    r -= 65536u * b2;
    const std::uint32_t b1 = r / 256u;
    const std::uint32_t b0 = r - 256u * b1;
    return {static_cast<std::uint8_t>(b0), static_cast<std::uint8_t>(b1),
            static_cast<std::uint8_t>(b2), static_cast<std::uint8_t>(b3)};
}

std::int32_t DecodeLong(std::span<const std::uint8_t> text) {
    if (text.size() < 4) return 0;
    // Summed in 64 bits because four 0xFF bytes give 4294967295, beyond a signed 32-bit value.
    const std::uint64_t value = static_cast<std::uint64_t>(text[0]) +
                                256ull * text[1] + 65536ull * text[2] + 16777216ull * text[3];
    if (value > 2147483647ull) return 0;
    return static_cast<std::int32_t>(value);
}

}  // namespace velmora
