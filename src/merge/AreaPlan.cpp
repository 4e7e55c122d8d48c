// SPDX-License-Identifier: GPL-3.0-or-later
#include "merge/AreaPlan.h"

#include <limits>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

#include "merge/AreaOrderedMerge.h"
#include "packet/RecordIo.h"

namespace velmora {
namespace {

// Whether b comes strictly after a in the walk's order (equal texts do not).
bool After(const std::string& a, const std::string& b) {
    // With a as source and b as destination, Source means a sorts first: 2 then 10 gives true, 10
    // then 2 false. Equal texts give Both, so a repeated number counts as out of order.
    return NextAreaTake(std::string_view(a), std::string_view(b)) == AreaTake::Source;
}

// Reads from the file's current position to its end, so whatever precedes the first record must
// have been consumed already. One loop serves both kinds of file, with the reading function passed
// in.
template <typename Record, typename Read>
Status ReadList(const std::filesystem::path& path, InputFile& file, Read read, AreaList& list) {
    // Emptied first, so nothing of an earlier reading survives; after a failure the list holds
    // what was read up to there.
    list = AreaList{};
    Record record;
    std::int64_t messages = 0;
    std::optional<std::string> last;  // the number before, held or not
    for (;;) {
        switch (read(file, record)) {
            case ReadResult::Record:
                break;
            case ReadResult::EndOfFile:
                return Status::Ok();
            case ReadResult::Failed:
                return Status::Fail("cannot read " + path.string());
        }
        AreaList::Entry entry;
        entry.number = std::string(record.areaNumber());
        // Only .mix records bring message counts. firstMessage is the sum of the groups before:
        // groups of 3, 0 and 5 messages start at 0, 3 and 3.
        if constexpr (std::is_same_v<Record, MixRecord>) {
            entry.totalMessages = record.totalMessages();
            entry.personalMessages = record.personalMessages();
            entry.firstMessage = messages;
            messages += entry.totalMessages;
        }
        // One step that does not ascend marks the whole list, and later records never set it back.
        if (last && !After(*last, entry.number)) list.inOrder = false;
        last = entry.number;
        // A list too long to hold is still followed to its end for its order.
        if (list.entries.size() < kMaxAreasOutOfOrder) {
            // The number can be moved away here because last took its own copy above.
            list.entries.push_back(std::move(entry));
        } else {
            list.tooLong = true;
        }
    }
}

// Joins the lists by comparing only their current entries, so both must ascend strictly. Source 1,
// 3 and destination 1, 2 give 1 from the source, 2 from the destination, 3 from the source.
std::vector<MergedArea> Walk(const AreaList& source, const AreaList& destination) {
    std::vector<MergedArea> merged;
    std::size_t s = 0;
    std::size_t d = 0;
    const auto& se = source.entries;
    const auto& de = destination.entries;
    while (s < se.size() || d < de.size()) {
        // An exhausted side stays nullopt; the loop condition ensures that at least one side is
        // present.
        std::optional<std::string_view> sn, dn;
        if (s < se.size()) sn = se[s].number;
        if (d < de.size()) dn = de[d].number;
        switch (NextAreaTake(sn, dn)) {
            case AreaTake::Destination:
                merged.push_back({false, d++});
                break;
            case AreaTake::Both:
                // Both indexes advance, or the destination's copy of the area would come out
                // again.
                merged.push_back({true, s++});
                ++d;
                break;
            case AreaTake::Source:
                merged.push_back({true, s++});
                break;
        }
    }
    return merged;
}

// The destination's areas in their order; the source's own ones each linked in right after the
// area the source lists before it.
std::vector<MergedArea> ByIdentity(const AreaList& source, const AreaList& destination) {
    constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
    struct Node {
        MergedArea area;
        std::size_t next = kNone;
    };
    // The nodes are chained by index, not by pointer, because the vector may move them as it
    // grows.
    std::vector<Node> nodes;
    std::unordered_map<std::string, std::size_t> nodeOf;
    std::size_t head = kNone;
    std::size_t tail = kNone;
    // Links the area in behind the given node, or at the end when after is kNone; the first area
    // becomes the head. Returns the new node's index.
    const auto link = [&](MergedArea area, std::size_t after) {
        nodes.push_back({area, kNone});
        const std::size_t added = nodes.size() - 1;
        if (after == kNone) after = tail;
        if (after == kNone) {
            head = added;
        } else {
            nodes[added].next = nodes[after].next;
            nodes[after].next = added;
        }
        if (nodes[added].next == kNone) tail = added;
        return added;
    };
    for (std::size_t i = 0; i < destination.entries.size(); ++i) {
        const auto& number = destination.entries[i].number;
        // A number the destination repeats keeps only its first place and record.
        if (!nodeOf.contains(number)) nodeOf[number] = link({false, i}, kNone);
    }
    // Source 5, 9, 2 and destination 9, 1: 5 has no predecessor and goes to the end, 9 is shared
    // and keeps its place, 2 goes in behind 9. The result is 9, 2, 1, 5.
    std::size_t previous = kNone;
    for (std::size_t i = 0; i < source.entries.size(); ++i) {
        const auto& number = source.entries[i].number;
        const auto found = nodeOf.find(number);
        if (found == nodeOf.end()) {
            previous = nodeOf[number] = link({true, i}, previous);
            continue;
        }
        auto& area = nodes[found->second].area;
        // When the source repeats a number, its first record stays.
        if (!area.fromSource) area = {true, i};  // a shared area's record comes from the source
        previous = found->second;
    }
    std::vector<MergedArea> merged;
    merged.reserve(nodes.size());
    for (std::size_t n = head; n != kNone; n = nodes[n].next) merged.push_back(nodes[n].area);
    return merged;
}

// The entries whose numbers are not in the set, with their order tested afresh.
AreaList Unlisted(const AreaList& list, const std::unordered_set<std::string>& listed) {
    AreaList rest;
    for (const auto& e : list.entries) {
        if (!listed.contains(e.number)) rest.entries.push_back(e);
    }
    // Dropping entries can leave an ascending rest of an unordered list, so the old flag is not
    // copied.
    rest.inOrder = InAreaOrder(rest.entries);
    return rest;
}

}  // namespace

Status ReadInfAreaList(const std::filesystem::path& inf, AreaList& list) {
    InputFile file(inf);
    if (!file.isOpen()) return Status::Fail("cannot open " + inf.string());
    // Read only to bring the file to its first area record; its contents are not used here.
    InfHeader header;
    const auto got = ReadInfHeader(file, header);
    if (got == ReadResult::Failed) return Status::Fail("cannot read " + inf.string());
    if (got == ReadResult::EndOfFile) return Status::Fail(inf.string() + " has no header");
    return ReadList<InfAreaRecord>(inf, file, ReadAreaRecord, list);
}

Status ReadMixAreaList(const std::filesystem::path& mix, AreaList& list) {
    InputFile file(mix);
    if (!file.isOpen()) return Status::Fail("cannot open " + mix.string());
    // No header is read here: the groups start at the first byte, and a file without any gives an
    // empty list and success.
    return ReadList<MixRecord>(mix, file, ReadMixRecord, list);
}

// Lists of no or one entry are in order; a repeated number is not.
bool InAreaOrder(const std::vector<AreaList::Entry>& entries) {
    for (std::size_t i = 1; i < entries.size(); ++i) {
        if (!After(entries[i - 1].number, entries[i].number)) return false;
    }
    return true;
}

std::vector<MergedArea> MergeAreaOrder(const AreaList& source, const AreaList& destination) {
    // Both lists must ascend, or a shared area could come out twice: source 3, 1 against
    // destination 1, 3 would walk to 1, 3, 1.
    if (source.inOrder && destination.inOrder) return Walk(source, destination);
    return ByIdentity(source, destination);
}

std::vector<MergedGroup> MergeGroupOrder(const AreaList& sourceInf, const AreaList& destinationInf,
                                         const AreaList& sourceMix,
                                         const AreaList& destinationMix) {
    std::unordered_map<std::string, MergedGroup> groups;
    const auto gather = [&](const AreaList& mix, bool fromSource) {
        for (const auto& e : mix.entries) {
            // Groups with the same number are joined, each kept as a separate range on its side.
            // Source groups of 3 and 4 messages and a destination group of 5 make a total of 12.
            auto& g = groups[e.number];
            g.number = e.number;
            (fromSource ? g.source : g.destination).push_back({e.firstMessage, e.totalMessages});
            g.totalMessages += e.totalMessages;
            g.personalMessages += e.personalMessages;
        }
    };
    gather(sourceMix, true);
    gather(destinationMix, false);

    std::vector<MergedGroup> merged;
    merged.reserve(groups.size());
    // Taking a group removes it, so no number comes out twice; a listed area without messages in
    // either .mix is passed over.
    const auto take = [&](const std::string& number) {
        const auto found = groups.find(number);
        if (found == groups.end()) return;
        merged.push_back(std::move(found->second));
        groups.erase(found);
    };
    std::unordered_set<std::string> listed;
    const auto numberOf = [](const AreaList& s, const AreaList& d, const MergedArea& a) {
        // The entry index counts in the list the area came from, so these must be the same two
        // lists that were merged.
        return (a.fromSource ? s : d).entries[a.entry].number;
    };
    for (const auto& area : MergeAreaOrder(sourceInf, destinationInf)) {
        const auto& number = numberOf(sourceInf, destinationInf, area);
        listed.insert(number);
        take(number);
    }
    // Groups left over have no .inf place to follow, so the same ordering rule is applied to the
    // two .mix lists without the listed numbers.
    const AreaList sourceRest = Unlisted(sourceMix, listed);
    const AreaList destinationRest = Unlisted(destinationMix, listed);
    for (const auto& area : MergeAreaOrder(sourceRest, destinationRest)) {
        take(numberOf(sourceRest, destinationRest, area));
    }
    return merged;
}

}  // namespace velmora
