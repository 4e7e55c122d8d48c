// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a fuzz input carries several files: the bytes are cut at every separator. The piece
// before the first separator holds the target's options; the pieces after it are files, in an
// order each target fixes. A piece that is not there is a file that is not there; an empty
// piece is an empty file. The separator is short and unlikely in packet bytes, and it is in
// the dictionary so that the fuzzer can add and remove files.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::fuzz {

inline constexpr std::string_view kSeparator = "@VLM@";

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size);

    // Byte i of the options piece; 0 past its end.
    std::uint8_t option(std::size_t i) const;
    // File i (0 is the first piece after the options); nullopt when the input has fewer.
    std::optional<std::string_view> file(std::size_t i) const;
    std::size_t fileCount() const { return pieces_.empty() ? 0 : pieces_.size() - 1; }

    // The inverse, for the seed generator: options and files joined by separators.
    static std::string Join(std::string_view options,
                            const std::vector<std::optional<std::string>>& files);

private:
    std::vector<std::string_view> pieces_;
};

}  // namespace velmora::fuzz
