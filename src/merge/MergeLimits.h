// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether the merge of two packets can be written at all: the packet's counts are 2-byte words
// and its offsets 4-byte signed longs.

#include <cstdint>
#include <filesystem>
#include <string>

namespace velmora {

inline constexpr std::int64_t kMaxWordValue = 65535;
inline constexpr std::int64_t kMaxLongValue = 2147483647;

enum class MergeFit { Fits, TooLarge, ReadFailed };

struct MergeFitResult {
    MergeFit fit = MergeFit::Fits;
    std::string detail;  // what does not fit, in English
};

// Refuses a merge whose merged area would hold more than 65535 messages or personal messages,
// whose .fti would outgrow a long offset, or whose .dat would be longer than 2,147,483,647 bytes.
// The areas are matched as the merge will match them: by the area-ordered merge when both .mix
// lists are in area order, else by identity. Also refuses lists out of area order (the two .inf
// lists, when given, and the two .mix lists) that are too long to merge that way.
MergeFitResult CheckMergeFits(const std::filesystem::path& sourceMix,
                              const std::filesystem::path& destinationMix,
                              std::uint64_t sourceDatLength, std::uint64_t destinationDatLength,
                              const std::filesystem::path& sourceInf = {},
                              const std::filesystem::path& destinationInf = {});

}  // namespace velmora
