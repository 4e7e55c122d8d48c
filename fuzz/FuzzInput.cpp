// SPDX-License-Identifier: GPL-3.0-or-later
#include "FuzzInput.h"

namespace velmora::fuzz {

// The pieces are views into data, so those bytes must outlive this object. Even an empty input
// gives one piece, which is what lets option() call front(). The bytes x@VLM@@VLM@y give x, an
// empty file and y.
FuzzInput::FuzzInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    for (;;) {
        const auto at = all.find(kSeparator, start);
        if (at == std::string_view::npos) {
            pieces_.push_back(all.substr(start));
            return;
        }
        pieces_.push_back(all.substr(start, at - start));
        start = at + kSeparator.size();
    }
}

std::uint8_t FuzzInput::option(std::size_t i) const {
    const auto options = pieces_.front();
    return i < options.size() ? static_cast<std::uint8_t>(options[i]) : 0;
}

std::optional<std::string_view> FuzzInput::file(std::size_t i) const {
    if (i + 1 >= pieces_.size()) return std::nullopt;
    return pieces_[i + 1];
}

std::string FuzzInput::Join(std::string_view options,
                            const std::vector<std::optional<std::string>>& files) {
    // A file that is not there can only be left off the end.
    std::size_t count = files.size();
    while (count > 0 && !files[count - 1]) --count;
    std::string joined(options);
    for (std::size_t i = 0; i < count; ++i) {
        joined += kSeparator;
        // A missing file ahead of a present one still gets its separator, so it reads back as an
        // empty file, not as a missing one.
        if (files[i]) joined += *files[i];
    }
    return joined;
}

}  // namespace velmora::fuzz
