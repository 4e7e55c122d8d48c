// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One 14-byte record of a packet's .mix file: one group of messages of one area.

#include "packet/InfAreaRecord.h"
#include "packet/RecordImage.h"

namespace velmora {

// Gives access to a message group as a view over its fixed byte image, with each getter and setter
// working on the bytes at its offset. The area number has the same width as in the .inf's area
// record, so the two can be compared directly.
inline constexpr std::size_t kMixRecordSize = 14;

class MixRecord : public RecordImage<kMixRecordSize> {
public:
    struct Offset {
        static constexpr std::size_t areaNumber = 0;
        // Six bytes of area number, two counts of two bytes and a four-byte offset: 6 + 2 + 2 + 4
        // = 14.
        static constexpr std::size_t totalMessages = 6;
        static constexpr std::size_t personalMessages = 8;
        static constexpr std::size_t ftiOffset = 10;
    };
    static_assert(Offset::ftiOffset + 4 == kMixRecordSize);

    std::string_view areaNumber() const { return raw(Offset::areaNumber, kAreaNumberWidth); }
    void setAreaNumber(std::string_view v) { setText(Offset::areaNumber, kAreaNumberWidth, v); }
    int totalMessages() const { return word(Offset::totalMessages); }
    void setTotalMessages(int v) { setWord(Offset::totalMessages, v); }
    int personalMessages() const { return word(Offset::personalMessages); }
    void setPersonalMessages(int v) { setWord(Offset::personalMessages, v); }
    // Signed 32 bits, unlike the two-byte counts before it.
    std::int32_t ftiOffset() const { return longValue(Offset::ftiOffset); }
    void setFtiOffset(std::int32_t v) { setLong(Offset::ftiOffset, v); }
};

}  // namespace velmora
