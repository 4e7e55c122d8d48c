#pragma once
// Follows a raw deflate stream held in memory block by block without inflating it: block
// headers, code lengths and every literal, length and distance are read and checked as inflate
// would check them, but nothing is written. What it learns is what a join needs (where the
// final block's header starts and where the stream ends, see DeflateJoint) and how long the
// stream inflates to: the same as a DeflateScanner without a sink, at a fraction of the cost.

#include <array>
#include <cstddef>
#include <cstdint>

namespace velmora {

class DeflateBlockWalker {
public:
    // Follows the stream in [data, data + size) to the end of its final block; bytes after it
    // are not read. True when that end was reached and all on the way was sound; false for a
    // damaged stream or one cut short. Never reads outside the bytes given.
    bool walk(const std::uint8_t* data, std::size_t size);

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
