// SPDX-License-Identifier: GPL-3.0-or-later
#include "merge/AlreadyMerged.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/FolderFiles.h"
#include "base/OutputFile.h"
#include "base/TransferBuffer.h"
#include "packet/FtiRecord.h"
#include "packet/InfAreaRecord.h"
#include "packet/MixRecord.h"
#include "packet/PacketUser.h"
#include "packet/RecordIo.h"
#include "packet/XtiRecord.h"

namespace fs = std::filesystem;

namespace velmora {
namespace {

constexpr std::size_t kKeySize = kAreaNumberWidth + kFtiRecordSize;

struct Message {
    std::string key;  // area number and .fti record with its text offset blanked
    std::int64_t record = 0;  // its place in the .fti, counted from 0
    std::int64_t textOffset = 0;
    std::int64_t textLength = 0;
    bool personal = false;
};

std::optional<fs::path> PacketFile(const fs::path& area, const std::string& packetId,
                                   std::string_view extension) {
    const auto name = FindAreaFile(area, packetId + std::string(extension));
    if (!name) return std::nullopt;
    return area / *name;
}

// Hands every message of the packet to take, area by area as the .mix lists them, as the
// merge reads them; read as it is walked, so that a big packet costs no memory. user, when
// given, tells the personal ones.
template <typename Take>
Status ForEachMessage(const fs::path& area, const std::string& packetId, Take take,
                      const PacketUser* user = nullptr) {
    const auto mixPath = PacketFile(area, packetId, ".mix");
    const auto ftiPath = PacketFile(area, packetId, ".fti");
    if (!mixPath || !ftiPath) return Status::Fail("no .mix or .fti in " + area.string());
    InputFile mix(*mixPath);
    InputFile fti(*ftiPath);
    MixRecord group;
    std::int64_t next = 0;
    for (;;) {
        const ReadResult read = ReadMixRecord(mix, group);
        if (read == ReadResult::EndOfFile) return Status::Ok();
        if (read == ReadResult::Failed) return Status::IoFail("cannot read " + mixPath->string());
        for (int i = 0; i < group.totalMessages(); ++i) {
            FtiRecord entry;
            const ReadResult got = ReadFtiRecord(fti, entry);
            if (got == ReadResult::Failed) {
                return Status::IoFail("cannot read " + ftiPath->string());
            }
            if (got == ReadResult::EndOfFile) return Status::Ok();  // the merge's check judges
            Message m;
            m.record = next++;
            m.personal = user && user->addressedTo(entry);
            m.textOffset = entry.textOffsetOverflows() ? -1 : entry.textOffset();
            m.textLength = entry.textLengthOverflows() ? -1 : entry.textLength();
            entry.setTextOffset(0);
            m.key.reserve(kKeySize);
            m.key.append(group.areaNumber());
            m.key.append(reinterpret_cast<const char*>(entry.bytes().data()), kFtiRecordSize);
            take(std::move(m));
        }
    }
}

// A destination's text taken from a source that only goes forward, in the destination's
// order: false when it cannot be (out of the texts, or behind one read before: the texts out
// of order after all), and status set when the texts fail.
bool ReadStreamedText(TextSource& texts, const Message& m, std::uint64_t& readTo,
                      std::vector<std::uint8_t>& text, Status& status) {
    if (m.textOffset < 0 || m.textLength < 0) return false;
    const auto at = static_cast<std::uint64_t>(m.textOffset);
    const auto length = static_cast<std::uint64_t>(m.textLength);
    if (at + length > texts.size() || at < readTo) return false;
    text.clear();
    OutputFile nowhere("/dev/null", OutputFile::Mode::Append);
    nowhere.setTee([&text](const std::uint8_t* bytes, std::size_t n) {
        text.insert(text.end(), bytes, bytes + n);
    });
    TransferBuffer buffer;
    Status copied = texts.copy(at, length, nowhere, buffer);
    if (copied) copied = nowhere.close();
    if (!copied) {
        status = copied;
        return false;
    }
    readTo = at + length;
    return text.size() == length;
}

// A destination's text read from its .dat; false when it cannot be read whole.
bool ReadFileText(InputFile& dat, const Message& m, std::vector<std::uint8_t>& text) {
    const auto at = static_cast<std::uint64_t>(m.textOffset);
    const auto length = static_cast<std::uint64_t>(m.textLength);
    if (at + length > dat.size() || !dat.seek(at)) return false;
    text.resize(static_cast<std::size_t>(length));
    return dat.read(reinterpret_cast<char*>(text.data()), text.size()) == text.size();
}

// True when the source's text holds these bytes; false too when it cannot be read whole.
bool SameAs(InputFile& sourceDat, const Message& source, const std::vector<std::uint8_t>& theirs) {
    if (source.textOffset < 0 || source.textLength < 0) return false;
    const auto length = static_cast<std::uint64_t>(source.textLength);
    const auto at = static_cast<std::uint64_t>(source.textOffset);
    if (length != theirs.size() || at + length > sourceDat.size() || !sourceDat.seek(at)) {
        return false;
    }
    std::vector<std::uint8_t> mine(theirs.size());
    return sourceDat.read(reinterpret_cast<char*>(mine.data()), mine.size()) == mine.size() &&
           mine == theirs;
}

// The source's reader pairs of the messages found (in .fti order), read from its .xti; two
// zero bytes where it holds none.
Status ReadSourcePairs(const fs::path& area, const std::string& packetId,
                       std::vector<std::pair<std::int64_t, XtiRecord>>& pairs) {
    const auto xtiPath = PacketFile(area, packetId, ".xti");
    if (!xtiPath) return Status::Ok();
    InputFile xti(*xtiPath);
    for (auto& [record, pair] : pairs) {
        const auto at = static_cast<std::uint64_t>(record) * kXtiRecordSize;
        if (at + kXtiRecordSize > xti.size()) break;
        if (!xti.seek(at) || ReadXtiRecord(xti, pair) == ReadResult::Failed) {
            return Status::IoFail("cannot read " + xtiPath->string());
        }
    }
    return Status::Ok();
}

// A message's text as a span of its .dat; none when its offset or length cannot be told.
std::optional<SourceOverlap::Span> TextSpan(const Message& m) {
    if (m.textOffset < 0 || m.textLength < 0) return std::nullopt;
    return SourceOverlap::Span{static_cast<std::uint64_t>(m.textOffset),
                               static_cast<std::uint64_t>(m.textLength)};
}

// The source's areas in .mix order, each counted with the messages of it left out.
std::vector<SourceAreaCount> CountAreas(const std::vector<Message>& source,
                                        const std::vector<bool>& leftOut) {
    std::vector<SourceAreaCount> areas;
    for (const auto& m : source) {
        const std::string_view padded(m.key.data(), kAreaNumberWidth);
        const std::string number(padded.substr(0, padded.find('\0')));
        // The messages come area by area: the last area is nearly always the one.
        auto it = !areas.empty() && areas.back().number == number
                      ? areas.end() - 1
                      : std::find_if(areas.begin(), areas.end(),
                                     [&](const SourceAreaCount& a) { return a.number == number; });
        if (it == areas.end()) it = areas.insert(areas.end(), SourceAreaCount{number, 0, 0});
        ++it->messages;
        if (!leftOut.empty() && leftOut[static_cast<std::size_t>(m.record)]) ++it->leftOut;
    }
    return areas;
}

}  // namespace

AlreadyMergedResult SourceAlreadyMerged(const fs::path& sourceArea, const fs::path& destinationArea,
                                        const std::string& packetId,
                                        const std::function<Status()>& beforeTexts,
                                        const StreamedTexts& streamedTexts) {
    AlreadyMergedResult result;
    // The source's user tells which of its messages count as personal in its areas' counts.
    PacketUser user;
    if (const auto inf = PacketFile(sourceArea, packetId, ".inf")) {
        result.status = user.read(*inf);
        if (!result.status) return result;
    }
    // The source is held (its keys), the destination only walked: it is the big one.
    std::vector<Message> source;
    result.status = ForEachMessage(
        sourceArea, packetId, [&source](Message&& m) { source.push_back(std::move(m)); }, &user);
    if (!result.status) return result;
    result.sourceMessages = static_cast<std::int64_t>(source.size());
    // The source's messages by key, each to be matched by a message of its own.
    std::unordered_map<std::string_view, std::vector<const Message*>> waiting;
    for (const auto& m : source) waiting[m.key].push_back(&m);
    // By the records alone first: most sources share none with the destination, and are told
    // apart without a text read. The destination's messages whose records match wait for their
    // texts (a few dozen bytes each, never more than the source's share of the destination).
    struct Candidate {
        std::string_view key;  // the source's copy of it
        std::int64_t record = 0;
        Message texts;         // its text offset and length (no key)
    };
    std::vector<Candidate> candidates;
    std::int64_t destinationMessages = 0;
    result.status = ForEachMessage(destinationArea, packetId, [&](Message&& m) {
        ++destinationMessages;
        const auto it = waiting.find(m.key);
        if (it == waiting.end() || m.textOffset < 0 || m.textLength < 0) return;
        Candidate c{it->first, m.record, {}};
        c.texts.textOffset = m.textOffset;
        c.texts.textLength = m.textLength;
        candidates.push_back(std::move(c));
    });
    if (!result.status) return result;
    result.destinationMessages = destinationMessages;
    result.areas = CountAreas(source, {});
    if (candidates.empty()) return result;
    const auto sourceDat = PacketFile(sourceArea, packetId, ".dat");
    const auto destinationDat = PacketFile(destinationArea, packetId, ".dat");
    if (!sourceDat || !destinationDat) return result;
    // The texts in the order they lie, so that those still in the archive are inflated once,
    // front to back, and never written out.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& x, const Candidate& y) {
        return x.texts.textOffset < y.texts.textOffset;
    });
    std::unique_ptr<TextSource> streamed = streamedTexts ? streamedTexts() : nullptr;
    if (!streamed && beforeTexts) {
        result.status = beforeTexts();
        if (!result.status) return result;
    }
    InputFile sourceTexts(*sourceDat);
    InputFile destinationTexts(*destinationDat);
    std::uint64_t readTo = 0;  // of the streamed texts
    Status streamStatus = Status::Ok();
    std::vector<std::uint8_t> theirs;  // the text of the candidate, or of the one before
    std::int64_t lastOffset = -1;
    std::int64_t lastLength = -1;
    std::vector<std::pair<const Message*, std::int64_t>> found;  // and the destination's record
    for (const auto& c : candidates) {
        auto& list = waiting.find(c.key)->second;
        if (list.empty()) continue;
        // The text read once, whatever the number of the source's copies to compare: from the
        // archive where it is still there, else from the file (the part appended by this run).
        const auto end = static_cast<std::uint64_t>(c.texts.textOffset + c.texts.textLength);
        const bool inArchive = streamed && end <= streamed->size();
        if (inArchive && c.texts.textOffset == lastOffset && c.texts.textLength == lastLength) {
            // Two records of one text: read already.
        } else if (inArchive) {
            lastOffset = -1;
            if (!ReadStreamedText(*streamed, c.texts, readTo, theirs, streamStatus)) {
                if (!streamStatus) break;
                continue;
            }
        } else if (streamed && static_cast<std::uint64_t>(c.texts.textOffset) < streamed->size()) {
            continue;  // across the end of what the archive holds: no text of ours
        } else if (!ReadFileText(destinationTexts, c.texts, theirs)) {
            continue;
        }
        lastOffset = c.texts.textOffset;
        lastLength = c.texts.textLength;
        const auto same = std::find_if(list.begin(), list.end(), [&](const Message* s) {
            return SameAs(sourceTexts, *s, theirs);
        });
        if (same == list.end()) continue;
        found.emplace_back(*same, c.record);
        list.erase(same);
    }
    if (!streamStatus) {
        result.status = streamStatus;
        return result;
    }
    if (sourceTexts.failed() || destinationTexts.failed()) {
        result.status = Status::IoFail("cannot read the texts of " + sourceArea.string() + " or " +
                                       destinationArea.string());
        return result;
    }
    if (found.empty()) return result;

    // In the source's order, as the pass meets them.
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.first->record < b.first->record; });
    std::vector<std::pair<std::int64_t, XtiRecord>> pairs;
    for (const auto& [s, d] : found) pairs.emplace_back(s->record, XtiRecord{});
    result.status = ReadSourcePairs(sourceArea, packetId, pairs);
    if (!result.status) return result;
    std::vector<bool> leftOut(source.size(), false);
    std::vector<SourceOverlap::Span> leftOutTexts, keptTexts;
    for (std::size_t i = 0; i < found.size(); ++i) {
        const Message& s = *found[i].first;
        leftOut[static_cast<std::size_t>(s.record)] = true;
        if (const auto span = TextSpan(s)) leftOutTexts.push_back(*span);
        result.overlap.add({s.record, found[i].second, pairs[i].second, s.personal,
                            s.key.substr(0, kAreaNumberWidth)});
    }
    for (const auto& m : source) {
        if (leftOut[static_cast<std::size_t>(m.record)]) continue;
        if (const auto span = TextSpan(m)) keptTexts.push_back(*span);
    }
    result.overlap.finish(std::move(leftOutTexts), std::move(keptTexts));
    result.areas = CountAreas(source, leftOut);
    result.merged = found.size() == source.size() && !source.empty();
    return result;
}

}  // namespace velmora
