// SPDX-License-Identifier: GPL-3.0-or-later
#include "deflate/PieceDeflate.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "deflate/DeflateBlockWalker.h"
#include "deflate/DeflateJoint.h"

namespace velmora {
namespace {

struct CompressorDeleter {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

}  // namespace

std::vector<std::uint8_t> DeflateLikeZip(const std::vector<std::uint8_t>& input, bool joinable) {
    std::vector<std::uint8_t> out;
    z_stream zs{};
    constexpr int kRawWindowBits = -15;  // no zlib header: a ZIP member's stream is bare
    constexpr int kMemLevel = 8;         // zip's, as zlib's default
    if (deflateInit2(&zs, kSmallFileDeflateLevel, Z_DEFLATED, kRawWindowBits, kMemLevel,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
        return out;
    }
    // The bound, and room for the sync flush's empty stored block.
    out.resize(deflateBound(&zs, static_cast<uLong>(input.size())) + 16);
    zs.next_in = const_cast<Bytef*>(input.data());
    zs.avail_in = static_cast<uInt>(input.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    const int flushed = deflate(&zs, joinable ? Z_SYNC_FLUSH : Z_FINISH);
    const bool whole = joinable ? flushed == Z_OK && zs.avail_in == 0 : flushed == Z_STREAM_END;
    out.resize(whole ? zs.total_out : 0);
    deflateEnd(&zs);
    if (!joinable && out.size() >= input.size()) out.clear();
    return out;
}

// Deflates one piece and makes it a stream another can follow.
Piece DeflatePiece(std::vector<std::uint8_t> input) {
    Piece piece;
    piece.size = input.size();
    // One per thread, kept for the next piece.
    thread_local std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor;
    if (!compressor) compressor.reset(libdeflate_alloc_compressor(kFastDeflateLevel));
    if (!compressor) return piece;
    const std::size_t bound = libdeflate_deflate_compress_bound(compressor.get(), input.size());
    piece.bytes.resize(bound);
    const std::size_t size = libdeflate_deflate_compress(compressor.get(), input.data(),
                                                         input.size(), piece.bytes.data(), bound);
    if (size == 0) return piece;
    piece.bytes.resize(size);
    // Following the stream finds its final block and checks its length against the input's.
    thread_local auto walker = std::make_unique<DeflateBlockWalker>();
    if (!walker->walk(piece.bytes.data(), piece.bytes.size()) ||
        walker->inflatedSize() != input.size()) {
        return piece;
    }
    const DeflateJoint joint = DeflateJoint::FromPoint(JoinPoint::Of(*walker, piece.bytes.size()));
    joint.patch(0, piece.bytes.data(), piece.bytes.size());
    piece.bytes.resize(joint.keep);
    piece.bytes.insert(piece.bytes.end(), joint.tail.begin(), joint.tail.end());
    piece.crc = libdeflate_crc32(0, input.data(), input.size());
    piece.good = true;
    return piece;
}

}  // namespace velmora
