// SPDX-License-Identifier: GPL-3.0-or-later
#include "merge/MergeLimits.h"

#include <optional>

#include "merge/AreaOrderedMerge.h"
#include "merge/AreaPlan.h"
#include "merge/CurrentRecord.h"
#include "packet/MixRecord.h"

namespace velmora {
namespace {

using MixList = CurrentRecord<MixRecord>;

// Checks the sizes of a merge before it is written, cheapest check first: the .dat lengths, then
// the order and length of the lists, then the counts per area and the size of the .fti. The counts
// come from a side-by-side walk of the two .mix files, or from groups matched by identity when a
// .mix is out of order. The first limit passed ends the check with a text that says what is too
// large.
std::string shown(std::string_view number) {
    return std::string(number.substr(0, number.find('\0')));
}

MergeFitResult tooMany(std::string_view number, std::int64_t total, std::int64_t personal) {
    return {MergeFit::TooLarge, "area " + shown(number) + " would hold " + std::to_string(total) +
                                    " messages, " + std::to_string(personal) + " personal"};
}

// With 186-byte records 11,545,611 messages take 2,147,483,646 bytes and pass; one more gives
// 2,147,483,832 and is refused.
MergeFitResult tooLongFti(std::int64_t messages) {
    // The last group's ftiOffset is below 186 × messages; keep the whole .fti addressable.
    if (messages * static_cast<std::int64_t>(kFtiRecordSize) > kMaxLongValue) {
        return {MergeFit::TooLarge,
                "the merged .fti would hold " + std::to_string(messages) + " messages"};
    }
    return {};
}

// Lists out of area order: the areas' counts summed by identity.
MergeFitResult checkByIdentity(const AreaList& source, const AreaList& destination) {
    std::int64_t messages = 0;
    // The .inf lists stay empty because they only affect the order of the groups, which does not
    // matter to a sum. An area listed twice in one .mix is added up in a single group.
    for (const auto& g : MergeGroupOrder({}, {}, source, destination)) {
        if (g.totalMessages > kMaxWordValue || g.personalMessages > kMaxWordValue) {
            return tooMany(g.number, g.totalMessages, g.personalMessages);
        }
        messages += g.totalMessages;
    }
    return tooLongFti(messages);
}

}  // namespace

MergeFitResult CheckMergeFits(const std::filesystem::path& sourceMix,
                              const std::filesystem::path& destinationMix,
                              std::uint64_t sourceDatLength, std::uint64_t destinationDatLength,
                              const std::filesystem::path& sourceInf,
                              const std::filesystem::path& destinationInf) {
    // A sum of exactly 2,147,483,647 bytes still passes.
    if (sourceDatLength + destinationDatLength > static_cast<std::uint64_t>(kMaxLongValue)) {
        return {MergeFit::TooLarge, "the merged .dat would be " +
                                        std::to_string(sourceDatLength + destinationDatLength) +
                                        " bytes long"};
    }
    const MergeFitResult readFailed{MergeFit::ReadFailed, "cannot read a .mix or .inf"};
    // The .mix lists must stay at 0 and 1 and the .inf lists at 2 and 3, as the loop picks the
    // reader by index. A list whose path is empty keeps its defaults: no entries, in order.
    AreaList lists[4];
    const std::filesystem::path* paths[4] = {&sourceMix, &destinationMix, &sourceInf,
                                             &destinationInf};
    bool inOrder = true;
    bool tooLong = false;
    for (int i = 0; i < 4; ++i) {
        if (paths[i]->empty()) continue;
        const auto read =
            i < 2 ? ReadMixAreaList(*paths[i], lists[i]) : ReadInfAreaList(*paths[i], lists[i]);
        if (!read) return readFailed;
        inOrder = inOrder && lists[i].inOrder;
        tooLong = tooLong || lists[i].tooLong;
    }
    // One list out of order is enough to need all four held whole, so a too long list counts here
    // even if it is itself in order. When all are in order, length does not matter.
    if (!inOrder && tooLong) {
        return {MergeFit::TooLarge, "more than " + std::to_string(kMaxAreasOutOfOrder) +
                                        " areas in a list out of area order"};
    }
    // An .inf out of order does not change the counting: two ordered .mix files name an area at
    // most once each, so the walk below still finds the pairs.
    if (!lists[0].inOrder || !lists[1].inOrder) return checkByIdentity(lists[0], lists[1]);

    MixList source(sourceMix);
    MixList destination(destinationMix);
    // Neither side has a current record until its first advance, and the loop would end at once
    // without it.
    if (!source.advance() || !destination.advance()) return readFailed;
    std::int64_t messages = 0;
    while (source.current() || destination.current()) {
        // An area of one side only needs no word check, since its count already stood in a 2-byte
        // word; only a sum can outgrow it.
        switch (NextAreaTake(source.number(), destination.number())) {
            case AreaTake::Destination:
                messages += destination.current()->totalMessages();
                if (!destination.advance()) return readFailed;
                break;
            case AreaTake::Source:
                messages += source.current()->totalMessages();
                if (!source.advance()) return readFailed;
                break;
            case AreaTake::Both: {
                const auto& s = *source.current();
                const auto& d = *destination.current();
                // For example, 40,000 and 30,000 messages fit on their own, but their 70,000 do
                // not. The sums are taken before either side advances, because s and d refer to
                // the current records.
                const std::int64_t total = s.totalMessages() + d.totalMessages();
                const std::int64_t personal = s.personalMessages() + d.personalMessages();
                if (total > kMaxWordValue || personal > kMaxWordValue) {
                    return tooMany(s.areaNumber(), total, personal);
                }
                messages += total;
                if (!source.advance() || !destination.advance()) return readFailed;
                break;
            }
        }
    }
    return tooLongFti(messages);
}

}  // namespace velmora
