// SPDX-License-Identifier: GPL-3.0-or-later
// Deflate streams for the tests: texts and noise to deflate, every deflater's way of doing it,
// and zlib's inflate as the judge of what a stream holds.

#include "support/DeflateStreams.h"

#include <libdeflate.h>
#include <zlib.h>

#include <random>

namespace velmora::deflate_streams {

// Makes inputs and compresses them to raw deflate, without header or checksum, so that Inflated
// reads libdeflate's and zlib's streams the same way. Encoders wraps both compressors as named
// functions of one shape, for a test to loop over. A compressor that fails returns empty Bytes,
// which no valid stream can be, since even empty input deflates to at least one block.
Bytes ToBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

std::string Text(std::size_t size, unsigned seed) {
    static const char* words[] = {"the ",   "offline ", "mail ",  "packet ", "reader ", "of ",
                                  "echo ",  "area ",    "reply ", "quote ",  ".\r\n",   "JD> ",
                                  "board ", "sysop ",   "and ",   "to ",     "a ",      "in "};
    std::mt19937 random(seed);
    std::string text;
    while (text.size() < size) {
        // Uneven use of words, as in a language: short codes and long ones.
        const unsigned pick = random() % 1000;
        // Squaring skews the pick to the front of the list and keeps the index within 0 to 17: 500
        // gives 250 and then word 4, 999 gives 998 and word 17. Picks up to 236 all give word 0,
        // while word 17 needs 973 or more. The 18 must follow the length of the list.
        text += words[(pick * pick / 1000) * 18 / 1000];
    }
    // The last word may overshoot, so it is cut to give exactly size bytes.
    text.resize(size);
    return text;
}

std::string Noise(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (auto& b : bytes) b = static_cast<char>(random());
    return bytes;
}

std::optional<std::string> Inflated(const Bytes& stream) {
    z_stream z{};
    // Negative window bits mean raw deflate, the form both compressors here write.
    if (inflateInit2(&z, -15) != Z_OK) return std::nullopt;
    std::string out;
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    int result = Z_OK;
    while (result == Z_OK) {
        char chunk[16384];
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        result = inflate(&z, Z_NO_FLUSH);
        // The chunk is reused each round, so the space inflate left free tells how much to keep. A
        // stream cut short ends the loop without Z_STREAM_END and so yields nothing, not the part
        // already in out.
        out.append(chunk, sizeof chunk - z.avail_out);
        if (result == Z_BUF_ERROR && z.avail_in == 0) break;
    }
    inflateEnd(&z);
    if (result != Z_STREAM_END) return std::nullopt;
    return out;
}

Bytes LibdeflateStream(const std::string& input, int level) {
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
    if (compressor == nullptr) return {};
    Bytes out(libdeflate_deflate_compress_bound(compressor, input.size()));
    // The bound makes room for the worst case, as the compressor gives 0 when its output does not
    // fit; the buffer is then cut to the written length.
    out.resize(libdeflate_deflate_compress(compressor, input.data(), input.size(), out.data(),
                                           out.size()));
    libdeflate_free_compressor(compressor);
    return out;
}

// flush: given at a third and at two thirds of the input (Z_NO_FLUSH for none).
Bytes ZlibStream(const std::string& input, int level, int strategy, int flush) {
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy) != Z_OK) return {};
    // deflateBound reckons with a single finishing call; the 64 bytes more leave room for what the
    // two flushes add.
    Bytes out(deflateBound(&z, static_cast<uLong>(input.size())) + 64);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const std::size_t cuts[] = {input.size() / 3, input.size() * 2 / 3, input.size()};
    std::size_t at = 0;
    for (const std::size_t cut : cuts) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data() + at));
        z.avail_in = static_cast<uInt>(cut - at);
        at = cut;
        // For 10 bytes the cuts 3, 6 and 10 make pieces of 3, 3 and 4, and just the last one
        // finishes. Empty input has all cuts at 0, so its first call already finishes the stream.
        const int how = at == input.size() ? Z_FINISH : flush;
        const int result = deflate(&z, how);
        // No input and nothing to flush is a "buffer error" that changes nothing.
        if (how == Z_FINISH ? result != Z_STREAM_END : result != Z_OK && result != Z_BUF_ERROR) {
            deflateEnd(&z);
            return {};
        }
    }
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::vector<Encoder> Encoders() {
    std::vector<Encoder> encoders;
    for (int level = 0; level <= 12; ++level) {
        encoders.push_back(
            {"libdeflate level " + std::to_string(level),
             [level](const std::string& in) { return LibdeflateStream(in, level); }});
    }
    const struct {
        const char* name;
        int level;
        int strategy;
        int flush;
    } zlibs[] = {
        {"zlib level 0", 0, Z_DEFAULT_STRATEGY, Z_NO_FLUSH},
        {"zlib level 1", 1, Z_DEFAULT_STRATEGY, Z_NO_FLUSH},
        {"zlib level 6", 6, Z_DEFAULT_STRATEGY, Z_NO_FLUSH},
        {"zlib level 9", 9, Z_DEFAULT_STRATEGY, Z_NO_FLUSH},
        {"zlib fixed codes", 6, Z_FIXED, Z_NO_FLUSH},
        {"zlib Huffman only", 6, Z_HUFFMAN_ONLY, Z_NO_FLUSH},
        {"zlib runs", 6, Z_RLE, Z_NO_FLUSH},
        {"zlib filtered", 6, Z_FILTERED, Z_NO_FLUSH},
        {"zlib with sync flushes", 6, Z_DEFAULT_STRATEGY, Z_SYNC_FLUSH},
        {"zlib with full flushes", 6, Z_DEFAULT_STRATEGY, Z_FULL_FLUSH},
        {"zlib stored with sync flushes", 0, Z_DEFAULT_STRATEGY, Z_SYNC_FLUSH},
        {"zlib fixed codes with sync flushes", 1, Z_FIXED, Z_SYNC_FLUSH},
    };
    for (const auto& z : zlibs) {
        // z is captured by value because the table is gone once the function returns.
        encoders.push_back({z.name, [z](const std::string& in) {
                                return ZlibStream(in, z.level, z.strategy, z.flush);
                            }});
    }
    return encoders;
}

}  // namespace velmora::deflate_streams
