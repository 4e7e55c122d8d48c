// The deflate block walker on arbitrary bytes, against zlib's inflate (through DeflateScanner):
// both find the stream complete or neither does, and when it is, they agree on where its final
// block starts, where it ends and how long it inflates to. The walker is given a buffer of
// exactly the input's size, so any read past the end shows.

#include <cstdint>
#include <memory>
#include <vector>

#include "Expect.h"
#include "staging/DeflateBlockWalker.h"
#include "staging/DeflateScanner.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    const std::vector<std::uint8_t> bytes(data, data + size);
    auto walker = std::make_unique<DeflateBlockWalker>();
    const bool walked = walker->walk(bytes.data(), bytes.size());
    auto scanner = std::make_unique<DeflateScanner>(false);
    scanner->feed(data, size);
    const bool scanned = scanner->finished() && !scanner->damaged();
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
