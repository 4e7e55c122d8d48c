// SPDX-License-Identifier: GPL-3.0-or-later
#include "merge/MergeMessageIndexes.h"

#include <algorithm>
#include <string>

#include "merge/AreaOrderedMerge.h"
#include "merge/AreaPlan.h"
#include "merge/CurrentRecord.h"
#include "merge/MergeLimits.h"
#include "packet/RecordIo.h"

namespace velmora {
namespace {

// The count starts again with each call of copyMessages: a part of 14 messages gives no step, one
// of 31 gives two.
constexpr int kMessagesPerProgressStep = 15;

// One packet's three index files, read strictly in sequence.
class IndexSide {
public:
    IndexSide(const std::filesystem::path& mix, const std::filesystem::path& fti,
              const std::optional<std::filesystem::path>& xti)
        : ftiPath_(fti), mix_(mix), fti_(fti) {
        if (xti) {
            xtiPath_ = *xti;
            // A .xti that cannot be opened fails the first read from it.
            static_cast<void>(xti_.open(*xti));
            hasXti_ = true;
        }
    }

    // Moves the .mix alone. In a sequential walk the messages of the current group must all have
    // been read first, or the next group would start in the middle of this one's records.
    Status advanceGroup() { return mix_.advance(); }
    const std::optional<MixRecord>& group() const { return mix_.current(); }
    std::optional<std::string_view> number() const { return mix_.number(); }

    // The .fti record the next message read is, counted from 0.
    std::int64_t nextRecord() const { return next_; }

    // Each call is to be paired with one of nextPair, which keeps the .fti and .xti at the same
    // message. Running out of records is a failure here, since the .mix promised them.
    Status nextMessage(FtiRecord& record) {
        switch (ReadFtiRecord(fti_, record)) {
            case ReadResult::Record:
                ++next_;
                return Status::Ok();
            case ReadResult::EndOfFile:
                return Status::Fail(ftiPath_.string() + " holds fewer records than its .mix");
            case ReadResult::Failed:
                break;
        }
        return Status::Fail("cannot read " + ftiPath_.string());
    }

    // Places both files at the record'th message, for a group read out of .mix order.
    Status seekMessage(std::int64_t record) {
        // A group that follows the one read before needs no seek (and keeps the read buffer).
        next_ = record;
        const auto index = static_cast<std::uint64_t>(record);
        if (fti_.position() != index * kFtiRecordSize && !fti_.seek(index * kFtiRecordSize)) {
            return Status::Fail("cannot read " + ftiPath_.string());
        }
        // An earlier group may have reached the end of the .xti and cleared this. A seek can go
        // back to where there are pairs, so it is set again from the path.
        hasXti_ = !xtiPath_.empty();
        if (hasXti_ && xti_.position() != index * kXtiRecordSize &&
            !xti_.seek(index * kXtiRecordSize)) {
            return Status::Fail("cannot read " + xtiPath_.string());
        }
        return Status::Ok();
    }

    // The message's reader pair: the next two bytes of the .xti, zeros once it is missing or
    // spent (a last odd byte counts as spent).
    Status nextPair(XtiRecord& pair) {
        // Callers reuse one pair for many messages; without this, a message with no pair would
        // take over the flags of the one before it.
        pair = XtiRecord{};
        if (!hasXti_) return Status::Ok();
        switch (ReadXtiRecord(xti_, pair)) {
            case ReadResult::Record:
                return Status::Ok();
            case ReadResult::EndOfFile:
                hasXti_ = false;
                return Status::Ok();
            case ReadResult::Failed:
                break;
        }
        return Status::Fail("cannot read " + xtiPath_.string());
    }

private:
    std::filesystem::path ftiPath_;
    // Empty when the packet has no .xti, which is how seekMessage tells that from one read to its
    // end.
    std::filesystem::path xtiPath_;
    CurrentRecord<MixRecord> mix_;
    InputFile fti_;
    InputFile xti_;
    // Whether pairs are still to be read: false without a .xti and once it is spent, until
    // seekMessage sets it again.
    bool hasXti_ = false;
    std::int64_t next_ = 0;
};

// Writes the merged .mix, .fti and .xti in step. For each area writeGroup goes first, storing
// where the area's .fti records will begin; copyMessages then adds the source's messages and after
// them the destination's, and moves that position on. Source messages that the overlap leaves out
// are read but not written. The outputs are created by the constructor and closed by run(), so one
// object serves one merge.
class IndexMerge {
public:
    IndexMerge(const IndexMergeFiles& files, std::int64_t destinationDatLength,
               const std::function<void()>& everyFifteen, const SourceOverlap& overlap)
        : files_(files),
          source_(files.sourceMix, files.sourceFti, files.sourceXti),
          destination_(files.destinationMix, files.destinationFti, files.destinationXti),
          mixOut_(files.outputMix, OutputFile::Mode::Create),
          ftiOut_(files.outputFti, OutputFile::Mode::Create),
          xtiOut_(files.outputXti, OutputFile::Mode::Create),
          datBase_(destinationDatLength),
          everyFifteen_(everyFifteen),
          overlap_(overlap) {}

    Status run();

private:
    Status walk();
    Status byPlan(const std::vector<MergedGroup>& groups, bool tooLong);
    Status copyMessages(IndexSide& side, int n, bool fromSource);
    Status writeGroup(MixRecord group);
    // The source's group as it is merged: without the messages left out.
    MixRecord sourceGroup(const MixRecord& group) const;
    bool outputsOk() const { return mixOut_.ok() && ftiOut_.ok() && xtiOut_.ok(); }

    // This, everyFifteen_ and overlap_ are references to the caller's objects, which must outlive
    // the merge.
    const IndexMergeFiles& files_;
    IndexSide source_;
    IndexSide destination_;
    OutputFile mixOut_;
    OutputFile ftiOut_;
    OutputFile xtiOut_;
    // The length of the destination's .dat, added to the source's text offsets; the destination's
    // own offsets stay as they are.
    std::int64_t datBase_;
    // Bytes of .fti records written so far, which is where the next group's records begin.
    std::int64_t indexOffset_ = 0;
    const std::function<void()>& everyFifteen_;
    const SourceOverlap& overlap_;
};

Status IndexMerge::run() {
    AreaList sourceInf, destinationInf, sourceMix, destinationMix;
    if (files_.sourceInf) {
        if (auto s = ReadInfAreaList(*files_.sourceInf, sourceInf); !s) return s;
    }
    if (files_.destinationInf) {
        if (auto s = ReadInfAreaList(*files_.destinationInf, destinationInf); !s) return s;
    }
    if (auto s = ReadMixAreaList(files_.sourceMix, sourceMix); !s) return s;
    if (auto s = ReadMixAreaList(files_.destinationMix, destinationMix); !s) return s;
    // A single list out of order is enough to send the whole merge through byPlan, because walk
    // pairs areas only by comparing the two current numbers.
    const Status merged =
        sourceInf.inOrder && destinationInf.inOrder && sourceMix.inOrder && destinationMix.inOrder
            ? walk()
            : byPlan(MergeGroupOrder(sourceInf, destinationInf, sourceMix, destinationMix),
                     sourceInf.tooLong || destinationInf.tooLong || sourceMix.tooLong ||
                         destinationMix.tooLong);
    if (!merged) return merged;
    // All three closed before any failure is told.
    const Status mixClosed = mixOut_.close();
    const Status ftiClosed = ftiOut_.close();
    const Status xtiClosed = xtiOut_.close();
    if (!mixClosed) return mixClosed;
    if (!ftiClosed) return ftiClosed;
    return xtiClosed;
}

// Every list in area order: both sides walked as they are read.
Status IndexMerge::walk() {
    if (auto s = source_.advanceGroup(); !s) return s;
    if (auto s = destination_.advanceGroup(); !s) return s;
    // An output that has gone bad ends the loop with Ok; run() then closes the files and takes the
    // failure from there.
    while ((source_.group() || destination_.group()) && outputsOk()) {
        switch (NextAreaTake(source_.number(), destination_.number())) {
            case AreaTake::Destination: {
                const MixRecord d = *destination_.group();
                if (auto s = writeGroup(d); !s) return s;
                if (auto s = copyMessages(destination_, d.totalMessages(), false); !s) return s;
                if (auto s = destination_.advanceGroup(); !s) return s;
                break;
            }
            case AreaTake::Source: {
                const MixRecord s = sourceGroup(*source_.group());
                if (auto st = writeGroup(s); !st) return st;
                // The full count is passed, not the reduced one in s, because messages left out
                // must still be read past. With 10 messages and 3 left out, the .mix says 7 while
                // 10 are read and 7 written.
                if (auto st = copyMessages(source_, source_.group()->totalMessages(), true); !st) {
                    return st;
                }
                if (auto st = source_.advanceGroup(); !st) return st;
                break;
            }
            case AreaTake::Both: {
                const MixRecord read = *source_.group();
                const MixRecord s = sourceGroup(read);
                const MixRecord d = *destination_.group();
                // The record starts as the source's and gets the sums of both sides: 7 kept from
                // the source and 5 of the destination give 12.
                MixRecord both = s;
                both.setTotalMessages(s.totalMessages() + d.totalMessages());
                both.setPersonalMessages(s.personalMessages() + d.personalMessages());
                if (auto st = writeGroup(both); !st) return st;
                if (auto st = copyMessages(source_, read.totalMessages(), true); !st) return st;
                if (auto st = copyMessages(destination_, d.totalMessages(), false); !st) return st;
                if (auto st = source_.advanceGroup(); !st) return st;
                if (auto st = destination_.advanceGroup(); !st) return st;
                break;
            }
        }
    }
    return Status::Ok();
}

// Lists out of area order: one group per area in the order of the merged area list, each part
// of it read where its side's .mix places it.
Status IndexMerge::byPlan(const std::vector<MergedGroup>& groups, bool tooLong) {
    if (tooLong) return Status::Fail("too many areas out of area order to merge");
    for (const auto& g : groups) {
        if (!outputsOk()) break;
        // The limit is held against the counts before anything is left out, so an area of 65540
        // messages is refused even if 10 of them would be dropped.
        if (g.totalMessages > kMaxWordValue || g.personalMessages > kMaxWordValue) {
            return Status::Fail("an area holds too many messages to merge");
        }
        std::int64_t leftOut = 0;
        std::int64_t personalLeftOut = 0;
        // An area can come in several parts on one side, so what is left out is added up over all
        // of them before the one group record is written.
        for (const auto& part : g.source) {
            leftOut += overlap_.leftOutAmong(part.firstMessage, part.messages);
            personalLeftOut += overlap_.personalAmong(part.firstMessage, part.messages);
        }
        const std::int64_t total = g.totalMessages - leftOut;
        MixRecord group;
        group.setAreaNumber(g.number);
        group.setTotalMessages(static_cast<int>(total));
        // With nothing left out the count passes unchanged. Otherwise it is held between zero and
        // the total: 6 messages, 5 of them personal, less 3 of which 1 is personal, give 4, cut to
        // the 3 that remain.
        group.setPersonalMessages(static_cast<int>(
            leftOut == 0 ? g.personalMessages
                         : std::min(std::max<std::int64_t>(g.personalMessages - personalLeftOut, 0),
                                    total)));
        if (auto s = writeGroup(group); !s) return s;
        // The source's parts go before the destination's, the same order as in walk().
        for (const bool fromSource : {true, false}) {
            IndexSide& side = fromSource ? source_ : destination_;
            for (const auto& part : fromSource ? g.source : g.destination) {
                // Besides placing the files, this sets the record number by which copyMessages
                // asks the overlap about each message.
                if (auto s = side.seekMessage(part.firstMessage); !s) return s;
                if (auto s = copyMessages(side, part.messages, fromSource); !s) return s;
            }
        }
    }
    return Status::Ok();
}

// Writes the group's record, pointing it at the first of its records in the output .fti.
Status IndexMerge::writeGroup(MixRecord group) {
    // Checked while still 64 bits wide, since the cast below would turn a larger offset into a
    // wrong one. The first group points at 0; after 7 written messages the next points at 7 times
    // kFtiRecordSize.
    if (indexOffset_ > kMaxLongValue) return Status::Fail("the merged .fti is too large");
    group.setFtiOffset(static_cast<std::int32_t>(indexOffset_));
    return WriteMixRecord(mixOut_, group);
}

MixRecord IndexMerge::sourceGroup(const MixRecord& group) const {
    // Must be asked before the group's messages are copied: nextRecord() is the group's first
    // message only until then.
    const int leftOut = overlap_.leftOutAmong(source_.nextRecord(), group.totalMessages());
    if (leftOut == 0) return group;
    // The personal mail left out leaves the count, which never exceeds what is kept.
    const int kept = group.totalMessages() - leftOut;
    MixRecord merged = group;
    merged.setTotalMessages(kept);
    // With 10 messages, 4 of them personal, and 3 left out, 1 of them personal, 7 are kept and 3
    // are personal. If 9 were personal and none of the 3 left out counted as such, 9 would be cut
    // to 7.
    merged.setPersonalMessages(std::min(
        std::max(group.personalMessages() -
                     overlap_.personalAmong(source_.nextRecord(), group.totalMessages()),
                 0),
        kept));
    return merged;
}

// Reads n messages from where the side stands and writes those that are kept. The caller has
// already written the group's record, whose count must match what is written here.
Status IndexMerge::copyMessages(IndexSide& side, int n, bool fromSource) {
    FtiRecord message;
    XtiRecord pair;
    std::int64_t written = 0;
    for (int k = 1; k <= n; ++k) {
        // Taken before nextMessage, which moves the number on to the following message.
        const std::int64_t record = side.nextRecord();
        if (auto s = side.nextMessage(message); !s) return s;
        if (auto s = side.nextPair(pair); !s) return s;
        // Messages left out count towards the steps too, as this comes before they are skipped.
        if (k % kMessagesPerProgressStep == 0 && everyFifteen_) everyFifteen_();
        if (fromSource) {
            // Skipped only after both reads, so that the .fti and .xti stay at the same message.
            if (overlap_.leftOut(record)) continue;
            // keptOffset gives the text's place once the texts left out are gone. If it turns 1500
            // into 1200 and the destination's .dat is 5000 bytes long, the new offset is 6200.
            const std::int64_t offset =
                datBase_ + static_cast<std::int64_t>(overlap_.keptOffset(
                               static_cast<std::uint64_t>(message.textOffset())));
            if (offset > kMaxLongValue) return Status::Fail("a text offset does not fit");
            message.setTextOffset(static_cast<std::int32_t>(offset));
        } else {
            // Here record is the destination's own message number, and the flags of the source's
            // copy are added to its pair. The source's kept messages take their pairs along as
            // read.
            pair = overlap_.joined(record, pair);
        }
        if (auto s = WriteFtiRecord(ftiOut_, message); !s) return s;
        if (auto s = WriteXtiRecord(xtiOut_, pair); !s) return s;
        ++written;
    }
    // Counts the records written, not those read; counting the ones left out would point every
    // later group too far into the .fti.
    indexOffset_ += static_cast<std::int64_t>(kFtiRecordSize) * written;
    return Status::Ok();
}

}  // namespace

Status MergeMessageIndexes(const IndexMergeFiles& files, std::int64_t destinationDatLength,
                           const std::function<void()>& everyFifteen,
                           const SourceOverlap& overlap) {
    return IndexMerge(files, destinationDatLength, everyFifteen, overlap).run();
}

}  // namespace velmora
