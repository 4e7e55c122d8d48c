// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the areas and message groups of two packets go when their lists are not in area order.
//
// Hosts normally list their areas by ascending number; the merge then walks the two lists side
// by side as it reads them (AreaOrderedMerge) and holds nothing. A host may list its areas in an
// order of its own (backwards, by tag, numbers and tags mixed), and two of its packets hold
// different subsets: walked as if ordered, such lists give an area twice. They are merged by
// area identity instead (the whole 6-byte number text): every area once, the destination's in
// the destination's order, each area that only the source lists placed right after the area the
// source lists before it, or at the end when the source lists nothing before it. The message
// groups then follow the merged area list exactly, one group per area, the source's messages
// first; groups of areas that neither area list names come last.
//
// The lists of an out-of-order merge are held in memory (their numbers and counts, never a
// message); each may hold at most kMaxAreasOutOfOrder records.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/Status.h"

namespace velmora {

inline constexpr std::size_t kMaxAreasOutOfOrder = 65535;

// One .inf area list or .mix group list, read front to back.
struct AreaList {
    struct Entry {
        std::string number;             // the 6-byte area number text
        int totalMessages = 0;          // .mix only
        int personalMessages = 0;       // .mix only
        std::int64_t firstMessage = 0;  // .mix only: index of the group's first .fti record
    };
    std::vector<Entry> entries;  // every record, unless tooLong
    bool inOrder = true;         // each number after the one before in area order: none twice
    bool tooLong = false;        // more than kMaxAreasOutOfOrder records; entries holds the first
};

// Reads the area records of an .inf (after its header) / the groups of a .mix. A partial record
// at the end ends the list. firstMessage counts the records of the groups before, in .mix order.
Status ReadInfAreaList(const std::filesystem::path& inf, AreaList& list);
Status ReadMixAreaList(const std::filesystem::path& mix, AreaList& list);

// True when each number comes after the one before by the area-ordered merge.
bool InAreaOrder(const std::vector<AreaList::Entry>& entries);

// One area of the merged list: the entry of one side that gives its record.
struct MergedArea {
    bool fromSource;
    std::size_t entry;  // index into that side's entries
};

// The merged area list: the walk's order when both lists are in order, else by identity as
// above. An area both lists hold is taken from the source. Both lists must be held whole.
std::vector<MergedArea> MergeAreaOrder(const AreaList& source, const AreaList& destination);

// A run of consecutive .fti records (and .xti pairs) of one side.
struct GroupPart {
    std::int64_t firstMessage = 0;
    int messages = 0;
};

// One group of the merged .mix.
struct MergedGroup {
    std::string number;
    std::vector<GroupPart> source;       // the source's groups of the area, in .mix order
    std::vector<GroupPart> destination;  // then the destination's
    std::int64_t totalMessages = 0;
    std::int64_t personalMessages = 0;
};

// The merged .mix of an out-of-order merge: one group per area that either .mix holds, in the
// order of the merged area list (MergeAreaOrder of the two .inf lists), then the areas that
// neither .inf lists, merged the same way. All four lists must be held whole.
std::vector<MergedGroup> MergeGroupOrder(const AreaList& sourceInf, const AreaList& destinationInf,
                                         const AreaList& sourceMix, const AreaList& destinationMix);

}  // namespace velmora
