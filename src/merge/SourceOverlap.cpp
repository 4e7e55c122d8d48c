// SPDX-License-Identifier: GPL-3.0-or-later
#include "merge/SourceOverlap.h"

#include <algorithm>

namespace velmora {
namespace {

using Span = SourceOverlap::Span;

// The spans in order, those that touch or overlap made one; empty ones dropped.
std::vector<Span> Joined(std::vector<Span> spans) {
    std::erase_if(spans, [](const Span& s) { return s.length == 0; });
    // Sorting by start lets the loop compare each span with the last joined one alone.
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.offset < b.offset; });
    std::vector<Span> joined;
    for (const Span& s : spans) {
        if (!joined.empty() && s.offset <= joined.back().offset + joined.back().length) {
            // The larger end wins, since a span may lie inside the one before: {0,10} and {2,3}
            // stay {0,10}, while {0,10} and {10,5} become {0,15}.
            const std::uint64_t end = std::max(joined.back().offset + joined.back().length,
                                               s.offset + s.length);
            joined.back().length = end - joined.back().offset;
        } else {
            joined.push_back(s);
        }
    }
    return joined;
}

// What of the first spans the second do not cover; both joined.
std::vector<Span> Without(const std::vector<Span>& spans, const std::vector<Span>& kept) {
    // Both lists must be sorted and free of overlaps, as Joined leaves them. For a span {0,100}
    // and a kept {20,30}, the loop gives {0,20} and moves at to 50, and the tail gives {50,50}.
    std::vector<Span> left;
    auto k = kept.begin();
    for (const Span& s : spans) {
        std::uint64_t at = s.offset;
        const std::uint64_t end = s.offset + s.length;
        while (k != kept.end() && k->offset + k->length <= at) ++k;
        // A separate iterator, because a kept span reaching past end may also cover part of the
        // next span; k must still point at it then.
        for (auto i = k; i != kept.end() && i->offset < end; ++i) {
            if (i->offset > at) left.push_back({at, i->offset - at});
            at = std::max(at, i->offset + i->length);
        }
        if (at < end) left.push_back({at, end - at});
    }
    return left;
}

}  // namespace

void SourceOverlap::add(Message message) { bySource_.push_back(std::move(message)); }

// Must run after the last add() and before any lookup, as the binary searches below need both
// orders and the cut totals.
void SourceOverlap::finish(std::vector<Span> leftOutTexts, std::vector<Span> keptTexts) {
    std::sort(bySource_.begin(), bySource_.end(),
              [](const Message& a, const Message& b) { return a.source < b.source; });
    // These are positions in bySource_, so they are filled only once that vector has its final
    // order.
    byDestination_.resize(bySource_.size());
    for (std::size_t i = 0; i < bySource_.size(); ++i) byDestination_[i] = i;
    std::sort(byDestination_.begin(), byDestination_.end(), [this](std::size_t a, std::size_t b) {
        return bySource_[a].destination < bySource_[b].destination;
    });
    cuts_ = Without(Joined(std::move(leftOutTexts)), Joined(std::move(keptTexts)));
    cutBefore_.clear();
    cutBytes_ = 0;
    for (const Span& cut : cuts_) {
        // The total is stored before this cut is added, so cuts of 20 and 50 bytes give 0 and 20.
        cutBefore_.push_back(cutBytes_);
        cutBytes_ += cut.length;
    }
}

bool SourceOverlap::leftOut(std::int64_t sourceRecord) const {
    return leftOutAmong(sourceRecord, 1) == 1;
}

// Two binary searches bound the half-open range first to first + n. With source records 3, 5 and
// 9, first 4 and n 5 count only record 5.
int SourceOverlap::leftOutAmong(std::int64_t first, std::int64_t n) const {
    const auto from = std::partition_point(bySource_.begin(), bySource_.end(),
                                           [first](const Message& m) { return m.source < first; });
    const auto to = std::partition_point(
        from, bySource_.end(), [end = first + n](const Message& m) { return m.source < end; });
    return static_cast<int>(to - from);
}

int SourceOverlap::personalAmong(std::int64_t first, std::int64_t n) const {
    const auto from = std::partition_point(bySource_.begin(), bySource_.end(),
                                           [first](const Message& m) { return m.source < first; });
    const auto to = std::partition_point(
        from, bySource_.end(), [end = first + n](const Message& m) { return m.source < end; });
    return static_cast<int>(std::count_if(from, to, [](const Message& m) { return m.personal; }));
}

XtiRecord SourceOverlap::joined(std::int64_t destinationRecord, XtiRecord pair) const {
    const auto at = std::partition_point(
        byDestination_.begin(), byDestination_.end(), [&](std::size_t i) {
            return bySource_[i].destination < destinationRecord;
        });
    // A destination record without a source copy keeps its pair unchanged.
    if (at == byDestination_.end() || bySource_[*at].destination != destinationRecord) return pair;
    // Flags and marks alike are only ever added: what the destination's copy has stays.
    const auto& added = bySource_[*at].pair.bytes();
    for (std::size_t i = 0; i < kXtiRecordSize; ++i) pair.bytes()[i] |= added[i];
    return pair;
}

std::uint64_t SourceOverlap::keptOffset(std::uint64_t offset) const {
    // The cuts wholly before the offset: a kept text never starts inside one.
    const auto after = std::partition_point(cuts_.begin(), cuts_.end(), [offset](const Span& c) {
        return c.offset + c.length <= offset;
    });
    // No cut ends at or before the offset, so nothing moves it.
    if (after == cuts_.begin()) return offset;
    const auto i = static_cast<std::size_t>(after - cuts_.begin()) - 1;
    // The last such cut's running total plus its own length is all that was removed ahead. With
    // cuts {0,20} and {50,50}, offset 20 becomes 0 and offset 100 becomes 100 - (20 + 50) = 30.
    return offset - (cutBefore_[i] + cuts_[i].length);
}

}  // namespace velmora
