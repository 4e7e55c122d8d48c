// SPDX-License-Identifier: GPL-3.0-or-later
#include "deflate/Inflate.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "deflate/Crc32.h"
#include "deflate/DeflateScanner.h"

namespace velmora {
namespace {

// Compressed bytes zlib is fed at a time.
constexpr std::size_t kScanChunk = 64 * 1024;

Inflated Failed(InflateOutcome outcome) {
    Inflated failed;
    failed.outcome = outcome;
    return failed;
}

// What the sink has already received. Left at zero, as for a stream that goes straight to zlib, it
// makes nothing be skipped.
struct Handed {
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
};

// libdeflate's try: the outcome, or nothing when the stream is beyond what it takes (handed
// then says what reached the sink).
std::optional<Inflated> InflateInBlocks(const InflateStream& stream, const InflateSink& sink,
                                        Handed& handed) {
    std::uint64_t left = stream.compressed;
    // Requests are capped by what is left of the declared length, so bytes that follow the stream
    // in its source are never asked for.
    const BlockInflater::Read read = [&](std::uint8_t* buffer, std::size_t size) -> std::int64_t {
        if (left == 0) return 0;
        const std::int64_t got = stream.read(buffer, std::min<std::uint64_t>(left, size));
        if (got < 0) return -1;
        left -= static_cast<std::uint64_t>(got);
        return got;
    };
    auto inflater = std::make_unique<BlockInflater>(stream.blockInput);
    if (stream.walked) {
        inflater->setWalked([&] { stream.walked(JoinPoint::Of(*inflater, stream.compressed)); });
    }
    switch (inflater->run(read, sink, stream.compressed >= kWalkAheadFrom)) {
        case BlockInflater::Outcome::Done:
            return Inflated{InflateOutcome::Done, inflater->inflatedSize(), inflater->crc(),
                            JoinPoint::Of(*inflater, stream.compressed)};
        case BlockInflater::Outcome::Damaged:
            return Failed(InflateOutcome::Damaged);
        case BlockInflater::Outcome::Refused:
            return Failed(InflateOutcome::Refused);
        case BlockInflater::Outcome::Unusual:
            break;
    }
    // Only Unusual gets here. The size and CRC-32 of what reached the sink let InflateWithZlib
    // recognise those bytes when it produces them again.
    handed = {inflater->inflatedSize(), inflater->crc()};
    return std::nullopt;
}

// zlib's, from the stream's start; the first handed bytes it inflates are only compared.
Inflated InflateWithZlib(const InflateStream& stream, const InflateSink& sink,
                         const Handed& handed) {
    // The default argument keeps the checksum on, which the result's crc relies on.
    auto scan = std::make_unique<DeflateScanner>();
    Handed again;
    bool refused = false;
    // With 100 bytes handed on and zlib giving 64 and then 64, the first call swallows all 64; the
    // second skips 36, compares the CRC and passes the last 28 to the sink.
    const DeflateScanner::Sink skipping = [&](const std::uint8_t* bytes, std::size_t size) {
        if (again.size < handed.size) {
            const auto skip =
                static_cast<std::size_t>(std::min<std::uint64_t>(handed.size - again.size, size));
            again.crc = Crc32(again.crc, bytes, skip);
            again.size += skip;
            // Checked before any new byte goes out, so the sink never gets a continuation of
            // different data. refused is still false here, which makes the failure count as
            // Damaged.
            if (again.size == handed.size && again.crc != handed.crc) return false;
            bytes += skip;
            size -= skip;
            if (size == 0) return true;
        }
        refused = !sink(bytes, size);
        return !refused;
    };
    std::vector<std::uint8_t> chunk(kScanChunk);
    std::uint64_t left = stream.compressed;
    while (left > 0 && !scan->finished()) {
        const std::int64_t got =
            stream.read(chunk.data(), std::min<std::uint64_t>(left, chunk.size()));
        if (got < 0) return Failed(InflateOutcome::Refused);
        if (got == 0) break;  // shorter than declared
        if (!scan->feed(chunk.data(), static_cast<std::size_t>(got), skipping)) {
            // feed returns false both for a bad stream and for a sink that said no; refused tells
            // the two apart.
            return Failed(refused ? InflateOutcome::Refused : InflateOutcome::Damaged);
        }
        left -= static_cast<std::uint64_t>(got);
    }
    // A stream that ends before giving back all the handed bytes never reached the CRC comparison,
    // so it cannot pass as Done even if zlib finished it.
    if (!scan->finished() || again.size < handed.size) return Failed(InflateOutcome::Damaged);
    Inflated done{InflateOutcome::Done, scan->inflatedSize(), scan->crc(),
                  JoinPoint::Of(*scan, stream.compressed)};
    if (stream.walked) stream.walked(done.join);
    return done;
}

}  // namespace

Inflated Inflate(const InflateStream& stream, const InflateSink& sink) {
    Handed handed;
    if (stream.compressed >= kBlockInflateFrom) {
        // Done, Damaged and Refused are final; only an empty optional leads on to zlib.
        if (auto inflated = InflateInBlocks(stream, sink, handed)) return *inflated;
        // The block inflater has consumed input, and zlib must start at the first byte. A source
        // that cannot go back counts as a failed read, hence Refused.
        if (!stream.rewind || !stream.rewind()) return Failed(InflateOutcome::Refused);
    }
    return InflateWithZlib(stream, sink, handed);
}

}  // namespace velmora
