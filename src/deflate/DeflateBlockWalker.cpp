// SPDX-License-Identifier: GPL-3.0-or-later
#include "deflate/DeflateBlockWalker.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace velmora {
namespace {

using Code = DeflateBlockWalker::Code;
constexpr unsigned kMaxCodeBits = DeflateBlockWalker::kMaxCodeBits;

// A table entry: how many bits the symbol takes (its codeword and the extra bits after it),
// the codeword's length, what the symbol is, and for a length or a distance its base value, to
// which the extra bits add. A literal is a length of one byte with no distance.
constexpr std::uint32_t kTotalMask = 0x3f;
constexpr unsigned kCodewordShift = 8;
constexpr std::uint32_t kCodewordMask = 0x0f;
constexpr std::uint32_t kKindMask = 0x7000;
constexpr std::uint32_t kLiteral = 0x0000;
constexpr std::uint32_t kBase = 0x1000;  // a length, a distance, or a code length's symbol
constexpr std::uint32_t kEndOfBlock = 0x2000;
constexpr std::uint32_t kInvalid = 0x3000;
constexpr std::uint32_t kLonger = 0x4000;  // the codeword is longer than the table's index
constexpr unsigned kBaseShift = 16;

// Without the codeword's length, which WithCodeword adds.
constexpr std::uint32_t Entry(std::uint32_t kind, unsigned base, unsigned extra) {
    return kind | base << kBaseShift | extra;
}
constexpr std::uint32_t WithCodeword(std::uint32_t entry, unsigned bits) {
    return (entry + bits) | bits << kCodewordShift;
}
// The value of the symbol whose entry is given, at the start of the bits.
inline unsigned ValueOf(std::uint32_t entry, std::uint64_t bits) {
    const std::uint64_t taken = bits & ((std::uint64_t{1} << (entry & kTotalMask)) - 1);
    return (entry >> kBaseShift) +
           static_cast<unsigned>(taken >> ((entry >> kCodewordShift) & kCodewordMask));
}

constexpr unsigned kEndOfBlockSymbol = 256;
constexpr unsigned kFirstLengthSymbol = 257;
constexpr unsigned kMaxLiteralCodes = 286;  // 257 + 29 lengths; 286 and 287 are never valid
constexpr unsigned kMaxDistanceCodes = 30;  // 30 and 31 are never valid
constexpr unsigned kFixedLiteralCodes = 288;
constexpr unsigned kFixedDistanceCodes = 32;
constexpr unsigned kLengthCodes = 19;
constexpr std::array<std::uint16_t, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                       15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                       67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, kMaxDistanceCodes> kDistanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, kMaxDistanceCodes> kDistanceExtra = {
    0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block gives the code lengths' own code lengths.
constexpr std::array<std::uint8_t, kLengthCodes> kLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                                 11, 4,  12, 3, 13, 2, 14, 1, 15};
constexpr unsigned kRepeatPrevious = 16;
constexpr unsigned kRepeatZeros = 17;

// What a block's header says of its kind.
constexpr unsigned kStored = 0;
constexpr unsigned kFixed = 1;
constexpr unsigned kDynamic = 2;
constexpr unsigned kBitsPerByte = 8;
constexpr std::uint32_t kStoredLengthMask = 0xffff;

enum class Alphabet { Literals, Distances, Lengths };

constexpr std::uint32_t SymbolEntry(Alphabet alphabet, unsigned symbol) {
    switch (alphabet) {
        case Alphabet::Literals:
            if (symbol < kEndOfBlockSymbol) return Entry(kLiteral, 1, 0);
            if (symbol == kEndOfBlockSymbol) return kEndOfBlock;
            if (symbol - kFirstLengthSymbol < kLengthBase.size()) {
                return Entry(kBase, kLengthBase[symbol - kFirstLengthSymbol],
                             kLengthExtra[symbol - kFirstLengthSymbol]);
            }
            return kInvalid;
        case Alphabet::Distances:
            if (symbol < kMaxDistanceCodes) {
                return Entry(kBase, kDistanceBase[symbol], kDistanceExtra[symbol]);
            }
            return kInvalid;
        case Alphabet::Lengths:
            break;
    }
    return Entry(kBase, symbol, 0);
}

constexpr unsigned Reverse(unsigned value, unsigned bits) {
    unsigned reversed = 0;
    for (unsigned i = 0; i < bits; ++i, value >>= 1) reversed = reversed << 1 | (value & 1);
    return reversed;
}

// Makes the code of the given codeword lengths, as inflate does. False for lengths it refuses:
// more codewords than the lengths allow, or fewer; a code of a single one-bit codeword is
// allowed for literals and distances, and a distance code of none at all (its block uses no
// distance). A codeword missing from an allowed code decodes as invalid.
bool Build(Code& code, std::uint32_t* table, unsigned tableBits, const std::uint8_t* lengths,
           unsigned symbols, Alphabet alphabet) {
    code.table = table;
    code.tableBits = tableBits;
    code.count.fill(0);
    for (unsigned symbol = 0; symbol < symbols; ++symbol) ++code.count[lengths[symbol]];
    code.count[0] = 0;
    unsigned longest = 0;
    for (unsigned bits = 1; bits <= kMaxCodeBits; ++bits) {
        if (code.count[bits] != 0) longest = bits;
    }
    const unsigned size = 1u << tableBits;
    if (longest == 0) {
        if (alphabet != Alphabet::Distances) return false;
        std::fill_n(table, size, kInvalid);
        return true;
    }
    int left = 1;
    for (unsigned bits = 1; bits <= kMaxCodeBits; ++bits) {
        left = left * 2 - code.count[bits];
        if (left < 0) return false;
    }
    if (left > 0) {
        if (alphabet == Alphabet::Lengths || longest != 1) return false;
        std::fill_n(table, size, kInvalid);
    }
    std::array<std::uint16_t, kMaxCodeBits + 1> next{};
    for (unsigned bits = 1; bits < kMaxCodeBits; ++bits) {
        next[bits + 1] = static_cast<std::uint16_t>(next[bits] + code.count[bits]);
    }
    for (unsigned symbol = 0; symbol < symbols; ++symbol) {
        if (lengths[symbol] != 0) {
            code.sorted[next[lengths[symbol]]++] = static_cast<std::uint16_t>(symbol);
        }
    }
    // Canonical codewords, shortest first; the stream holds them last bit first.
    unsigned codeword = 0;
    unsigned index = 0;
    for (unsigned bits = 1; bits <= longest; ++bits, codeword <<= 1) {
        for (unsigned n = 0; n < code.count[bits]; ++n, ++codeword) {
            const unsigned reversed = Reverse(codeword, bits);
            if (bits > tableBits) {
                table[reversed & (size - 1)] = kLonger;
                ++index;
                continue;
            }
            const std::uint32_t entry =
                WithCodeword(SymbolEntry(alphabet, code.sorted[index++]), bits);
            for (unsigned at = reversed; at < size; at += 1u << bits) table[at] = entry;
        }
    }
    return true;
}

// Decodes a codeword longer than the table's index one bit at a time, in canonical order.
std::uint32_t DecodeLonger(const Code& code, std::uint64_t bits, Alphabet alphabet) {
    unsigned codeword = 0;
    unsigned first = 0;
    unsigned index = 0;
    for (unsigned length = 1; length <= kMaxCodeBits; ++length, bits >>= 1) {
        codeword |= static_cast<unsigned>(bits & 1);
        const unsigned count = code.count[length];
        if (codeword - first < count) {
            return WithCodeword(SymbolEntry(alphabet, code.sorted[index + codeword - first]),
                                length);
        }
        index += count;
        first = (first + count) << 1;
        codeword <<= 1;
    }
    return kInvalid;
}

// What the next bits hold when it lies whole within the literal and length table's index: a
// literal, two literals, or a length with its extra bits and then a distance's codeword. The
// entry gives the bits of all that, the count of the distance's extra bits that follow, the
// distance's base (zero for literals) and how many bytes it stands for. Zero where the index
// holds anything else.
constexpr std::uint64_t kUnitHeadMask = 0x3f;
constexpr unsigned kUnitExtraShift = 8;
constexpr std::uint64_t kUnitExtraMask = 0x0f;
constexpr unsigned kUnitBaseShift = 16;
constexpr std::uint64_t kUnitBaseMask = 0xffff;
constexpr unsigned kUnitLengthShift = 32;

void BuildUnits(Code& literals, const Code& distances, std::uint64_t* units) {
    literals.units = units;
    const unsigned size = 1u << literals.tableBits;
    const unsigned distanceMask = (1u << distances.tableBits) - 1;
    for (unsigned index = 0; index < size; ++index) {
        const std::uint32_t entry = literals.table[index];
        units[index] = 0;
        const unsigned head = entry & kTotalMask;
        if (head > literals.tableBits) continue;
        if ((entry & kKindMask) == kLiteral) {
            const std::uint32_t next = literals.table[index >> head];
            const unsigned both = head + (next & kTotalMask);
            const bool pair = (next & kKindMask) == kLiteral && both <= literals.tableBits;
            units[index] = pair ? both | std::uint64_t{2} << kUnitLengthShift
                                : head | std::uint64_t{1} << kUnitLengthShift;
            continue;
        }
        if ((entry & kKindMask) != kBase) continue;
        const std::uint32_t far = distances.table[(index >> head) & distanceMask];
        const unsigned codeword = (far >> kCodewordShift) & kCodewordMask;
        if ((far & kKindMask) != kBase || head + codeword > literals.tableBits) continue;
        units[index] = (head + codeword) |
                       std::uint64_t{(far & kTotalMask) - codeword} << kUnitExtraShift |
                       std::uint64_t{far >> kBaseShift} << kUnitBaseShift |
                       std::uint64_t{ValueOf(entry, index)} << kUnitLengthShift;
    }
}

// The fixed codes, made once.
struct FixedCodes {
    std::array<std::uint32_t, 1u << DeflateBlockWalker::kLiteralTableBits> literalTable{};
    std::array<std::uint32_t, 1u << DeflateBlockWalker::kDistanceTableBits> distanceTable{};
    std::array<std::uint64_t, 1u << DeflateBlockWalker::kLiteralTableBits> unitTable{};
    Code literals;
    Code distances;

    FixedCodes() {
        std::array<std::uint8_t, kFixedLiteralCodes> lengths{};
        std::fill_n(lengths.begin(), 144, 8);
        std::fill_n(lengths.begin() + 144, 112, 9);
        std::fill_n(lengths.begin() + 256, 24, 7);
        std::fill_n(lengths.begin() + 280, 8, 8);
        Build(literals, literalTable.data(), DeflateBlockWalker::kLiteralTableBits, lengths.data(),
              kFixedLiteralCodes, Alphabet::Literals);
        std::fill_n(lengths.begin(), kFixedDistanceCodes, 5);
        Build(distances, distanceTable.data(), DeflateBlockWalker::kDistanceTableBits,
              lengths.data(), kFixedDistanceCodes, Alphabet::Distances);
        BuildUnits(literals, distances, unitTable.data());
    }
};

const FixedCodes& Fixed() {
    static const FixedCodes codes;
    return codes;
}

std::uint64_t Load64(const std::uint8_t* at) {
    std::uint64_t value = 0;
    std::memcpy(&value, at, sizeof value);
    if constexpr (std::endian::native == std::endian::big) value = __builtin_bswap64(value);
    return value;
}

// The stream's bits, lowest first, through a 64-bit buffer. Past the end the buffer is filled
// with zeros, counted, so that taking more than there is shows at the next refill.
struct Bits {
    const std::uint8_t* start;
    const std::uint8_t* next;
    const std::uint8_t* end;
    std::uint64_t buffer = 0;
    unsigned count = 0;
    std::uint64_t overrun = 0;  // zero bytes put in past the end

    static constexpr unsigned kFilled = 56;  // bits in the buffer after a refill, at least

    // False once more bits were taken than the stream has.
    bool refill() {
        if (end - next >= static_cast<std::ptrdiff_t>(sizeof(std::uint64_t))) {
            // Bits of the bytes beyond those counted land above `count`: they are the same
            // bits the next refill puts there.
            buffer |= Load64(next) << count;
            next += (63 - count) / kBitsPerByte;
            count |= kFilled;
            return true;
        }
        while (count <= kFilled) {
            if (next < end) {
                buffer |= static_cast<std::uint64_t>(*next++) << count;
            } else {
                ++overrun;
            }
            count += kBitsPerByte;
        }
        return !overread();
    }
    bool overread() const { return overrun * kBitsPerByte > count; }
    void drop(unsigned bits) {
        buffer >>= bits;
        count -= bits;
    }
    unsigned take(unsigned bits) {
        const auto value = static_cast<unsigned>(buffer & ((std::uint64_t{1} << bits) - 1));
        drop(bits);
        return value;
    }
    // Bits taken so far.
    std::uint64_t position() const {
        return static_cast<std::uint64_t>(next - start + overrun) * kBitsPerByte - count;
    }
    std::uint64_t size() const { return static_cast<std::uint64_t>(end - start); }
    void seek(std::uint64_t byte) {
        next = start + byte;
        buffer = 0;
        count = 0;
        overrun = 0;
    }
};

// A stored block after its header: on to the byte boundary, the length and its complement,
// and the bytes, which must all be there.
bool WalkStored(Bits& in, std::uint64_t& produced) {
    in.drop(in.count % kBitsPerByte);
    if (!in.refill()) return false;
    const unsigned length = in.take(16);
    const unsigned complement = in.take(16);
    if (length != (~complement & kStoredLengthMask) || in.overread()) return false;
    const std::uint64_t at = in.position() / kBitsPerByte;
    if (in.size() - at < length) return false;
    in.seek(at + length);
    produced += length;
    return true;
}

// A Huffman-coded block's symbols up to its end-of-block code. Each refill leaves at least 56
// bits: enough for two units, or for one length and its distance with their extra bits.
[[gnu::always_inline]] inline bool FollowSymbols(Bits& in, const Code& literals,
                                                 const Code& distances, std::uint64_t& produced) {
    constexpr std::uint64_t literalMask = (1u << DeflateBlockWalker::kLiteralTableBits) - 1;
    constexpr std::uint64_t distanceMask = (1u << DeflateBlockWalker::kDistanceTableBits) - 1;
    const std::uint32_t* literalTable = literals.table;
    const std::uint32_t* distanceTable = distances.table;
    const std::uint64_t* unitTable = literals.units;
    // Takes a unit found in unitTable; false for a distance too far back.
    const auto take = [&](std::uint64_t unit) {
        const auto head = static_cast<unsigned>(unit & kUnitHeadMask);
        const auto extra = static_cast<unsigned>((unit >> kUnitExtraShift) & kUnitExtraMask);
        const auto distance =
            static_cast<unsigned>((unit >> kUnitBaseShift) & kUnitBaseMask) +
            static_cast<unsigned>((in.buffer >> head) & ((std::uint64_t{1} << extra) - 1));
        in.drop(head + extra);
        // Nothing before the stream's start: no dictionary is given.
        if (distance > produced) return false;
        produced += unit >> kUnitLengthShift;
        return true;
    };
    for (;;) {
        // Two units of at most 24 bits each.
        if (!in.refill()) return false;
        const std::uint64_t unit = unitTable[in.buffer & literalMask];
        if (unit != 0) {
            if (!take(unit)) return false;
            const std::uint64_t second = unitTable[in.buffer & literalMask];
            if (second != 0 && !take(second)) return false;
            continue;
        }
        // The rest: a codeword longer than the index, a match that does not lie within it, the
        // end of the block, or a codeword the code lacks.
        std::uint32_t entry = literalTable[in.buffer & literalMask];
        if ((entry & kKindMask) == kLonger) {
            entry = DecodeLonger(literals, in.buffer, Alphabet::Literals);
        }
        const std::uint32_t kind = entry & kKindMask;
        if (kind == kBase) {
            const unsigned length = ValueOf(entry, in.buffer);
            in.drop(entry & kTotalMask);
            std::uint32_t far = distanceTable[in.buffer & distanceMask];
            if ((far & kKindMask) == kLonger) {
                far = DecodeLonger(distances, in.buffer, Alphabet::Distances);
            }
            if ((far & kKindMask) != kBase) return false;
            const unsigned distance = ValueOf(far, in.buffer);
            in.drop(far & kTotalMask);
            // Nothing before the stream's start: no dictionary is given.
            if (distance > produced) return false;
            produced += length;
            continue;
        }
        in.drop(entry & kTotalMask);
        if (kind == kLiteral) {
            ++produced;
            continue;
        }
        return kind == kEndOfBlock;
    }
}

// The reader is copied in and out so that its buffer stays in registers.
bool WalkSymbols(Bits& state, const Code& literals, const Code& distances,
                 std::uint64_t& produced) {
    Bits in = state;
    std::uint64_t count = produced;
    const bool sound = FollowSymbols(in, literals, distances, count);
    state = in;
    produced = count;
    return sound;
}

// Where a dynamic block's code is made.
struct CodeSpace {
    Code& code;
    std::uint32_t* table;
};

// A dynamic block's header after its first three bits: the code of the code lengths, the code
// lengths, and from them the block's codes.
bool ReadCodes(Bits& in, CodeSpace literals, CodeSpace distances, CodeSpace lengths,
               std::uint64_t* units) {
    if (!in.refill()) return false;
    const unsigned literalCodes = in.take(5) + kFirstLengthSymbol;
    const unsigned distanceCodes = in.take(5) + 1;
    const unsigned lengthCodes = in.take(4) + 4;
    if (literalCodes > kMaxLiteralCodes || distanceCodes > kMaxDistanceCodes) return false;
    std::array<std::uint8_t, kLengthCodes> order{};
    for (unsigned i = 0; i < lengthCodes; ++i) {
        if (!in.refill()) return false;
        order[kLengthOrder[i]] = static_cast<std::uint8_t>(in.take(3));
    }
    if (!Build(lengths.code, lengths.table, DeflateBlockWalker::kLengthsTableBits, order.data(),
               kLengthCodes, Alphabet::Lengths)) {
        return false;
    }
    // A complete code no longer than the table's index: every entry is a symbol.
    const std::uint64_t mask = (std::uint64_t{1} << DeflateBlockWalker::kLengthsTableBits) - 1;
    std::array<std::uint8_t, kMaxLiteralCodes + kMaxDistanceCodes> bits{};
    const unsigned total = literalCodes + distanceCodes;
    unsigned have = 0;
    while (have < total) {
        if (!in.refill()) return false;
        const std::uint32_t entry = lengths.table[in.buffer & mask];
        in.drop(entry & kTotalMask);
        const unsigned symbol = entry >> kBaseShift;
        if (symbol < kRepeatPrevious) {
            bits[have++] = static_cast<std::uint8_t>(symbol);
            continue;
        }
        std::uint8_t value = 0;
        unsigned repeat = 0;
        if (symbol == kRepeatPrevious) {
            if (have == 0) return false;
            value = bits[have - 1];
            repeat = 3 + in.take(2);
        } else if (symbol == kRepeatZeros) {
            repeat = 3 + in.take(3);
        } else {  // many zeros
            repeat = 11 + in.take(7);
        }
        if (total - have < repeat) return false;
        std::fill_n(bits.begin() + have, repeat, value);
        have += repeat;
    }
    if (bits[kEndOfBlockSymbol] == 0) return false;  // a block that could never end
    if (!Build(literals.code, literals.table, DeflateBlockWalker::kLiteralTableBits, bits.data(),
               literalCodes, Alphabet::Literals) ||
        !Build(distances.code, distances.table, DeflateBlockWalker::kDistanceTableBits,
               bits.data() + literalCodes, distanceCodes, Alphabet::Distances)) {
        return false;
    }
    BuildUnits(literals.code, distances.code, units);
    return true;
}

}  // namespace

bool DeflateBlockWalker::walk(const std::uint8_t* data, std::size_t size) {
    finalHeaderByte_ = 0;
    finalHeaderBit_ = 1;
    endByte_ = 0;
    unusedBits_ = 0;
    inflatedSize_ = 0;
    complete_ = walkBlocks(data, size);
    return complete_;
}

template <typename BitReader>
bool DeflateBlockWalker::walkBlock(BitReader& in, std::uint64_t& produced, bool& last,
                                   bool& stored) {
    if (!in.refill()) return false;
    last = in.take(1) != 0;
    const unsigned kind = in.take(2);
    stored = kind == kStored;
    bool sound = false;
    if (kind == kStored) {
        sound = WalkStored(in, produced);
    } else if (kind == kFixed) {
        sound = WalkSymbols(in, Fixed().literals, Fixed().distances, produced);
    } else if (kind == kDynamic) {
        sound =
            ReadCodes(in, {literals_, literalTable_.data()}, {distances_, distanceTable_.data()},
                      {lengths_, lengthsTable_.data()}, unitTable_.data()) &&
            WalkSymbols(in, literals_, distances_, produced);
    }
    return sound && !in.overread();
}

bool DeflateBlockWalker::walkBlocks(const std::uint8_t* data, std::size_t size) {
    Bits in{data, data, data + size};
    std::uint64_t produced = 0;
    for (;;) {
        const std::uint64_t header = in.position();
        bool last = false;
        bool stored = false;
        if (!walkBlock(in, produced, last, stored)) return false;
        if (last) {
            finalHeaderByte_ = header / kBitsPerByte;
            finalHeaderBit_ = static_cast<std::uint8_t>(1u << (header % kBitsPerByte));
            const std::uint64_t end = in.position();
            endByte_ = (end + kBitsPerByte - 1) / kBitsPerByte;
            unusedBits_ = static_cast<unsigned>(endByte_ * kBitsPerByte - end);
            inflatedSize_ = produced;
            return true;
        }
    }
}

DeflateBlockWalker::Walked DeflateBlockWalker::walkFrom(const std::uint8_t* data, std::size_t size,
                                                        std::uint64_t from, bool atEnd,
                                                        std::uint64_t& produced, std::uint64_t& at,
                                                        const BlockFound& found) {
    at = from;
    if (from > std::uint64_t{size} * kBitsPerByte)
        return atEnd ? Walked::Damaged : Walked::NeedMore;
    Bits in{data, data, data + size};
    in.seek(from / kBitsPerByte);
    if (from % kBitsPerByte != 0) {
        if (!in.refill()) return atEnd ? Walked::Damaged : Walked::NeedMore;
        in.drop(from % kBitsPerByte);
    }
    for (;;) {
        Block block;
        block.headerBit = in.position();
        std::uint64_t inflated = produced;
        if (!walkBlock(in, inflated, block.last, block.stored)) {
            return atEnd ? Walked::Damaged : Walked::NeedMore;
        }
        block.endBit = in.position();
        block.inflated = inflated - produced;
        produced = inflated;
        at = block.endBit;
        if (!found(block)) return Walked::Stopped;
        if (block.last) return Walked::Final;
    }
}

}  // namespace velmora
