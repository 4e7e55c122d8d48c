// SPDX-License-Identifier: GPL-3.0-or-later
// The block inflater gives libdeflate runs of whole blocks as streams of their own; zlib's
// inflate is the judge: the same bytes, the same CRC, the same joint, on every deflater's
// streams, read through a big buffer or a small one; a damaged stream never taken for whole;
// what it cannot take left to zlib. Every case runs with the walk on the caller's thread and
// with it going ahead on a thread of its own.

#include <gtest/gtest.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "deflate/BlockInflater.h"
#include "deflate/DeflateJoint.h"
#include "deflate/DeflateScanner.h"
#include "support/DeflateStreams.h"

namespace velmora {
namespace {

using namespace deflate_streams;  // NOLINT: the test's vocabulary
using Outcome = BlockInflater::Outcome;

// Runs deflate streams through BlockInflater and compares bytes, CRC and join point with zlib and
// with DeflateScanner. Inflate feeds a stream from memory through a read callback, gathers the
// output in a sink and returns it all in this struct; crc and joint are filled in only when the
// outcome is Done, so a test must check the outcome before it uses joint. The test parameter says
// whether the walk goes ahead on its own thread. Damage, refusals and blocks too big for the
// buffer each have a test for the outcome they must give.
struct Inflation {
    Outcome outcome = Outcome::Unusual;
    std::string bytes;
    std::uint32_t crc = 0;
    std::optional<JoinPoint> joint;
};

// readSize: at most this many bytes per read, as an archive may give them.
Inflation Inflate(bool ahead, const Bytes& stream, std::size_t inputSize = kInflateInput,
                  std::size_t readSize = std::size_t{1} << 30) {
    auto inflater = std::make_unique<BlockInflater>(inputSize);
    std::size_t at = 0;
    const BlockInflater::Read read = [&](std::uint8_t* buffer, std::size_t size) {
        // Gives the least of what is asked, what one read may give and what is left, so at never
        // passes the end and a read there returns 0, which means end of input.
        const std::size_t n = std::min({size, readSize, stream.size() - at});
        // An empty vector may have a null data(), which memcpy must not get even for zero bytes.
        if (n != 0) std::memcpy(buffer, stream.data() + at, n);
        at += n;
        return static_cast<std::int64_t>(n);
    };
    Inflation result;
    const auto caller = std::this_thread::get_id();
    const BlockInflater::Sink sink = [&](const std::uint8_t* bytes, std::size_t size) {
        // Even when the walk runs on another thread the sink has to be called on this one, so a
        // sink needs no locking of its own.
        EXPECT_EQ(std::this_thread::get_id(), caller) << "the sink is the caller's";
        result.bytes.append(reinterpret_cast<const char*>(bytes), size);
        return true;
    };
    result.outcome = inflater->run(read, sink, ahead);
    // Size, CRC and join point describe a finished stream; after any other outcome they are left
    // at their defaults, while bytes may already hold part of the output.
    if (result.outcome == Outcome::Done) {
        EXPECT_EQ(inflater->inflatedSize(), result.bytes.size());
        result.crc = inflater->crc();
        result.joint = JoinPoint::Of(*inflater, stream.size());
    }
    return result;
}

// Finds the join point a second way, with the scanner taking the whole stream in a single feed, so
// the inflater's result has something independent to be checked against.
JoinPoint ScannedJoint(const Bytes& stream) {
    auto scanner = std::make_unique<DeflateScanner>(false);
    scanner->feed(stream.data(), stream.size());
    EXPECT_TRUE(scanner->finished());
    return JoinPoint::Of(*scanner, stream.size());
}

std::uint32_t Crc(const std::string& bytes) {
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// Field by field, so that a failure names the part of the join point that differs.
void ExpectSameJoint(const JoinPoint& got, const JoinPoint& want) {
    EXPECT_EQ(got.finalHeaderByte, want.finalHeaderByte);
    EXPECT_EQ(got.finalHeaderBit, want.finalHeaderBit);
    EXPECT_EQ(got.endByte, want.endByte);
    EXPECT_EQ(got.unusedBits, want.unusedBits);
}

class BlockInflaterTest : public testing::TestWithParam<bool> {};

TEST_P(BlockInflaterTest, InflatesWhatZlibDoesAndFindsTheSameJoint) {
    const struct {
        const char* what;
        std::string bytes;
    } inputs[] = {
        {"empty", ""},
        {"one byte", "x"},
        // Several runs of blocks, and through the small buffer several refills.
        {"text", Text(kInflateChunk * 5 / 2, 1)},
        {"random bytes", Noise(200000, 2)},
        {"long runs of one byte", std::string(3000000, 'a') + "b" + std::string(70000, '\0')},
        {"text and noise", Text(300000, 3) + Noise(70000, 4) + Text(300000, 5)},
    };
    // A buffer far bigger than any block, and one that a block of stored or poorly
    // compressed bytes may not fit.
    const std::size_t buffers[] = {kInflateInput, std::size_t{48} << 10};
    // Every encoder is paired with every input and both buffer sizes. At most 7000 bytes come per
    // read, so input arrives in pieces that have nothing to do with block boundaries.
    for (const auto& encoder : Encoders()) {
        for (const auto& input : inputs) {
            const Bytes stream = encoder.deflate(input.bytes);
            ASSERT_FALSE(stream.empty());
            for (const std::size_t buffer : buffers) {
                SCOPED_TRACE(encoder.name + ", " + input.what + ", buffer of " +
                             std::to_string(buffer));
                const Inflation inflated = Inflate(GetParam(), stream, buffer, 7000);
                // With the 49152-byte buffer a block may not fit, and then Unusual is a correct
                // answer. With the big buffer nothing excuses it, and the assertion below fails.
                if (buffer != kInflateInput && inflated.outcome == Outcome::Unusual) continue;
                ASSERT_EQ(inflated.outcome, Outcome::Done);
                EXPECT_TRUE(inflated.bytes == input.bytes);
                EXPECT_EQ(inflated.crc, Crc(input.bytes));
                ExpectSameJoint(*inflated.joint, ScannedJoint(stream));

                // Joined where the inflater says, the stream lets another follow it.
                const DeflateJoint joint = DeflateJoint::FromPoint(*inflated.joint);
                Bytes joined = stream;
                joint.patch(0, joined.data(), joined.size());
                joined.resize(joint.keep);
                joined.insert(joined.end(), joint.tail.begin(), joint.tail.end());
                const Bytes next = LibdeflateStream("and more", 1);
                joined.insert(joined.end(), next.begin(), next.end());
                EXPECT_TRUE(Inflated(joined) == input.bytes + "and more");
            }
        }
    }
}

TEST_P(BlockInflaterTest, ADamagedOrShortStreamIsNeverTakenForWhole) {
    const std::string text = Text(400000, 6);
    const struct {
        const char* what;
        Bytes stream;
    } streams[] = {
        {"dynamic", LibdeflateStream(text, 6)},
        {"fixed", ZlibStream(text, 6, Z_FIXED, Z_NO_FLUSH)},
        {"stored among others",
         ZlibStream(text + Noise(100000, 7), 6, Z_DEFAULT_STRATEGY, Z_FULL_FLUSH)},
    };
    for (const auto& [what, stream] : streams) {
        SCOPED_TRACE(what);
        // The undamaged stream has to pass first; otherwise the checks below would succeed for an
        // inflater that refuses everything.
        ASSERT_EQ(Inflate(GetParam(), stream).outcome, Outcome::Done);
        // Lengths 0, 997, 1994 and so on, all shorter than the stream, so each cut loses at least
        // its last byte and can't be whole.
        for (std::size_t size = 0; size < stream.size(); size += 997) {
            const Bytes cut(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(size));
            EXPECT_NE(Inflate(GetParam(), cut).outcome, Outcome::Done)
                << "cut to " << size << " bytes";
        }
        // 4099 leaves 3 when divided by 8, so the flipped bit moves within its byte as well as
        // along the stream: bit 5 is in byte 0, the next, 4104, is bit 0 of byte 513.
        for (std::size_t bit = 5; bit < stream.size() * 8; bit += 4099) {
            Bytes flipped = stream;
            flipped[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
            const Inflation inflated = Inflate(GetParam(), flipped);
            const auto judged = Inflated(flipped);
            // A flip may leave a valid stream with other contents, so Done is allowed if zlib
            // gives the same bytes, and Damaged only if zlib fails too. Unusual makes no claim and
            // is not checked.
            if (inflated.outcome == Outcome::Done) {
                // Still a sound stream: then it holds what zlib says it holds.
                ASSERT_TRUE(judged) << "bit " << bit << " flipped: taken for whole";
                EXPECT_TRUE(inflated.bytes == *judged) << "bit " << bit;
            } else if (inflated.outcome == Outcome::Damaged) {
                EXPECT_FALSE(judged) << "bit " << bit << " flipped: called damaged";
            }
        }
    }
}

TEST_P(BlockInflaterTest, ARefusingSinkOrAFailingReadIsRefused) {
    // Three chunks of text are enough output for the sink to be called a second time, which the
    // refusal below depends on.
    const Bytes stream = LibdeflateStream(Text(kInflateChunk * 3, 8), 6);
    BlockInflater inflater;
    std::size_t at = 0;
    const BlockInflater::Read read = [&](std::uint8_t* buffer, std::size_t size) {
        const std::size_t n = std::min(size, stream.size() - at);
        if (n != 0) std::memcpy(buffer, stream.data() + at, n);
        at += n;
        return static_cast<std::int64_t>(n);
    };
    int calls = 0;
    const BlockInflater::Sink refuseSecond = [&](const std::uint8_t*, std::size_t) {
        // Takes the first piece and refuses the second. The count of exactly 2 afterwards shows
        // that the sink isn't called again once it has refused.
        return ++calls < 2;
    };
    EXPECT_EQ(inflater.run(read, refuseSecond, GetParam()), Outcome::Refused);
    EXPECT_EQ(calls, 2);

    const BlockInflater::Read failing = [](std::uint8_t*, std::size_t) -> std::int64_t {
        return -1;
    };
    const BlockInflater::Sink take = [](const std::uint8_t*, std::size_t) { return true; };
    // The same inflater runs again after a refusal. This sink takes everything, so the refusal can
    // only come from the read's -1.
    EXPECT_EQ(inflater.run(failing, take, GetParam()), Outcome::Refused);
}

TEST_P(BlockInflaterTest, ABlockBiggerThanItsBufferIsLeftToZlib) {
    const struct {
        const char* what;
        Bytes stream;
    } streams[] = {
        {"stored blocks", ZlibStream(Noise(200000, 9), 0, Z_DEFAULT_STRATEGY, Z_NO_FLUSH)},
        {"dynamic blocks", LibdeflateStream(Text(kInflateChunk, 10), 1)},
    };
    for (const auto& [what, stream] : streams) {
        SCOPED_TRACE(what);
        // With a buffer of 4096 bytes the outcome must be Unusual and not Damaged, because the
        // stream is sound and zlib can still inflate it.
        EXPECT_EQ(Inflate(GetParam(), stream, std::size_t{4} << 10).outcome, Outcome::Unusual);
    }
}

// Runs each test twice, with the walk in place and ahead, and puts the mode in the test's name
// instead of a bare index.
INSTANTIATE_TEST_SUITE_P(Walk, BlockInflaterTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Ahead" : "InPlace";
                         });

}  // namespace
}  // namespace velmora
