// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One packet the message filter writes: the .mix, .fti, .dat and .xti of the messages sent to
// it, texts back to back from offset 0. The filter writes the kept mail into one and, when
// asked, the dropped mail into another.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "base/InputFile.h"
#include "base/OutputFile.h"
#include "base/Status.h"
#include "base/TextSource.h"
#include "base/TransferBuffer.h"
#include "packet/FtiRecord.h"
#include "packet/MixRecord.h"
#include "packet/XtiRecord.h"

namespace velmora {

class FilterOutput {
public:
    enum Member : std::size_t { kMix, kFti, kDat, kXti, kMemberCount };
    using Names = std::array<std::string, kMemberCount>;

    // Creates the four files in folder under names, replacing files of the same name in any
    // case.
    Status open(const std::filesystem::path& folder, const Names& names);

    // Writes the message's record, its text at textOffset of this output's texts, and its
    // marks into the current area. The texts are written apart, by addTexts.
    Status add(const FtiRecord& message, std::uint32_t textOffset, const XtiRecord& marks,
               bool personal);
    // Appends the length bytes at offset of texts to this output's texts.
    Status addTexts(TextSource& texts, std::uint64_t offset, std::uint64_t length,
                    TransferBuffer& buffer);
    // Ends the current area: its .mix record is group with this output's count and offset.
    // personalMessages becomes the personal mail this output received in it. An area that
    // received nothing is left out unless keepEmpty.
    Status endArea(MixRecord group, bool keepEmpty, int personalMessages);

    Status close();

    // Every byte of the texts written is also handed to tee, in order.
    void teeTexts(std::function<void(const std::uint8_t*, std::size_t)> tee) {
        files_[kDat].setTee(std::move(tee));
    }

    std::int64_t messages() const { return messages_; }
    std::int64_t areaMessages() const { return areaMessages_; }
    std::int64_t areaPersonal() const { return areaPersonal_; }
    // The area numbers (as stored) of the .mix records written.
    const std::set<std::string>& areasWritten() const { return areasWritten_; }

private:
    Status writeFailed(std::size_t member) const;

    std::filesystem::path folder_;
    Names names_;
    std::array<OutputFile, kMemberCount> files_;
    std::int64_t areaStart_ = 0;     // where the current area's records begin in the .fti
    std::int64_t areaMessages_ = 0;  // messages of the current area
    std::int64_t areaPersonal_ = 0;  // personal ones among them
    std::uint64_t datSize_ = 0;      // texts written
    std::int64_t messages_ = 0;
    std::set<std::string> areasWritten_;
};

// Writes folder/infName: the header of sourceInf and, in its order, those of its areas whose
// numbers are in areas. A packet of the dropped mail needs the areas that received messages
// only.
Status WriteAreaSubset(const std::filesystem::path& sourceInf, const std::filesystem::path& target,
                       const std::set<std::string>& areas);

}  // namespace velmora
