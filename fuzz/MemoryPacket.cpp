// SPDX-License-Identifier: GPL-3.0-or-later
#include "MemoryPacket.h"

namespace velmora::fuzz {
namespace {

constexpr std::size_t kHeader = 1230;
constexpr std::size_t kMix = 14;
constexpr std::size_t kFti = 186;
constexpr std::size_t kTextOffsetAt = 170;
constexpr std::size_t kTextLengthAt = 174;

// Word checks no bounds, so the caller must first know the header is whole; the last word read is
// at 982.
bool DeclaredLengthsStandard(const std::string& inf) {
    const std::uint32_t standard[] = {1230, 80, 14, 186};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto declared = MemoryPacket::Word(inf, 976 + 2 * i);
        if (declared != 0 && declared != standard[i]) return false;
    }
    return true;
}

}  // namespace

// Low byte first: the bytes 34 12 (hex) give 0x1234. The casts keep a byte above 0x7F from being
// sign-extended over the upper bits.
std::uint32_t MemoryPacket::Word(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint8_t>(bytes[at]) | static_cast<std::uint8_t>(bytes[at + 1]) << 8;
}

std::uint32_t MemoryPacket::Long(const std::string& bytes, std::size_t at) {
    return Word(bytes, at) | Word(bytes, at + 2) << 16;
}

MemoryPacket::MemoryPacket(const PacketBytes& p) {
    if (p.mix) {
        // A partial record at the end adds neither a group nor a count.
        for (std::size_t at = 0; at + kMix <= p.mix->size(); at += kMix) {
            const int total = static_cast<int>(Word(*p.mix, at + 6));
            groups_.emplace_back(p.mix->substr(at, 6), total);
            announced_ += total;
        }
    }
    if (p.dat) datSize_ = p.dat->size();
    // A .mix cut inside a record hides a group's messages: such a packet is refused.
    bool good = p.inf && p.mix && p.fti && p.dat && p.inf->size() >= kHeader &&
                p.mix->size() % kMix == 0 &&
                DeclaredLengthsStandard(*p.inf) &&
                static_cast<std::int64_t>(p.fti->size() / kFti) >= announced_;
    const std::string noMarks(2, '\0');
    // k runs on across the groups, since their .fti records follow one another in .mix order.
    std::size_t k = 0;
    for (const auto& [area, total] : groups_) {
        for (int i = 0; good && i < total; ++i, ++k) {
            const std::size_t at = k * kFti;
            const std::uint32_t offset = Long(*p.fti, at + kTextOffsetAt);
            const std::uint32_t length = Long(*p.fti, at + kTextLengthAt);
            // The sum is taken in 64 bits so that it cannot wrap. A text that ends exactly where
            // the .dat ends is in range.
            if (offset >= 0x80000000u || length >= 0x80000000u ||
                std::uint64_t{offset} + length > p.dat->size()) {
                // The break leaves only this group; the cleared flag stops the later ones.
                // Messages already found stay in the list.
                good = false;
                break;
            }
            Message m;
            m.area = area;
            m.record = p.fti->substr(at, kFti);
            m.record.replace(kTextOffsetAt, 4, 4, '\0');
            m.text = p.dat->substr(offset, length);
            // Message 3 needs bytes 6 and 7, so an .xti shorter than 8 bytes gives it the zero
            // pair.
            m.marks = p.xti && 2 * k + 2 <= p.xti->size() ? p.xti->substr(2 * k, 2) : noMarks;
            messages_.push_back(std::move(m));
        }
    }
    takeable_ = good;
}

}  // namespace velmora::fuzz
