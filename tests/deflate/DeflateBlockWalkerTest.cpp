// SPDX-License-Identifier: GPL-3.0-or-later
// The block walker follows a deflate stream without inflating it, so inflate itself is the
// judge: on streams from either deflater at every level and strategy, cut short, with bits
// flipped, or made by hand to break one rule, the walker must say what zlib says, find the
// final block and the end where it does, and count the same inflated size.

#include <gtest/gtest.h>
#include <libdeflate.h>
#include <zlib.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "deflate/DeflateBlockWalker.h"
#include "deflate/DeflateJoint.h"
#include "deflate/DeflateScanner.h"
#include "deflate/PieceDeflate.h"
#include "support/DeflateStreams.h"

namespace velmora {
namespace {

using namespace deflate_streams;  // NOLINT: the test's vocabulary

// What the walker or the scanner says of a stream.
struct Verdict {
    bool complete = false;
    std::uint64_t finalHeaderByte = 0;
    unsigned finalHeaderBit = 0;
    std::uint64_t endByte = 0;
    unsigned unusedBits = 0;
    std::uint64_t inflatedSize = 0;

    bool operator==(const Verdict&) const = default;
};

void PrintTo(const Verdict& v, std::ostream* out) {
    if (!v.complete) {
        *out << "not complete";
        return;
    }
    *out << "final header at " << v.finalHeaderByte << " bit " << v.finalHeaderBit << ", ends at "
         << v.endByte << " with " << v.unusedBits << " unused bits, inflates to " << v.inflatedSize;
}

// Each is given a buffer of exactly the stream's size, so that a read past it shows.
Verdict Walk(const Bytes& stream) {
    const Bytes exact(stream);
    auto walker = std::make_unique<DeflateBlockWalker>();
    if (!walker->walk(exact.data(), exact.size())) return {};
    return {true,
            walker->finalHeaderByte(),
            walker->finalHeaderBit(),
            walker->endByte(),
            walker->unusedBits(),
            walker->inflatedSize()};
}

Verdict Scan(const Bytes& stream) {
    auto scanner = std::make_unique<DeflateScanner>(false);
    scanner->feed(stream.data(), stream.size());
    if (!scanner->finished() || scanner->damaged()) return {};
    return {true,
            scanner->finalHeaderByte(),
            scanner->finalHeaderBit(),
            scanner->endByte(),
            scanner->unusedBits(),
            scanner->inflatedSize()};
}

TEST(DeflateBlockWalker, AgreesWithInflateOnStreamsOfEveryDeflaterLevelAndStrategy) {
    const struct {
        const char* what;
        std::string bytes;
    } inputs[] = {
        {"empty", ""},
        {"one byte", "x"},
        {"text", Text(100000, 1)},
        {"random bytes", Noise(50000, 2)},
        {"long runs of one byte", std::string(150000, 'a') + "b" + std::string(70000, '\0')},
        {"just over 64 KiB", Noise(65536 + 100, 3)},
        {"a whole piece", Text(kDeflatePieceSize / 2, 4) + Noise(kDeflatePieceSize / 2, 5)},
    };
    const Bytes junk = ToBytes("bytes after the stream");
    for (const auto& encoder : Encoders()) {
        for (const auto& input : inputs) {
            SCOPED_TRACE(encoder.name + ", " + input.what);
            const Bytes stream = encoder.deflate(input.bytes);
            ASSERT_FALSE(stream.empty());
            const Verdict walked = Walk(stream);
            EXPECT_EQ(walked, Scan(stream));
            EXPECT_TRUE(walked.complete);
            EXPECT_EQ(walked.inflatedSize, input.bytes.size());
            // What follows the stream is not read.
            Bytes followed = stream;
            followed.insert(followed.end(), junk.begin(), junk.end());
            EXPECT_EQ(Walk(followed), walked);

            // Joined where the walk says, the stream lets another follow it.
            DeflateBlockWalker walker;
            ASSERT_TRUE(walker.walk(stream.data(), stream.size()));
            const DeflateJoint joint =
                DeflateJoint::FromPoint(JoinPoint::Of(walker, stream.size()));
            Bytes joined = stream;
            joint.patch(0, joined.data(), joined.size());
            joined.resize(joint.keep);
            joined.insert(joined.end(), joint.tail.begin(), joint.tail.end());
            const Bytes next = LibdeflateStream("and more", 1);
            joined.insert(joined.end(), next.begin(), next.end());
            EXPECT_EQ(Inflated(joined), input.bytes + "and more");
        }
    }
}

// Small streams of each kind of block, for the damage below.
std::vector<std::pair<std::string, Bytes>> SmallStreams() {
    const std::string text = Text(3000, 6);
    return {
        {"dynamic", LibdeflateStream(text, 6)},
        {"fixed", ZlibStream(text.substr(0, 600), 6, Z_FIXED, Z_NO_FLUSH)},
        {"stored", LibdeflateStream(text.substr(0, 300), 0)},
        {"several blocks", ZlibStream(text.substr(0, 1500), 6, Z_DEFAULT_STRATEGY, Z_FULL_FLUSH)},
        {"matches only of runs", ZlibStream(std::string(2000, 'z') + "zy", 6, Z_RLE, Z_NO_FLUSH)},
    };
}

TEST(DeflateBlockWalker, AStreamCutShortAnywhereIsNotComplete) {
    for (const auto& [what, stream] : SmallStreams()) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(Walk(stream).complete);
        for (std::size_t size = 0; size < stream.size(); ++size) {
            const Bytes cut(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(size));
            ASSERT_FALSE(Walk(cut).complete) << "cut to " << size << " bytes";
        }
    }
}

TEST(DeflateBlockWalker, AStreamWithAnyBitFlippedGetsInflatesVerdict) {
    int stillComplete = 0;
    for (const auto& [what, stream] : SmallStreams()) {
        SCOPED_TRACE(what);
        for (std::size_t bit = 0; bit < stream.size() * 8; ++bit) {
            Bytes flipped = stream;
            flipped[bit / 8] = static_cast<std::uint8_t>(flipped[bit / 8] ^ (1u << (bit % 8)));
            const Verdict walked = Walk(flipped);
            ASSERT_EQ(walked, Scan(flipped)) << "bit " << bit << " flipped";
            if (walked.complete) ++stillComplete;
        }
    }
    // Literals changed by a flip still inflate: the comparison covered sound streams too.
    EXPECT_GT(stillComplete, 0);
}

// Writes a stream by hand, bit by bit as deflate packs them.
class BitWriter {
public:
    BitWriter& bits(std::uint64_t value, unsigned count) {
        for (unsigned i = 0; i < count; ++i) put(static_cast<unsigned>((value >> i) & 1));
        return *this;
    }
    // A Huffman codeword goes first bit first.
    BitWriter& code(unsigned value, unsigned count) {
        for (unsigned i = count; i-- > 0;) put((value >> i) & 1);
        return *this;
    }
    BitWriter& align() {
        while (used_ % 8 != 0) put(0);
        return *this;
    }
    BitWriter& byte(std::uint8_t value) { return bits(value, 8); }
    // Codewords of the fixed code.
    BitWriter& literal(unsigned symbol) {
        if (symbol < 144) return code(0x30 + symbol, 8);
        if (symbol < 256) return code(0x190 + symbol - 144, 9);
        if (symbol < 280) return code(symbol - 256, 7);
        return code(0xc0 + symbol - 280, 8);
    }
    BitWriter& distance(unsigned symbol) { return code(symbol, 5); }
    Bytes done() const { return bytes_; }

private:
    void put(unsigned bit) {
        if (used_ % 8 == 0) bytes_.push_back(0);
        bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | bit << (used_ % 8));
        ++used_;
    }
    Bytes bytes_;
    std::size_t used_ = 0;
};

constexpr unsigned kLast = 1;
constexpr unsigned kMore = 0;
constexpr unsigned kStoredBlock = 0;
constexpr unsigned kFixedBlock = 1;
constexpr unsigned kDynamicBlock = 2;
constexpr unsigned kEnd = 256;

TEST(DeflateBlockWalker, HandMadeStreamsThatBreakOneRule) {
    // Each header: the "last" bit then two bits of the block's kind.
    const auto header = [](unsigned last, unsigned kind) {
        return BitWriter().bits(last, 1).bits(kind, 2);
    };
    // A dynamic block whose code lengths' code gives 0, 1, 16 (repeat the previous length) and
    // 18 (many zeros) two bits each, and whose only literal or length codeword is the end of
    // block's, of one bit, as is the only distance codeword. repeatFirst: the first three
    // lengths are given as a repeat of the one before, which there is not.
    const auto dynamic = [&](bool repeatFirst) {
        BitWriter block = header(kLast, kDynamicBlock);
        block.bits(0, 5).bits(0, 5).bits(14, 4);  // 257 and 1 codes; 18 code length lengths
        for (const unsigned bits : {2, 0, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}) {
            block.bits(bits, 3);
        }
        if (repeatFirst) {
            block.code(2, 2).bits(0, 2);  // three of the length before
        } else {
            block.code(0, 2).code(0, 2).code(0, 2);  // three zeros
        }
        block.code(3, 2).bits(127, 7).code(3, 2).bits(104, 7);  // 138 and 115 zeros
        return block.code(1, 2).code(1, 2);  // the end of block and distance 0: one bit
    };
    const struct {
        const char* what;
        Bytes stream;
        bool complete;
    } cases[] = {
        {"a literal and a match one back",
         header(kLast, kFixedBlock).literal('a').literal(257).distance(0).literal(kEnd).done(),
         true},
        {"the longest match, coded with length symbol 284 and all its extra bits",
         header(kLast, kFixedBlock)
             .literal('a')
             .literal(284)
             .bits(31, 5)
             .distance(0)
             .literal(kEnd)
             .done(),
         true},
        {"a match farther back than the stream's start",
         header(kLast, kFixedBlock).literal('a').literal(257).distance(1).literal(kEnd).done(),
         false},
        {"length symbol 286", header(kLast, kFixedBlock).literal('a').literal(286).done(), false},
        {"length symbol 287", header(kLast, kFixedBlock).literal('a').literal(287).done(), false},
        {"distance symbol 30",
         header(kLast, kFixedBlock).literal('a').literal(257).distance(30).literal(kEnd).done(),
         false},
        {"distance symbol 31",
         header(kLast, kFixedBlock).literal('a').literal(257).distance(31).literal(kEnd).done(),
         false},
        {"a block of the reserved kind", header(kLast, 3).bits(0, 13).done(), false},
        {"a stored block whose length's complement is wrong",
         header(kLast, kStoredBlock).align().bits(1, 16).bits(0, 16).byte('a').done(), false},
        {"a stored block with fewer bytes than its length",
         header(kLast, kStoredBlock).align().bits(5, 16).bits(0xfffa, 16).byte('a').done(), false},
        {"an empty stored block, then a fixed one that ends it",
         header(kMore, kStoredBlock)
             .align()
             .bits(0, 16)
             .bits(0xffff, 16)
             .bits(kLast, 1)
             .bits(kFixedBlock, 2)
             .literal('b')
             .literal(kEnd)
             .done(),
         true},
        {"no final block", header(kMore, kFixedBlock).literal('a').literal(kEnd).done(), false},
        {"too many literal and length codes",
         header(kLast, kDynamicBlock).bits(30, 5).bits(0, 5).bits(0, 4).bits(0, 64).done(), false},
        {"too many distance codes",
         header(kLast, kDynamicBlock).bits(0, 5).bits(30, 5).bits(0, 4).bits(0, 64).done(), false},
        {"a dynamic block whose codes have one codeword each", dynamic(false).code(0, 1).done(),
         true},
        {"a repeat of the previous code length before any", dynamic(true).code(0, 1).done(), false},
        {"a code of the code lengths with no codeword",
         header(kLast, kDynamicBlock)
             .bits(0, 5)
             .bits(0, 5)
             .bits(15, 4)
             .bits(0, 57)
             .bits(0, 64)
             .done(),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Verdict walked = Walk(c.stream);
        EXPECT_EQ(walked.complete, c.complete);
        EXPECT_EQ(walked, Scan(c.stream));
    }
}

}  // namespace
}  // namespace velmora
