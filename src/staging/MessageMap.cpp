// SPDX-License-Identifier: GPL-3.0-or-later
#include "staging/MessageMap.h"

#include <array>
#include <map>
#include <sstream>

#include "base/InputFile.h"
#include "base/OutputFile.h"
#include "packet/MixRecord.h"
#include "packet/RecordIo.h"
#include "packet/XtiRecord.h"

namespace velmora {

namespace fs = std::filesystem;

// Writes, reads and applies a map from new message indexes to old ones. The writer is fed message
// by message through judged(), or area by area by MapMergedAreas(), and holds back the last run so
// that a following one can be joined to it; close() must be called to write that run out.
// ApplyMessageMap() walks the new indexes once, with the map beside them, and takes each pair from
// the old or the added file.
MessageMapWriter::MessageMapWriter(const fs::path& file)
    : file_(file), out_(file, std::ios::binary | std::ios::trunc) {}

void MessageMapWriter::flush() {
    if (open_ && open_->count > 0) {
        out_ << open_->newStart << ' ' << open_->oldStart << ' ' << open_->count << '\n';
    }
    open_.reset();
}

// Runs are joined only when both the new and the old start follow on: {0,0,3} and {3,3,2} become
// {0,0,5}, while {5,7,1} after them starts a line of its own. An empty run is dropped, as next()
// would refuse its line.
void MessageMapWriter::add(const MessageRun& run) {
    if (run.count <= 0) return;
    if (open_ && open_->newStart + open_->count == run.newStart &&
        open_->oldStart + open_->count == run.oldStart) {
        open_->count += run.count;
        return;
    }
    flush();
    open_ = run;
}

// Kept, dropped, kept gives the runs {0,0,1} and {1,2,1}: a dropped message moves just the old
// index on.
void MessageMapWriter::judged(bool kept) {
    if (kept) add({new_++, old_, 1});
    ++old_;
}

Status MessageMapWriter::close() {
    flush();
    out_.close();
    if (!out_) return Status::IoFail("cannot write " + file_.string());
    return Status::Ok();
}

MessageMapReader::MessageMapReader(const fs::path& file) : in_(file, std::ios::binary) {
    failed_ = !in_.is_open();
}

std::optional<MessageRun> MessageMapReader::next() {
    if (failed_) return std::nullopt;
    std::string line;
    if (!std::getline(in_, line)) return std::nullopt;
    std::istringstream fields(line);
    MessageRun run;
    // In the order of the new index, and nothing negative: anything else is no map of ours.
    if (!(fields >> run.newStart >> run.oldStart >> run.count) || run.newStart < lastEnd_ ||
        run.oldStart < 0 || run.count <= 0) {
        failed_ = true;
        return std::nullopt;
    }
    // The next run may not start before this end. The first is held against 0, which refuses a
    // negative new start.
    lastEnd_ = run.newStart + run.count;
    return run;
}

std::optional<std::vector<AreaCount>> ReadAreaCounts(const fs::path& mix) {
    // Read for the record of a run, which is no step of it: not through InputFile, whose reads
    // the fault hook fails.
    std::ifstream in(mix, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<AreaCount> areas;
    MixRecord record;
    auto* bytes = reinterpret_cast<char*>(record.bytes().data());
    while (in.read(bytes, static_cast<std::streamsize>(kMixRecordSize))) {
        areas.push_back({std::string(record.areaNumber()), record.totalMessages()});
    }
    if (in.bad()) return std::nullopt;
    return areas;
}

// Areas of 3 and 2 messages that become 5 and 2 give {2,0,3} and {5,3,2}, which the writer joins
// to {2,0,5}; the new messages 0 and 1 stay unmapped. A number listed twice in before also gives
// false. Runs may already be in map when false is returned.
bool MapMergedAreas(const std::vector<AreaCount>& before, const std::vector<AreaCount>& after,
                    MessageMapWriter& map) {
    std::map<std::string, std::pair<std::int64_t, std::int64_t>> old;  // start, count
    std::int64_t start = 0;
    for (const auto& area : before) {
        if (!old.emplace(area.number, std::make_pair(start, area.messages)).second) return false;
        start += area.messages;
    }
    std::int64_t newStart = 0;
    std::size_t found = 0;
    for (const auto& area : after) {
        if (const auto it = old.find(area.number); it != old.end()) {
            const auto [oldStart, count] = it->second;
            if (area.messages < count) return false;
            map.add({newStart + area.messages - count, oldStart, count});
            ++found;
        }
        newStart += area.messages;
    }
    return found == old.size();
}

namespace {

// Pairs read in order, or at an index; two zero bytes past the end.
class PairSource {
public:
    explicit PairSource(const fs::path& file) : in_(file) {}
    // Reading in order needs no seek, since next() moves at_ on with each pair, also past the end.
    Status seek(std::int64_t index) {
        if (index == at_) return Status::Ok();
        at_ = index;
        return in_.seek(static_cast<std::uint64_t>(index) * kXtiRecordSize);
    }
    ReadResult next(XtiRecord& pair) {
        ++at_;
        const ReadResult read = ReadXtiRecord(in_, pair);
        if (read == ReadResult::EndOfFile) pair = XtiRecord();
        return read;
    }

private:
    InputFile in_;
    std::int64_t at_ = 0;
};

}  // namespace

Status ApplyMessageMap(const fs::path& mapFile, const fs::path& old, const fs::path& added,
                       std::int64_t count, const fs::path& out) {
    MessageMapReader map(mapFile);
    PairSource oldPairs(old);
    PairSource addedPairs(added);
    OutputFile output(out, OutputFile::Mode::Create);
    if (!output.isOpen()) return Status::IoFail("cannot create " + out.string(), output.error());
    std::optional<MessageRun> run = map.next();
    for (std::int64_t i = 0; i < count; ++i) {
        while (run && run->newStart + run->count <= i) run = map.next();
        XtiRecord pair;
        ReadResult read;
        // With the run {2,0,5}, i = 1 is read from added at 1, and i = 4 from old at 0 + (4 - 2) =
        // 2.
        if (run && run->newStart <= i) {
            if (Status s = oldPairs.seek(run->oldStart + (i - run->newStart)); !s) return s;
            read = oldPairs.next(pair);
        } else {
            if (Status s = addedPairs.seek(i); !s) return s;
            read = addedPairs.next(pair);
        }
        if (read == ReadResult::Failed) return Status::IoFail("cannot read the reader's marks");
        if (Status s = WriteXtiRecord(output, pair); !s) return s;
    }
    // next() gives nothing both at the end and on a bad line, so failed() has to tell them apart.
    // By now out holds pairs chosen without the rest of the map, and must not be used on this
    // failure.
    if (map.failed()) return Status::Fail("not a map of messages: " + mapFile.string());
    return output.close();
}

}  // namespace velmora
