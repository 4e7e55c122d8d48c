// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Follows a raw deflate stream held in memory block by block without inflating it: block
// headers, code lengths and every literal, length and distance are read and checked as inflate
// would check them, but nothing is written. What it learns is what a join needs (where the
// final block's header starts and where the stream ends, see DeflateJoint) and how long the
// stream inflates to: the same as a DeflateScanner without a sink, at a fraction of the cost.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace velmora {

class DeflateBlockWalker {
public:
    // Follows the stream in [data, data + size) to the end of its final block; bytes after it
    // are not read. True when that end was reached and all on the way was sound; false for a
    // damaged stream or one cut short. Never reads outside the bytes given.
    bool walk(const std::uint8_t* data, std::size_t size);

    // A block as walkFrom finds it. Bits count from the start of the data given.
    struct Block {
        std::uint64_t headerBit = 0;  // where its header starts
        std::uint64_t endBit = 0;     // where it ends (a stored block's bytes end there)
        std::uint64_t inflated = 0;   // what it inflates to
        bool last = false;
        bool stored = false;
    };
    enum class Walked {
        Final,     // the final block was reached and walked whole
        NeedMore,  // the block at `at` does not lie whole within the data (or is damaged)
        Damaged,   // the data end with the stream, and it is not sound
        Stopped,   // the caller asked to stop
    };
    using BlockFound = std::function<bool(const Block&)>;
    // Follows whole blocks from bit `from` of [data, data + size), telling found of each in
    // order (false from it stops the walk). produced is what the stream inflates to before
    // `from` (how far back a distance may reach) and grows by each whole block. On return
    // `at` is where the walk stopped: the end of the final block, or the start of the block
    // that could not be walked. atEnd says that the stream ends within the data: a block that
    // cannot be walked is then damaged, where otherwise it may only need more data.
    Walked walkFrom(const std::uint8_t* data, std::size_t size, std::uint64_t from, bool atEnd,
                    std::uint64_t& produced, std::uint64_t& at, const BlockFound& found);

    bool complete() const { return complete_; }
    // Where the final block's header starts: the byte, and the bit of its "last" flag.
    std::uint64_t finalHeaderByte() const { return finalHeaderByte_; }
    std::uint8_t finalHeaderBit() const { return finalHeaderBit_; }
    // Bytes the stream takes, the last of them only in part: its highest unusedBits() bits
    // are padding.
    std::uint64_t endByte() const { return endByte_; }
    unsigned unusedBits() const { return unusedBits_; }
    std::uint64_t inflatedSize() const { return inflatedSize_; }

    // A Huffman code as the walker decodes it: a table indexed by the next bits of the stream,
    // and the code in canonical order for the few codewords longer than the table's index.
    static constexpr unsigned kMaxCodeBits = 15;
    static constexpr unsigned kMaxSymbols = 288;
    static constexpr unsigned kLiteralTableBits = 11;
    static constexpr unsigned kDistanceTableBits = 8;
    static constexpr unsigned kLengthsTableBits = 7;
    struct Code {
        const std::uint32_t* table = nullptr;
        // For a literal and length code: what the table's index holds whole (a literal, two,
        // or a match up to its distance's extra bits), indexed alike; zero where it is not so.
        const std::uint64_t* units = nullptr;
        unsigned tableBits = 0;
        std::array<std::uint16_t, kMaxCodeBits + 1> count{};
        std::array<std::uint16_t, kMaxSymbols> sorted{};  // symbols in canonical order
    };

private:
    bool walkBlocks(const std::uint8_t* data, std::size_t size);
    // One block whose header starts where in is; false when it is not sound (or not whole).
    template <typename Bits>
    bool walkBlock(Bits& in, std::uint64_t& produced, bool& last, bool& stored);

    bool complete_ = false;
    std::uint64_t finalHeaderByte_ = 0;
    std::uint8_t finalHeaderBit_ = 1;
    std::uint64_t endByte_ = 0;
    unsigned unusedBits_ = 0;
    std::uint64_t inflatedSize_ = 0;

    // The codes of the dynamic block being read.
    Code literals_;
    Code distances_;
    Code lengths_;
    std::array<std::uint32_t, 1u << kLiteralTableBits> literalTable_{};
    std::array<std::uint64_t, 1u << kLiteralTableBits> unitTable_{};
    std::array<std::uint32_t, 1u << kDistanceTableBits> distanceTable_{};
    std::array<std::uint32_t, 1u << kLengthsTableBits> lengthsTable_{};
};

}  // namespace velmora
