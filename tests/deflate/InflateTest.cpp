// SPDX-License-Identifier: GPL-3.0-or-later
// Inflate hides which library inflates: whatever the stream and whichever road it takes
// (zlib for a small one, libdeflate's runs of blocks for a big one, zlib again from the start
// for what the block inflater does not take), the sink sees the stream's bytes once each and in
// order, and the length, CRC and join point are zlib's. A damaged or short stream, a failing
// read, a refusing sink and a stream that cannot be read again are never taken for whole.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "deflate/DeflateScanner.h"
#include "deflate/Inflate.h"
#include "support/DeflateStreams.h"

namespace velmora {
namespace {

using namespace deflate_streams;  // NOLINT: the test's vocabulary

// A stream in memory, read at most readSize bytes at a time, as an archive may give them.
struct Source {
    Bytes bytes;
    std::size_t blockInput = kInflateInput;
    std::size_t readSize = std::size_t{1} << 30;
    bool canRewind = true;
    bool failReads = false;
};

struct Outcome {
    velmora::Inflated inflated;
    std::string bytes;               // what reached the sink
    int rewinds = 0;                 // the fallback's
    std::size_t handedAtRewind = 0;  // what the sink had when zlib started again
    std::optional<JoinPoint> walked;
};

Outcome InflateFrom(const Source& source, std::size_t refuseAfter = SIZE_MAX) {
    Outcome out;
    std::size_t at = 0;
    InflateStream stream;
    stream.compressed = source.bytes.size();
    stream.blockInput = source.blockInput;
    stream.read = [&](std::uint8_t* buffer, std::size_t size) -> std::int64_t {
        if (source.failReads) return -1;
        const std::size_t n = std::min({size, source.readSize, source.bytes.size() - at});
        if (n != 0) std::memcpy(buffer, source.bytes.data() + at, n);
        at += n;
        return static_cast<std::int64_t>(n);
    };
    stream.rewind = [&] {
        ++out.rewinds;
        out.handedAtRewind = out.bytes.size();
        at = 0;
        return source.canRewind;
    };
    stream.walked = [&](const JoinPoint& join) { out.walked = join; };
    out.inflated = Inflate(stream, [&](const std::uint8_t* bytes, std::size_t size) {
        if (out.bytes.size() + size > refuseAfter) return false;
        out.bytes.append(reinterpret_cast<const char*>(bytes), size);
        return true;
    });
    return out;
}

JoinPoint ScannedJoin(const Bytes& stream) {
    auto scanner = std::make_unique<DeflateScanner>(false);
    scanner->feed(stream.data(), stream.size());
    EXPECT_TRUE(scanner->finished());
    return JoinPoint::Of(*scanner, stream.size());
}

std::uint32_t Crc(const std::string& bytes) {
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// Small blocks (zlib with the least memory: a block every 128 symbols) ending on a byte
// boundary without a final one, then a stream of big blocks: the block inflater hands on the
// first part, then finds a block beyond its buffer of kSmallBuffer.
constexpr std::size_t kSmallBuffer = std::size_t{4} << 10;

Bytes SmallBlocksThenBig(const std::string& first, const std::string& second) {
    z_stream z{};
    if (deflateInit2(&z, 6, Z_DEFLATED, -15, 1, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    Bytes stream(deflateBound(&z, static_cast<uLong>(first.size())) + 64);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(first.data()));
    z.avail_in = static_cast<uInt>(first.size());
    z.next_out = stream.data();
    z.avail_out = static_cast<uInt>(stream.size());
    const bool flushed = deflate(&z, Z_SYNC_FLUSH) == Z_OK && z.avail_in == 0;
    stream.resize(flushed ? z.total_out : 0);
    deflateEnd(&z);
    const Bytes big = LibdeflateStream(second, 1);
    stream.insert(stream.end(), big.begin(), big.end());
    return stream;
}

TEST(Inflate, EveryRoadGivesTheBytesOnceAndZlibsFigures) {
    const std::string small = Text(20000, 1);
    const std::string big = Text(std::size_t{3} << 20, 2);
    const std::string first = Text(std::size_t{2} << 20, 3);
    const std::string second = Text(std::size_t{1} << 20, 4);
    const struct {
        const char* road;
        std::string input;
        Source source;
        bool fallsBack;
    } cases[] = {
        {"small: zlib", small, {LibdeflateStream(small, 6)}, false},
        {"big: libdeflate", big, {LibdeflateStream(big, 6)}, false},
        {"big, read in small bites", big, {LibdeflateStream(big, 6), kInflateInput, 1000}, false},
        {"big blocks: zlib after libdeflate",
         first + second,
         {SmallBlocksThenBig(first, second), kSmallBuffer},
         true},
        {"big stored blocks: zlib from the start",
         big,
         {ZlibStream(big, 0, Z_DEFAULT_STRATEGY, Z_NO_FLUSH), std::size_t{4} << 10},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.road);
        ASSERT_GE(c.source.bytes.size(), 1000u);
        const Outcome out = InflateFrom(c.source);
        ASSERT_EQ(out.inflated.outcome, InflateOutcome::Done);
        EXPECT_TRUE(out.bytes == c.input) << out.bytes.size() << " bytes, not " << c.input.size();
        EXPECT_EQ(out.inflated.size, c.input.size());
        EXPECT_EQ(out.inflated.crc, Crc(c.input));
        EXPECT_EQ(out.inflated.join, ScannedJoin(c.source.bytes));
        ASSERT_TRUE(out.walked);
        EXPECT_EQ(*out.walked, out.inflated.join);
        EXPECT_EQ(out.rewinds, c.fallsBack ? 1 : 0);
    }
    // The fallback that follows bytes already handed on: they are not handed on again.
    const Outcome out = InflateFrom(cases[3].source);
    EXPECT_GT(out.handedAtRewind, 0u);
}

TEST(Inflate, WhatIsNotWholeIsNeverDone) {
    const std::string big = Text(std::size_t{2} << 20, 5);
    const Bytes sound = LibdeflateStream(big, 6);
    const Bytes mixed = SmallBlocksThenBig(big, Text(std::size_t{1} << 20, 6));
    Bytes cutShort(sound.begin(), sound.begin() + static_cast<std::ptrdiff_t>(sound.size() / 2));
    Bytes smallCut = LibdeflateStream(Text(20000, 7), 6);
    smallCut.resize(smallCut.size() - 100);
    const struct {
        const char* what;
        Source source;
        std::size_t refuseAfter;
        InflateOutcome want;
    } cases[] = {
        {"big, cut short", {cutShort}, SIZE_MAX, InflateOutcome::Damaged},
        {"small, cut short", {smallCut}, SIZE_MAX, InflateOutcome::Damaged},
        {"reads fail",
         {sound, kInflateInput, 1 << 30, true, true},
         SIZE_MAX,
         InflateOutcome::Refused},
        {"the sink refuses", {sound}, 100000, InflateOutcome::Refused},
        {"the sink refuses on zlib's road",
         {mixed, kSmallBuffer},
         big.size() + 1000,
         InflateOutcome::Refused},
        {"no second reading",
         {mixed, kSmallBuffer, 1 << 30, false},
         SIZE_MAX,
         InflateOutcome::Refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(InflateFrom(c.source, c.refuseAfter).inflated.outcome, c.want);
    }
}

}  // namespace
}  // namespace velmora
