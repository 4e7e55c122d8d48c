// SPDX-License-Identifier: GPL-3.0-or-later
#include "merge/AlreadyMerged.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/FolderFiles.h"
#include "packet/FtiRecord.h"
#include "packet/InfAreaRecord.h"
#include "packet/MixRecord.h"
#include "packet/RecordIo.h"

namespace fs = std::filesystem;

namespace velmora {
namespace {

constexpr std::size_t kCompareChunk = 64 * 1024;  // bytes of each text compared at a time
static_assert(kCompareChunk > 0);
constexpr std::size_t kKeySize = kAreaNumberWidth + kFtiRecordSize;

struct Message {
    std::string key;  // area number and .fti record with its text offset blanked
    std::int64_t textOffset = 0;
    std::int64_t textLength = 0;
};

std::optional<fs::path> PacketFile(const fs::path& area, const std::string& packetId,
                                   std::string_view extension) {
    const auto name = FindAreaFile(area, packetId + std::string(extension));
    if (!name) return std::nullopt;
    return area / *name;
}

// Hands every message of the packet to take, area by area as the .mix lists them, as the
// merge reads them; read as it is walked, so that a big packet costs no memory.
template <typename Take>
Status ForEachMessage(const fs::path& area, const std::string& packetId, Take take) {
    const auto mixPath = PacketFile(area, packetId, ".mix");
    const auto ftiPath = PacketFile(area, packetId, ".fti");
    if (!mixPath || !ftiPath) return Status::Fail("no .mix or .fti in " + area.string());
    InputFile mix(*mixPath);
    InputFile fti(*ftiPath);
    MixRecord group;
    for (;;) {
        const ReadResult read = ReadMixRecord(mix, group);
        if (read == ReadResult::EndOfFile) return Status::Ok();
        if (read == ReadResult::Failed) return Status::IoFail("cannot read " + mixPath->string());
        for (int i = 0; i < group.totalMessages(); ++i) {
            FtiRecord record;
            const ReadResult got = ReadFtiRecord(fti, record);
            if (got == ReadResult::Failed) {
                return Status::IoFail("cannot read " + ftiPath->string());
            }
            if (got == ReadResult::EndOfFile) return Status::Ok();  // the merge's check judges
            Message m;
            m.textOffset = record.textOffsetOverflows() ? -1 : record.textOffset();
            m.textLength = record.textLengthOverflows() ? -1 : record.textLength();
            record.setTextOffset(0);
            m.key.reserve(kKeySize);
            m.key.append(group.areaNumber());
            m.key.append(reinterpret_cast<const char*>(record.bytes().data()), kFtiRecordSize);
            take(std::move(m));
        }
    }
}

// True when the two texts hold the same bytes; false too when either cannot be read whole.
bool SameText(InputFile& sourceDat, const Message& source, InputFile& destinationDat,
              const Message& destination) {
    if (source.textOffset < 0 || destination.textOffset < 0 || source.textLength < 0) {
        return false;
    }
    const auto length = static_cast<std::uint64_t>(source.textLength);
    const auto at = static_cast<std::uint64_t>(source.textOffset);
    const auto there = static_cast<std::uint64_t>(destination.textOffset);
    if (at + length > sourceDat.size() || there + length > destinationDat.size()) return false;
    if (!sourceDat.seek(at) || !destinationDat.seek(there)) return false;
    std::vector<char> mine(kCompareChunk);
    std::vector<char> theirs(kCompareChunk);
    for (std::uint64_t left = length; left > 0;) {
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(left, kCompareChunk));
        if (sourceDat.read(mine.data(), n) != n || destinationDat.read(theirs.data(), n) != n) {
            return false;
        }
        if (!std::equal(mine.begin(), mine.begin() + static_cast<std::ptrdiff_t>(n),
                        theirs.begin())) {
            return false;
        }
        left -= n;
    }
    return true;
}

}  // namespace

AlreadyMergedResult SourceAlreadyMerged(const fs::path& sourceArea, const fs::path& destinationArea,
                                        const std::string& packetId,
                                        const std::function<Status()>& beforeTexts) {
    AlreadyMergedResult result;
    // The source is held (its keys), the destination only walked: it is the big one.
    std::vector<Message> source;
    result.status = ForEachMessage(sourceArea, packetId,
                                   [&source](Message&& m) { source.push_back(std::move(m)); });
    if (!result.status || source.empty()) return result;
    // The source's messages by key, each to be matched by a message of its own.
    std::unordered_map<std::string_view, std::vector<const Message*>> waiting;
    for (const auto& m : source) waiting[m.key].push_back(&m);
    // By the records alone first: most sources fail here, without a text read.
    std::unordered_map<std::string_view, std::size_t> offered;
    std::int64_t destinationMessages = 0;
    result.status = ForEachMessage(destinationArea, packetId, [&](Message&& m) {
        ++destinationMessages;
        if (const auto it = waiting.find(m.key); it != waiting.end()) ++offered[it->first];
    });
    if (!result.status) return result;
    for (const auto& [key, list] : waiting) {
        if (offered[key] < list.size()) return result;
    }
    const auto sourceDat = PacketFile(sourceArea, packetId, ".dat");
    const auto destinationDat = PacketFile(destinationArea, packetId, ".dat");
    if (!sourceDat || !destinationDat) return result;
    if (beforeTexts) {
        result.status = beforeTexts();
        if (!result.status) return result;
    }
    InputFile sourceTexts(*sourceDat);
    InputFile destinationTexts(*destinationDat);
    std::size_t matched = 0;
    result.status = ForEachMessage(destinationArea, packetId, [&](Message&& m) {
        const auto it = waiting.find(m.key);
        if (it == waiting.end()) return;
        auto& list = it->second;
        const auto same = std::find_if(list.begin(), list.end(), [&](const Message* s) {
            return SameText(sourceTexts, *s, destinationTexts, m);
        });
        if (same == list.end()) return;
        list.erase(same);
        ++matched;
    });
    if (!result.status) return result;
    if (sourceTexts.failed() || destinationTexts.failed()) {
        result.status = Status::IoFail("cannot read the texts of " + sourceArea.string() + " or " +
                                       destinationArea.string());
        return result;
    }
    result.merged = matched == source.size();
    result.destinationMessages = destinationMessages;
    return result;
}

}  // namespace velmora
