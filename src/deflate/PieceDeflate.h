// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pieces a big file is deflated in: each about kDeflatePieceSize bytes, deflated by
// libdeflate on its own (no dictionary from the piece before) into a stream that ends on a byte
// boundary without a final block, so that the pieces, one after another and closed by
// kClosingBlock, are one deflate stream. A WorkerPool deflates them on a few cores.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora {

// About 1 MiB: big enough that a piece's fresh start costs nothing to speak of in size,
// small enough that a few in flight keep memory low.
inline constexpr std::size_t kDeflatePieceSize = std::size_t{1} << 20;
static_assert(kDeflatePieceSize == 1048576);
// libdeflate's level 7: as tight as zip -6 or tighter on every kind of text measured (prose,
// one-line replies, SEEN-BY lines, uuencoded files, 8-bit art, and text of a few dozen words
// over and over), where level 6 comes out up to 7 % bigger on the most repetitive and level 5
// up to 10 %; it takes about 1.5 times level 6's time, which the pieces spread over the cores.
inline constexpr int kFastDeflateLevel = 7;
static_assert(kFastDeflateLevel >= 1 && kFastDeflateLevel <= 12);

// A file of one piece is deflated by zlib at the level of zip -6, so that it comes out as zip
// makes it: small files are few, and at their size the slower deflate costs milliseconds.
inline constexpr int kSmallFileDeflateLevel = 6;
static_assert(kSmallFileDeflateLevel >= 1 && kSmallFileDeflateLevel <= 9);

struct Piece {
    std::vector<std::uint8_t> bytes;  // deflated, ending on a byte boundary, not final
    std::uint64_t size = 0;           // inflated
    std::uint32_t crc = 0;
    bool good = false;
};

// Deflates one piece and makes it a stream another can follow; not good on failure.
Piece DeflatePiece(std::vector<std::uint8_t> input);

// input deflated with zlib as zip -6 deflates it: one stream with its final block (empty when
// that is no shorter than input), or, for a stream to be joined later, ending instead on a
// byte boundary after a sync flush, without a final block (empty on failure).
std::vector<std::uint8_t> DeflateLikeZip(const std::vector<std::uint8_t>& input, bool joinable);

}  // namespace velmora
