// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Fnv1a.h"

#include <cstdio>

namespace velmora {

// Hashes bytes with XOR before multiply and prints 64-bit values as fixed-width hex; the unsigned
// char cast keeps bytes above 127 from sign-extending into the upper bits.
std::uint64_t Fnv1a(std::string_view bytes, std::uint64_t hash) {
    constexpr std::uint64_t kPrime = 1099511628211ull;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= kPrime;
    }
    return hash;
}

std::string Hex64(std::uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

}  // namespace velmora
