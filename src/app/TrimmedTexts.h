// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A source's texts as a merge appends them, without those left out as already in the
// destination, deflated once into an archive of their own beside the work areas: the pack then
// joins that stream behind the destination's, as it joins a source's own member, instead of
// deflating all the merged texts afresh (a big destination's most of all).

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "zip/MemberManifest.h"
#include "base/TransferBuffer.h"
#include "merge/SourceOverlap.h"

namespace velmora {

class TrimmedTexts {
public:
    // folder: a scratch folder of its own, made when needed and removed with the object.
    explicit TrimmedTexts(std::filesystem::path folder) : folder_(std::move(folder)) {}
    ~TrimmedTexts();
    TrimmedTexts(const TrimmedTexts&) = delete;
    TrimmedTexts& operator=(const TrimmedTexts&) = delete;

    // The source's .dat without the overlap's cuts, written under name and packed; what it now
    // stands for, or nothing when it could not be made (which only costs the pack its speed).
    std::optional<FileOrigin> pack(const std::filesystem::path& sourceDat, const std::string& name,
                                   const SourceOverlap& overlap, TransferBuffer& buffer,
                                   const std::function<void()>& stillWorking);

private:
    std::filesystem::path folder_;
    int packed_ = 0;
};

}  // namespace velmora
