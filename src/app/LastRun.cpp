// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/LastRun.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

#include "zip/ArchiveReader.h"
#include "base/AreaFiles.h"
#include "base/FileIdentity.h"
#include "base/FolderFiles.h"
#include "base/RecordFile.h"
#include "packet/XtiRecord.h"
#include "staging/MessageMap.h"
#include "staging/WorkAreas.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFolderName = "last-runs";
constexpr std::string_view kRecordHeading = "velmora last run 1";
// A DOS time has two seconds' steps: a reader's write that close to ours still counts as after.
constexpr std::int64_t kTimeStep = 2;

// A reader that quits late does so within hours: records of runs longer ago (of packets
// deleted or renamed since, mostly) go when another is written.
constexpr auto kKeptFor = std::chrono::hours(24 * 30);

void RemoveOldRecords(const fs::path& folder) {
    std::error_code ec;
    const auto limit = fs::file_time_type::clock::now() - kKeptFor;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code timeError;
        const auto written = fs::last_write_time(it->path(), timeError);
        if (!timeError && written < limit) RemoveQuietly(it->path());
    }
}

// The packet's path as a file name: FNV-1a, 64 bits.
std::string KeyOf(const std::string& path) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : path) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char key[17];
    std::snprintf(key, sizeof key, "%016llx", static_cast<unsigned long long>(hash));
    return key;
}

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

struct Record {
    std::string archive;
    std::int64_t before = 0;
    std::int64_t after = 0;
    std::int64_t writtenAt = 0;
    Member mix, fti, xti;
};

std::optional<Record> ReadRecord(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string heading;
    Record r;
    if (!std::getline(in, heading) || heading != kRecordHeading) return std::nullopt;
    if (!GetRecordField(in, r.archive)) return std::nullopt;
    if (!(in >> r.before >> r.after >> r.writtenAt >> r.mix.size >> r.mix.crc >> r.fti.size >>
          r.fti.crc >> r.xti.size >> r.xti.crc)) {
        return std::nullopt;
    }
    return r;
}

std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

LastRun::LastRun(const fs::path& stateFolder, const fs::path& archive)
    : archive_(archive.empty() ? archive : ResolvedPacketPath(archive)),
      folder_(stateFolder / kFolderName) {
    const std::string key = KeyOf(archive_.string());
    record_ = folder_ / (key + ".run");
    map_ = folder_ / (key + ".map");
    marks_ = folder_ / (key + ".xti");
    mapScratch_ = folder_ / (std::string(kScratchPrefix) + key + ".map");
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
    RemoveQuietly(map_);
    RemoveQuietly(marks_);
}

void LastRun::record(std::int64_t before, std::int64_t after, const fs::path& work2,
                     const std::string& packetId) {
    // The record goes first: a map or marks of another run never pass for this one's.
    forget();
    std::error_code ec;
    if (archive_.empty() || before == after) {
        RemoveQuietly(mapScratch_);
        return;
    }
    const Members members = MembersOf(archive_, packetId);
    const auto xti = FindAreaFile(work2, packetId + ".xti");
    // Not through RenameFile and CopyWholeFile, which the fault hook fails: the record is no
    // step of the run.
    bool kept = members.mix && members.fti && members.xti && xti;
    if (kept) fs::rename(mapScratch_, map_, ec);
    if (kept && !ec) {
        fs::copy_file(work2 / *xti, marks_, fs::copy_options::overwrite_existing, ec);
    }
    if (!kept || ec) {
        RemoveQuietly(mapScratch_);
        forget();
        return;
    }
    std::ostringstream out;
    out << kRecordHeading << '\n';
    PutRecordField(out, archive_.string());
    out << '\n'
        << before << ' ' << after << ' ' << Now() << '\n'
        << members.mix->size << ' ' << members.mix->crc << ' ' << members.fti->size << ' '
        << members.fti->crc << ' ' << members.xti->size << ' ' << members.xti->crc << '\n';
    if (!WriteRecordFile(record_, out.str())) forget();
    RemoveOldRecords(folder_);
}

Status LastRun::mend(const fs::path& work2, const std::string& packetId, bool& mended) const {
    mended = false;
    const auto recorded = ReadRecord(record_);
    if (!recorded || recorded->archive != archive_.string()) return Status::Ok();
    const Members now = MembersOf(archive_, packetId);
    // Another packet in its place (a download, a backup put back): the record is of no use.
    if (!(now.mix == recorded->mix) || !(now.fti == recorded->fti)) {
        forget();
        return Status::Ok();
    }
    // Our marks, or a reader's of the packet as it is now.
    if (!now.xti || *now.xti == recorded->xti) return Status::Ok();
    const auto pairs = [](std::int64_t messages) {
        return static_cast<std::uint64_t>(messages) * kXtiRecordSize;
    };
    if (now.xti->size != pairs(recorded->before) || now.xti->size == pairs(recorded->after) ||
        now.xtiModified + kTimeStep < recorded->writtenAt) {
        return Status::Ok();
    }
    const auto xti = FindAreaFile(work2, packetId + ".xti");
    if (!xti) return Status::Ok();
    // From here on, marks that cannot be put right would be merged onto the wrong messages.
    const auto scratch = MakeScratchFile(work2, ".xti");
    if (!scratch) return Status::IoFail("cannot create a file in " + work2.string(), errno);
    if (Status applied = ApplyMessageMap(map_, work2 / *xti, marks_, recorded->after, *scratch);
        !applied) {
        RemoveQuietly(*scratch);
        return applied.cause() == Status::Cause::Input
                   ? Status::IoFail("cannot read " + map_.string() + ": " + applied.detail())
                   : applied;
    }
    std::error_code ec;
    if (!RenameFile(*scratch, work2 / *xti, ec)) {
        RemoveQuietly(*scratch);
        return Status::IoFail("cannot put the reader's marks in place in " + work2.string(),
                              ec.value());
    }
    mended = true;
    return Status::Ok();
}

}  // namespace velmora
