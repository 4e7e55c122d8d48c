// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two bytes an offline reader keeps for one message, in .fti order: its status flags and
// the marks the user set.

#include "packet/RecordImage.h"

namespace velmora {

inline constexpr std::size_t kXtiRecordSize = 2;

class XtiRecord : public RecordImage<kXtiRecordSize> {
public:
    struct Offset {
        static constexpr std::size_t flags = 0;
        static constexpr std::size_t marks = 1;
    };
    static_assert(Offset::marks + 1 == kXtiRecordSize);

    // flags: what happened to the message.
    static constexpr std::uint8_t kRead = 0x01;
    static constexpr std::uint8_t kReplied = 0x02;
    static constexpr std::uint8_t kPersonal = 0x04;
    static constexpr std::uint8_t kTagged = 0x08;
    static constexpr std::uint8_t kSaved = 0x10;
    static constexpr std::uint8_t kPrinted = 0x20;
    // marks: what the user asked the reader to do with it.
    static constexpr std::uint8_t kMarkedSave = 0x01;
    static constexpr std::uint8_t kMarkedReply = 0x02;
    static constexpr std::uint8_t kMarkedPrint = 0x04;
    static constexpr std::uint8_t kMarkedDelete = 0x08;

    std::uint8_t flags() const { return bytes_[Offset::flags]; }
    std::uint8_t marks() const { return bytes_[Offset::marks]; }
};

}  // namespace velmora
