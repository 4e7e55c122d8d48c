// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Deflate streams for the tests: texts and noise to deflate, every deflater's way of doing it,
// and zlib's inflate as the judge of what a stream holds.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmora::deflate_streams {

using Bytes = std::vector<std::uint8_t>;

Bytes ToBytes(const std::string& text);
// English-like words, the same for the same seed.
std::string Text(std::size_t size, unsigned seed);
std::string Noise(std::size_t size, unsigned seed);

// What zlib inflates the raw stream to; nothing when it is not a whole, sound stream.
std::optional<std::string> Inflated(const Bytes& stream);

Bytes LibdeflateStream(const std::string& input, int level);
// flush: given at a third and at two thirds of the input (Z_NO_FLUSH for none).
Bytes ZlibStream(const std::string& input, int level, int strategy, int flush);

struct Encoder {
    std::string name;
    std::function<Bytes(const std::string&)> deflate;
};
// libdeflate at every level, zlib at several levels and with each strategy and flush.
std::vector<Encoder> Encoders();

}  // namespace velmora::deflate_streams
