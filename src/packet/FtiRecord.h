// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One 186-byte record of a packet's .fti file: the index entry of one message.

#include "packet/RecordImage.h"

namespace velmora {

// Gives named access to the fields of a fixed-size message index record. Each getter and setter
// pairs an offset with a width or number type and leaves the reading and writing of the bytes to
// the RecordImage base. Text fields come first, then two-byte words, with two four-byte longs
// among them that locate the message's text. Offsets and widths must change together, as the
// accessors repeat the widths.
inline constexpr std::size_t kFtiRecordSize = 186;
inline constexpr std::size_t kDateWidth = 20;

class FtiRecord : public RecordImage<kFtiRecordSize> {
public:
    // Each offset is the one before plus that field's width: the date at 144 takes 20 bytes, so
    // messageNumber is at 164; textOffset at 170 takes 4, so textLength is at 174.
    struct Offset {
        static constexpr std::size_t from = 0;
        static constexpr std::size_t to = 36;
        static constexpr std::size_t subject = 72;
        static constexpr std::size_t date = 144;
        static constexpr std::size_t messageNumber = 164;
        static constexpr std::size_t replyTo = 166;
        static constexpr std::size_t replyAt = 168;
        static constexpr std::size_t textOffset = 170;
        static constexpr std::size_t textLength = 174;
        static constexpr std::size_t flags = 178;
        static constexpr std::size_t originZone = 180;
        static constexpr std::size_t originNet = 182;
        static constexpr std::size_t originNode = 184;
    };
    // Ties the layout to the record size: the last word starts at 184 and ends at 186.
    static_assert(Offset::originNode + 2 == kFtiRecordSize);

    std::string from() const { return text(Offset::from, 36); }
    void setFrom(std::string_view v) { setText(Offset::from, 36, v); }
    std::string to() const { return text(Offset::to, 36); }
    void setTo(std::string_view v) { setText(Offset::to, 36, v); }
    std::string subject() const { return text(Offset::subject, 72); }
    void setSubject(std::string_view v) { setText(Offset::subject, 72, v); }
    // All 20 bytes of the date field, as stored.
    std::string_view date() const { return raw(Offset::date, kDateWidth); }
    void setDate(std::string_view v) { setText(Offset::date, kDateWidth, v); }
    int messageNumber() const { return word(Offset::messageNumber); }
    void setMessageNumber(int v) { setWord(Offset::messageNumber, v); }
    int replyTo() const { return word(Offset::replyTo); }
    void setReplyTo(int v) { setWord(Offset::replyTo, v); }
    int replyAt() const { return word(Offset::replyAt); }
    void setReplyAt(int v) { setWord(Offset::replyAt, v); }
    std::int32_t textOffset() const { return longValue(Offset::textOffset); }
    // Joining packets moves a source text behind the destination's .dat: offset 250 behind 1000
    // bytes becomes 1250.
    void setTextOffset(std::int32_t v) { setLong(Offset::textOffset, v); }
    std::int32_t textLength() const { return longValue(Offset::textLength); }
    void setTextLength(std::int32_t v) { setLong(Offset::textLength, v); }
    // True when a long field has its top bit set (and so decodes as 0).
    bool textOffsetOverflows() const { return bytes_[Offset::textOffset + 3] >= 0x80; }
    // The fourth byte is the highest of a little-endian long, and 0x80 there means at least
    // 2147483648, one more than a signed long holds. Testing the raw byte tells such a field from
    // a length that really is 0.
    bool textLengthOverflows() const { return bytes_[Offset::textLength + 3] >= 0x80; }
    int flags() const { return word(Offset::flags); }
    void setFlags(int v) { setWord(Offset::flags, v); }
    int originZone() const { return word(Offset::originZone); }
    int originNet() const { return word(Offset::originNet); }
    int originNode() const { return word(Offset::originNode); }
    void setOrigin(int zone, int net, int node) {
        setWord(Offset::originZone, zone);
        setWord(Offset::originNet, net);
        setWord(Offset::originNode, node);
    }
};

}  // namespace velmora
