// SPDX-License-Identifier: GPL-3.0-or-later
// The deflate block walker on arbitrary bytes, against zlib's inflate (through DeflateScanner):
// both find the stream complete or neither does, and when it is, they agree on where its final
// block starts, where it ends and how long it inflates to. The walker is given a buffer of
// exactly the input's size, so any read past the end shows. The block inflater, through an
// input buffer small enough to be refilled many times, must inflate what inflate does or say
// it cannot, and never call damaged what inflate takes.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "Expect.h"
#include "deflate/BlockInflater.h"
#include "deflate/DeflateBlockWalker.h"
#include "deflate/DeflateScanner.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    const std::vector<std::uint8_t> bytes(data, data + size);
    auto walker = std::make_unique<DeflateBlockWalker>();
    const bool walked = walker->walk(bytes.data(), bytes.size());
    auto scanner = std::make_unique<DeflateScanner>(false);
    std::vector<std::uint8_t> inflated;
    scanner->feed(data, size, [&](const std::uint8_t* out, std::size_t n) {
        inflated.insert(inflated.end(), out, out + n);
        return inflated.size() <= (std::size_t{64} << 20);
    });
    const bool scanned = scanner->finished() && !scanner->damaged();

    auto inflater = std::make_unique<BlockInflater>(256);
    std::size_t at = 0;
    const BlockInflater::Read read = [&](std::uint8_t* buffer, std::size_t room) {
        const std::size_t n = std::min(room, size - at);
        if (n != 0) std::memcpy(buffer, data + at, n);
        at += n;
        return static_cast<std::int64_t>(n);
    };
    std::vector<std::uint8_t> blocks;
    const BlockInflater::Sink sink = [&](const std::uint8_t* out, std::size_t n) {
        blocks.insert(blocks.end(), out, out + n);
        return blocks.size() <= (std::size_t{64} << 20);
    };
    const BlockInflater::Outcome outcome = inflater->run(read, sink);
    if (outcome == BlockInflater::Outcome::Done) {
        VELMORA_EXPECT(scanned && blocks == inflated, "the block inflater gives other bytes");
        VELMORA_EXPECT(inflater->finalHeaderByte() == scanner->finalHeaderByte() &&
                           inflater->finalHeaderBit() == scanner->finalHeaderBit() &&
                           inflater->endByte() == scanner->endByte() &&
                           inflater->unusedBits() == scanner->unusedBits(),
                       "the block inflater places the joint elsewhere");
    }
    if (outcome == BlockInflater::Outcome::Damaged) {
        VELMORA_EXPECT(!scanned, "the block inflater calls damaged what inflate takes");
    }
    VELMORA_EXPECT(walked == scanned, "the walker and inflate differ on whether it is complete");
    if (!walked) return 0;
    VELMORA_EXPECT(walker->finalHeaderByte() == scanner->finalHeaderByte() &&
                       walker->finalHeaderBit() == scanner->finalHeaderBit(),
                   "the final block's header is placed elsewhere");
    VELMORA_EXPECT(
        walker->endByte() == scanner->endByte() && walker->unusedBits() == scanner->unusedBits(),
        "the stream's end is placed elsewhere");
    VELMORA_EXPECT(walker->inflatedSize() == scanner->inflatedSize(), "the inflated size differs");
    return 0;
}
