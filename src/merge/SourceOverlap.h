// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The messages of a source packet that the destination holds already (SourceAlreadyMerged finds
// them), and what a pass makes of them: their index records, reader pairs and texts are left
// out of the merge, the flags and marks of the source's copies are added to the destination's,
// and the texts the kept messages still point at are moved up over the ones cut out. Held in
// memory: a few dozen bytes for each message left out, never anything of the destination.

#include <cstdint>
#include <string>
#include <vector>

#include "packet/XtiRecord.h"

namespace velmora {

class SourceOverlap {
public:
    struct Message {
        std::int64_t source = 0;       // the source's .fti record, counted from 0
        std::int64_t destination = 0;  // the destination's record holding the same message
        XtiRecord pair;                // the source's reader pair (zeros where it has none)
        bool personal = false;         // addressed to the source's user
        std::string area;              // the area number text
    };
    // A run of the source's .dat.
    struct Span {
        std::uint64_t offset = 0;
        std::uint64_t length = 0;
    };

    // Built by the comparison: every message found, in any order, then finish() with the
    // texts of the messages left out and of those kept: a byte of the first that no kept text
    // shares is cut out.
    void add(Message message);
    void finish(std::vector<Span> leftOutTexts, std::vector<Span> keptTexts);

    bool empty() const { return bySource_.empty(); }
    std::int64_t count() const { return static_cast<std::int64_t>(bySource_.size()); }
    const std::vector<Message>& messages() const { return bySource_; }  // in source order

    bool leftOut(std::int64_t sourceRecord) const;
    // Of the source's records first .. first + n - 1: how many are left out, and how many of
    // those are personal.
    int leftOutAmong(std::int64_t first, std::int64_t n) const;
    int personalAmong(std::int64_t first, std::int64_t n) const;

    // The destination's pair for its record, with what the source's copy adds to it.
    XtiRecord joined(std::int64_t destinationRecord, XtiRecord pair) const;

    // The source's .dat without the cut texts, in order; cuts() lists them (none: the .dat is
    // appended whole).
    const std::vector<Span>& cuts() const { return cuts_; }
    std::uint64_t cutBytes() const { return cutBytes_; }
    // Where a kept text that stood at offset in the source's .dat stands once the cuts are made.
    std::uint64_t keptOffset(std::uint64_t offset) const;

private:
    std::vector<Message> bySource_;                  // sorted by source record once built
    std::vector<std::size_t> byDestination_;         // indexes into bySource_, by destination
    std::vector<Span> cuts_;                         // in order, apart from one another
    std::vector<std::uint64_t> cutBefore_;           // bytes cut before each cut
    std::uint64_t cutBytes_ = 0;
};

}  // namespace velmora
