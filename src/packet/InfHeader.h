// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The 1230-byte header at the start of a packet's .inf file.

#include <string>

#include "packet/RecordImage.h"

namespace velmora {

// Lays named accessors over one fixed block of bytes, so that reading or changing a header field
// means decoding or encoding the bytes at its offset. The accessors share the single image held by
// the base class and keep no state of their own, so setters may be called in any order. Repeated
// fields are reached by index, with the entry's width as the stride. The constants below tie the
// table of offsets to the total size, and the assertions in the class stop the build when the two
// disagree.
inline constexpr std::size_t kInfHeaderSize = 1230;
inline constexpr std::size_t kReaderFileCount = 5;
inline constexpr std::size_t kReaderFileWidth = 13;
inline constexpr std::size_t kKeywordCount = 10;
inline constexpr std::size_t kKeywordWidth = 21;
inline constexpr std::size_t kMacroCount = 3;
inline constexpr std::size_t kMacroWidth = 80;
// Fills the image up to its end: 1002 + 228 = 1230.
inline constexpr std::size_t kReservedTailSize = 228;

// The standard sizes a packet declares for its own records.
inline constexpr int kStandardHeaderLength = 1230;
// These are the values a declared length is compared with when a packet is checked; a declared 0
// is accepted there as well.
inline constexpr int kStandardAreaRecordLength = 80;
inline constexpr int kStandardMixRecordLength = 14;
inline constexpr int kStandardFtiRecordLength = 186;

class InfHeader : public RecordImage<kInfHeaderSize> {
public:
    // A text field's width is the distance to the next offset, and the accessors repeat it as a
    // literal: loginName runs from 76 for 43 bytes to 119, systemName from 235 for 65 bytes to
    // 300. Moving an offset means changing the matching literal in both getter and setter.
    struct Offset {
        static constexpr std::size_t packetVersion = 0;
        static constexpr std::size_t readerFiles = 1;
        static constexpr std::size_t readerNumber = 66;
        static constexpr std::size_t compressionType = 75;
        static constexpr std::size_t loginName = 76;
        static constexpr std::size_t aliasName = 119;
        static constexpr std::size_t packetPassword = 162;
        static constexpr std::size_t packetPasswordType = 183;
        static constexpr std::size_t hostZone = 184;
        static constexpr std::size_t hostNet = 186;
        static constexpr std::size_t hostNode = 188;
        static constexpr std::size_t hostPoint = 190;
        static constexpr std::size_t sysopName = 192;
        static constexpr std::size_t controlFlags = 233;
        static constexpr std::size_t systemName = 235;
        static constexpr std::size_t maxFileRequests = 300;
        static constexpr std::size_t qwkIndicator = 301;
        static constexpr std::size_t obsoleteField = 303;
        static constexpr std::size_t userFlags = 307;
        static constexpr std::size_t keywords = 309;
        static constexpr std::size_t filters = 519;
        static constexpr std::size_t macros = 729;
        static constexpr std::size_t netmailFlags = 969;
        static constexpr std::size_t credits = 971;
        static constexpr std::size_t debits = 973;
        static constexpr std::size_t canForward = 975;
        static constexpr std::size_t headerLength = 976;
        static constexpr std::size_t areaRecordLength = 978;
        static constexpr std::size_t mixRecordLength = 980;
        static constexpr std::size_t ftiRecordLength = 982;
        static constexpr std::size_t usesUploadFile = 984;
        static constexpr std::size_t fromToLength = 985;
        static constexpr std::size_t subjectLength = 986;
        static constexpr std::size_t hostPacketId = 987;
        static constexpr std::size_t reserved1 = 996;
        static constexpr std::size_t reserved2 = 997;
        static constexpr std::size_t reserved3 = 1000;
        static constexpr std::size_t reservedTail = 1002;
    };
    // Five names of 13 bytes after the version byte: 1 + 5 * 13 = 66.
    static_assert(Offset::readerFiles + kReaderFileCount * kReaderFileWidth == Offset::readerNumber);
    // The three tables lie back to back: 309 + 210 = 519, 519 + 210 = 729, and 729 + 240 = 969. A
    // changed count or width breaks the build here instead of shifting the fields behind it.
    static_assert(Offset::keywords + kKeywordCount * kKeywordWidth == Offset::filters);
    static_assert(Offset::filters + kKeywordCount * kKeywordWidth == Offset::macros);
    static_assert(Offset::macros + kMacroCount * kMacroWidth == Offset::netmailFlags);
    static_assert(Offset::reservedTail + kReservedTailSize == kInfHeaderSize);

    int packetVersion() const { return bytes_[Offset::packetVersion]; }
    // One byte holds the version, so the cast keeps the low eight bits of v.
    void setPacketVersion(int v) { bytes_[Offset::packetVersion] = static_cast<std::uint8_t>(v); }

    // The 13 raw bytes of reader file entry i (0..4).
    std::string_view readerFileEntry(std::size_t i) const {
        // Entry 4 starts at 1 + 4 * 13 = 53 and ends just before 66. The index must stay below
        // kReaderFileCount, since 5 would already address readerNumber.
        return raw(Offset::readerFiles + i * kReaderFileWidth, kReaderFileWidth);
    }
    void setReaderFile(std::size_t i, std::string_view name) {
        setText(Offset::readerFiles + i * kReaderFileWidth, kReaderFileWidth, name);
    }

    std::string loginName() const { return text(Offset::loginName, 43); }
    void setLoginName(std::string_view v) { setText(Offset::loginName, 43, v); }
    std::string aliasName() const { return text(Offset::aliasName, 43); }
    std::string sysopName() const { return text(Offset::sysopName, 41); }
    void setSysopName(std::string_view v) { setText(Offset::sysopName, 41, v); }
    std::string systemName() const { return text(Offset::systemName, 65); }
    void setSystemName(std::string_view v) { setText(Offset::systemName, 65, v); }

    int hostZone() const { return word(Offset::hostZone); }
    int hostNet() const { return word(Offset::hostNet); }
    int hostNode() const { return word(Offset::hostNode); }
    int hostPoint() const { return word(Offset::hostPoint); }
    // Writes the four parts of the address together, so a caller cannot leave a new zone beside an
    // old net or node.
    void setHostAddress(int zone, int net, int node, int point) {
        setWord(Offset::hostZone, zone);
        setWord(Offset::hostNet, net);
        setWord(Offset::hostNode, node);
        setWord(Offset::hostPoint, point);
    }

    std::string keyword(std::size_t i) const {
        // Keyword 9, the last, starts at 309 + 9 * 21 = 498 and ends where the filters begin, so i
        // must be below kKeywordCount.
        return text(Offset::keywords + i * kKeywordWidth, kKeywordWidth);
    }
    void setKeyword(std::size_t i, std::string_view v) {
        setText(Offset::keywords + i * kKeywordWidth, kKeywordWidth, v);
    }
    std::string filter(std::size_t i) const {
        // Filters share the count and width of the keywords; only the base offset differs. Filter
        // 9 starts at 519 + 189 = 708.
        return text(Offset::filters + i * kKeywordWidth, kKeywordWidth);
    }
    void setFilter(std::size_t i, std::string_view v) {
        setText(Offset::filters + i * kKeywordWidth, kKeywordWidth, v);
    }

    // The four lengths are what the packet says of itself. They are returned as stored, without
    // being compared with the standard sizes.
    int headerLength() const { return word(Offset::headerLength); }
    int areaRecordLength() const { return word(Offset::areaRecordLength); }
    int mixRecordLength() const { return word(Offset::mixRecordLength); }
    int ftiRecordLength() const { return word(Offset::ftiRecordLength); }
    // The arguments follow the order of the fields in the header: header, area, mix, fti. All four
    // are plain ints, so a swapped pair would still compile.
    void setDeclaredLengths(int header, int area, int mix, int fti) {
        setWord(Offset::headerLength, header);
        setWord(Offset::areaRecordLength, area);
        setWord(Offset::mixRecordLength, mix);
        setWord(Offset::ftiRecordLength, fti);
    }
};
// An array of bytes carries no padding, so the image matches the header on disk byte for byte.
static_assert(sizeof(std::array<std::uint8_t, kInfHeaderSize>) == 1230);

}  // namespace velmora
