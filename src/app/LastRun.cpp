// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/LastRun.h"

#include <cerrno>
#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/AreaFiles.h"
#include "base/FileIdentity.h"
#include "base/Fnv1a.h"
#include "base/FolderFiles.h"
#include "base/RecordFile.h"
#include "packet/XtiRecord.h"
#include "staging/MessageMap.h"
#include "staging/WorkAreas.h"
#include "zip/ArchiveReader.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFolderName = "last-runs";
constexpr std::string_view kRecordHeading = "velmora last runs 2";
// Runs kept in a chain: those since the reader last wrote its marks, while it stays open.
constexpr std::size_t kMaxGenerations = 8;
// A DOS time has two seconds' steps: a reader's write that close to ours still counts as after.
constexpr std::int64_t kTimeStep = 2;

// A reader that quits late does so within hours or days: records last written longer ago (of
// packets deleted or renamed since, mostly) go when another is written.
constexpr auto kKeptFor = std::chrono::hours(24 * 30);

void RemoveOldRecords(const fs::path& folder) {
    std::error_code ec;
    const auto limit = fs::file_time_type::clock::now() - kKeptFor;
    std::vector<std::string> oldKeys;
    std::vector<fs::path> oldScratch;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code timeError;
        const auto written = fs::last_write_time(it->path(), timeError);
        if (timeError || written >= limit) continue;
        const std::string name = it->path().filename().string();
        // A record goes with its runs' files, which stay as old as their run while it is kept.
        if (it->path().extension() == ".run") oldKeys.push_back(it->path().stem().string() + ".");
        if (IsScratchName(name)) oldScratch.push_back(it->path());
    }
    for (const auto& file : oldScratch) RemoveQuietly(file);
    if (oldKeys.empty()) return;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        for (const auto& key : oldKeys) {
            if (name.rfind(key, 0) == 0) RemoveQuietly(it->path());
        }
    }
}

// The packet's path as a file name: FNV-1a, 64 bits.
std::string KeyOf(const std::string& path) { return Hex64(Fnv1a(path)); }

struct Member {
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
    bool operator==(const Member&) const = default;
};

struct Members {
    std::optional<Member> mix, fti, xti;
    std::int64_t xtiModified = 0;
};

Members MembersOf(const fs::path& archive, const std::string& packetId) {
    Members members;
    ArchiveReader reader;
    if (!reader.open(archive)) return members;
    const auto take = [&](const char* extension) -> std::optional<Member> {
        const auto* member = reader.find(packetId + extension);
        if (!member) return std::nullopt;
        return Member{member->size, member->crc};
    };
    members.mix = take(".mix");
    members.fti = take(".fti");
    members.xti = take(".xti");
    if (const auto* xti = reader.find(packetId + ".xti")) members.xtiModified = xti->modified;
    return members;
}

// One run that rewrote the packet: its id (naming its map and marks), the messages before and
// after, when, and the members it wrote.
struct Generation {
    std::int64_t id = 0;
    std::int64_t before = 0;
    std::int64_t after = 0;
    std::int64_t writtenAt = 0;
    Member mix, fti, xti;
};

struct Record {
    std::string archive;
    std::vector<Generation> runs;  // oldest first
};

std::optional<Record> ReadRecord(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string heading;
    Record r;
    std::size_t count = 0;
    if (!std::getline(in, heading) || heading != kRecordHeading) return std::nullopt;
    if (!GetRecordField(in, r.archive) || !(in >> count) || count == 0 || count > kMaxGenerations) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < count; ++i) {
        Generation g;
        if (!(in >> g.id >> g.before >> g.after >> g.writtenAt >> g.mix.size >> g.mix.crc >>
              g.fti.size >> g.fti.crc >> g.xti.size >> g.xti.crc)) {
            return std::nullopt;
        }
        r.runs.push_back(g);
    }
    return r;
}

std::string RecordText(const Record& r) {
    std::ostringstream out;
    out << kRecordHeading << '\n';
    PutRecordField(out, r.archive);
    out << '\n' << r.runs.size() << '\n';
    for (const auto& g : r.runs) {
        out << g.id << ' ' << g.before << ' ' << g.after << ' ' << g.writtenAt << ' ' << g.mix.size
            << ' ' << g.mix.crc << ' ' << g.fti.size << ' ' << g.fti.crc << ' ' << g.xti.size << ' '
            << g.xti.crc << '\n';
    }
    return out.str();
}

std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

LastRun::LastRun(const fs::path& stateFolder, const fs::path& archive)
    : archive_(archive.empty() ? archive : ResolvedPacketPath(archive)),
      folder_(stateFolder / kFolderName),
      key_(KeyOf(archive_.string())) {
    record_ = folder_ / (key_ + ".run");
    mapScratch_ = folder_ / (std::string(kScratchPrefix) + key_ + ".map");
}

fs::path LastRun::runFile(std::int64_t id, std::string_view extension) const {
    return folder_ / (key_ + "." + std::to_string(id) + std::string(extension));
}

std::optional<fs::path> LastRun::mapScratch() const {
    if (archive_.empty()) return std::nullopt;
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec) return std::nullopt;
    return mapScratch_;
}

void LastRun::forget() const {
    RemoveQuietly(record_);
    removeRunFiles({});
}

void LastRun::removeRunFiles(const std::vector<std::int64_t>& kept) const {
    std::error_code ec;
    const std::string prefix = key_ + ".";
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0 || it->path() == record_) continue;
        bool keep = false;
        for (const auto id : kept) {
            keep = keep || it->path() == runFile(id, ".map") || it->path() == runFile(id, ".xti");
        }
        if (!keep) RemoveQuietly(it->path());
    }
}

void LastRun::begin(const std::string& packetId, bool mended) {
    chained_ = false;
    if (mended || archive_.empty()) return;
    const auto recorded = ReadRecord(record_);
    if (!recorded || recorded->archive != archive_.string()) return;
    // The packet as the last run wrote it, no reader's marks since: this run goes on the chain.
    const Members now = MembersOf(archive_, packetId);
    const Generation& last = recorded->runs.back();
    chained_ = now.mix == last.mix && now.fti == last.fti && now.xti == last.xti;
}

void LastRun::record(std::int64_t before, std::int64_t after, const fs::path& work2,
                     const std::string& packetId) {
    auto recorded = ReadRecord(record_);
    Record r{archive_.string(), {}};
    if (chained_ && recorded && recorded->archive == r.archive) r.runs = std::move(recorded->runs);
    // The record goes first: a map or marks of another run never pass for this one's.
    RemoveQuietly(record_);
    const Members members = MembersOf(archive_, packetId);
    const auto xti = FindAreaFile(work2, packetId + ".xti");
    Generation g;
    g.id = r.runs.empty() ? 1 : r.runs.back().id + 1;
    // Not through RenameFile and CopyWholeFile, which the fault hook fails: the record is no
    // step of the run.
    std::error_code ec;
    bool kept =
        !archive_.empty() && before != after && members.mix && members.fti && members.xti && xti;
    if (kept) fs::rename(mapScratch_, runFile(g.id, ".map"), ec);
    if (kept && !ec) {
        fs::copy_file(work2 / *xti, runFile(g.id, ".xti"), fs::copy_options::overwrite_existing,
                      ec);
    }
    RemoveQuietly(mapScratch_);
    if (!kept || ec) {
        forget();
        return;
    }
    g.before = before;
    g.after = after;
    g.writtenAt = Now();
    g.mix = *members.mix;
    g.fti = *members.fti;
    g.xti = *members.xti;
    r.runs.push_back(g);
    if (r.runs.size() > kMaxGenerations) r.runs.erase(r.runs.begin());
    std::vector<std::int64_t> ids;
    for (const auto& run : r.runs) ids.push_back(run.id);
    removeRunFiles(ids);
    if (!WriteRecordFile(record_, RecordText(r))) forget();
    RemoveOldRecords(folder_);
}

Status LastRun::mend(const fs::path& work2, const std::string& packetId, bool& mended) const {
    mended = false;
    const auto recorded = ReadRecord(record_);
    if (!recorded || recorded->archive != archive_.string()) return Status::Ok();
    const Generation& last = recorded->runs.back();
    const Members now = MembersOf(archive_, packetId);
    // Another packet in its place (a download, a backup put back): the record is of no use.
    if (!(now.mix == last.mix) || !(now.fti == last.fti)) {
        forget();
        return Status::Ok();
    }
    // Our marks, or a reader's of the packet as it is now.
    const auto pairs = [](std::int64_t messages) {
        return static_cast<std::uint64_t>(messages) * kXtiRecordSize;
    };
    if (!now.xti || *now.xti == last.xti || now.xti->size == pairs(last.after)) {
        return Status::Ok();
    }
    // The run the reader's marks are of: the latest whose packet before had their length, the
    // reader having opened the packet before it and written after it.
    std::size_t from = recorded->runs.size();
    for (std::size_t i = recorded->runs.size(); i-- > 0;) {
        const Generation& g = recorded->runs[i];
        if (now.xti->size == pairs(g.before) && now.xtiModified + kTimeStep >= g.writtenAt) {
            from = i;
            break;
        }
    }
    if (from == recorded->runs.size()) return Status::Ok();
    const auto xti = FindAreaFile(work2, packetId + ".xti");
    if (!xti) return Status::Ok();
    // A run's files gone (removed as too old, or by hand): nothing to mend by.
    for (std::size_t i = from; i < recorded->runs.size(); ++i) {
        std::error_code ec;
        const std::int64_t id = recorded->runs[i].id;
        if (!fs::is_regular_file(runFile(id, ".map"), ec) ||
            !fs::is_regular_file(runFile(id, ".xti"), ec)) {
            return Status::Ok();
        }
    }
    // From here on, marks that cannot be put right would be merged onto the wrong messages:
    // through each run's map in turn, the messages each added taking the marks it wrote.
    fs::path marks = work2 / *xti;
    std::vector<fs::path> scratches;
    const auto cleanUp = [&scratches] {
        for (const auto& file : scratches) RemoveQuietly(file);
    };
    for (std::size_t i = from; i < recorded->runs.size(); ++i) {
        const Generation& g = recorded->runs[i];
        const auto scratch = MakeScratchFile(work2, ".xti");
        if (!scratch) {
            cleanUp();
            return Status::IoFail("cannot create a file in " + work2.string(), errno);
        }
        scratches.push_back(*scratch);
        if (Status applied = ApplyMessageMap(runFile(g.id, ".map"), marks, runFile(g.id, ".xti"),
                                             g.after, *scratch);
            !applied) {
            cleanUp();
            return applied.cause() == Status::Cause::Input
                       ? Status::IoFail("cannot read the record of a run: " + applied.detail())
                       : applied;
        }
        marks = *scratch;
    }
    std::error_code ec;
    if (!RenameFile(marks, work2 / *xti, ec)) {
        cleanUp();
        return Status::IoFail("cannot put the reader's marks in place in " + work2.string(),
                              ec.value());
    }
    scratches.pop_back();
    cleanUp();
    mended = true;
    return Status::Ok();
}

}  // namespace velmora
