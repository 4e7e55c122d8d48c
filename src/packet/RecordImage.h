// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A packet record held as its exact byte image, with typed access to fields by offset.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "packet/Codecs.h"

namespace velmora {

template <std::size_t Size>
class RecordImage {
public:
    static constexpr std::size_t kSize = Size;

    std::array<std::uint8_t, Size>& bytes() { return bytes_; }
    const std::array<std::uint8_t, Size>& bytes() const { return bytes_; }

    friend bool operator==(const RecordImage&, const RecordImage&) = default;

protected:
    std::int32_t word(std::size_t offset) const {
        return DecodeWord(std::span(bytes_).subspan(offset, 2));
    }
    void setWord(std::size_t offset, std::int32_t value) {
        const auto b = EncodeWord(value);
        std::copy(b.begin(), b.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
    }
    std::int32_t longValue(std::size_t offset) const {
        return DecodeLong(std::span(bytes_).subspan(offset, 4));
    }
    void setLong(std::size_t offset, std::int32_t value) {
        const auto b = EncodeLong(value);
        std::copy(b.begin(), b.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
    }
    // The raw bytes of a fixed-width text field, zero bytes and all.
    std::string_view raw(std::size_t offset, std::size_t width) const {
        return {reinterpret_cast<const char*>(bytes_.data()) + offset, width};
    }
    // A text field up to its first zero byte.
    std::string text(std::size_t offset, std::size_t width) const {
        const auto r = raw(offset, width);
        return std::string(r.substr(0, r.find('\0')));
    }
    // Stores a text zero-padded to the field's width (cut when longer).
    void setText(std::size_t offset, std::size_t width, std::string_view value) {
        auto first = bytes_.begin() + static_cast<std::ptrdiff_t>(offset);
        std::fill(first, first + static_cast<std::ptrdiff_t>(width), std::uint8_t{0});
        const auto n = std::min(width, value.size());
        std::copy_n(reinterpret_cast<const std::uint8_t*>(value.data()), n, first);
    }

    std::array<std::uint8_t, Size> bytes_{};
};

}  // namespace velmora
