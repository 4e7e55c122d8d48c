// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The FNV-1a hash, stable across runs and machines: for names derived from a path (the state
// folder's records) and for ids derived from what a message or an archive holds. A quick
// spread, not a check against anyone who would forge a collision.

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

inline constexpr std::uint64_t kFnvOffset = 14695981039346656037ull;

// Folds bytes into hash; fed in pieces, it gives what the whole would give.
std::uint64_t Fnv1a(std::string_view bytes, std::uint64_t hash = kFnvOffset);

// The value as 16 lower-case hex digits.
std::string Hex64(std::uint64_t value);

}  // namespace velmora
