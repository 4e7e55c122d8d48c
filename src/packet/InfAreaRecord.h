// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One 80-byte area record of a packet's .inf file.

#include "packet/RecordImage.h"

namespace velmora {

// Maps the fields of an area entry onto a fixed byte image: getters decode from the image and
// setters encode into it at the positions in Offset, so no field has storage of its own.
inline constexpr std::size_t kInfAreaRecordSize = 80;
inline constexpr std::size_t kAreaNumberWidth = 6;

class InfAreaRecord : public RecordImage<kInfAreaRecordSize> {
public:
    struct Offset {
        static constexpr std::size_t areaNumber = 0;
        static constexpr std::size_t echoTag = 6;
        // The 21 bytes of echoTag end at 6 + 21 = 27, and the 50 bytes of title at 27 + 50 = 77.
        static constexpr std::size_t title = 27;
        static constexpr std::size_t areaFlags = 77;
        static constexpr std::size_t networkType = 79;
    };
    static_assert(Offset::networkType + 1 == kInfAreaRecordSize);

    // Hands out the six bytes undecoded, so padding takes part when two area numbers are compared.
    std::string_view areaNumber() const { return raw(Offset::areaNumber, kAreaNumberWidth); }
    void setAreaNumber(std::string_view v) { setText(Offset::areaNumber, kAreaNumberWidth, v); }
    std::string echoTag() const { return text(Offset::echoTag, 21); }
    void setEchoTag(std::string_view v) { setText(Offset::echoTag, 21, v); }
    std::string title() const { return text(Offset::title, 50); }
    void setTitle(std::string_view v) { setText(Offset::title, 50, v); }
    int areaFlags() const { return word(Offset::areaFlags); }
    void setAreaFlags(int v) { setWord(Offset::areaFlags, v); }
    int networkType() const { return bytes_[Offset::networkType]; }
    // The cast keeps the low eight bits: 256 is stored as 0.
    void setNetworkType(int v) { bytes_[Offset::networkType] = static_cast<std::uint8_t>(v); }
};

}  // namespace velmora
