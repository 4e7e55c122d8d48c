// SPDX-License-Identifier: GPL-3.0-or-later
#include "zip/HollowFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>

#include "base/AreaFiles.h"
#include "base/FaultInjector.h"
#include "base/FileIdentity.h"
#include "base/NameCase.h"
#include "base/RecordFile.h"
#include "base/TransferBuffer.h"
#include "zip/ArchiveReader.h"

namespace fs = std::filesystem;

namespace velmora {
namespace {

const std::string kRecordName = std::string(kScratchPrefix) + "hollow";
constexpr std::string_view kHeading = "velmora hollow 2";

bool StillMarked(const fs::path& area, const HollowFile& file) {
    const auto state = StateOf(area / file.file, Links::NotFollowed);
    return state && state->regular && state->identity.inode == file.inode &&
           state->size >= file.size;
}

}  // namespace

fs::path HollowFiles::Path(const fs::path& area) {
    return area / kRecordName;
}

std::vector<HollowFile> HollowFiles::Load(const fs::path& area) {
    std::vector<HollowFile> files;
    std::ifstream in(Path(area), std::ios::binary);
    std::string heading;
    if (!std::getline(in, heading) || heading != kHeading) return files;
    HollowFile file;
    while (in >> file.inode >> file.size >> file.memberSize >> file.crc &&
           file.size <= file.memberSize && GetRecordField(in, file.file) &&
           GetRecordField(in, file.archive) && GetRecordField(in, file.member)) {
        files.push_back(file);
    }
    return files;
}

Status HollowFiles::Save(const fs::path& area, const std::vector<HollowFile>& files) {
    std::ostringstream out;
    out << kHeading << '\n';
    for (const auto& file : files) {
        out << file.inode << ' ' << file.size << ' ' << file.memberSize << ' ' << file.crc;
        PutRecordField(out, file.file);
        PutRecordField(out, file.archive);
        PutRecordField(out, file.member);
        out << '\n';
    }
    return WriteRecordFile(Path(area), out.str());
}

Status HollowFiles::Mark(const fs::path& area, const HollowFile& file) {
    std::vector<HollowFile> files = Load(area);
    std::erase_if(files, [&](const HollowFile& f) { return EqualsIgnoreCase(f.file, file.file); });
    files.push_back(file);
    return Save(area, files);
}

void HollowFiles::Repoint(const fs::path& area, const std::string& archive, const std::string& file,
                          std::uint64_t memberSize, std::uint32_t crc) {
    auto hollow = Find(area, file);
    if (!hollow || memberSize < hollow->size) return;
    hollow->archive = archive;
    hollow->member = file;
    hollow->memberSize = memberSize;
    hollow->crc = crc;
    // Should this fail, the entry names the old member, which a fill then no longer finds: the
    // run fails as a changed packet, it never packs zeros.
    static_cast<void>(Mark(area, *hollow));
}

void HollowFiles::Moved(const fs::path& area, const std::string& archive) {
    std::vector<HollowFile> files = All(area);
    if (std::all_of(files.begin(), files.end(),
                    [&](const HollowFile& f) { return f.archive == archive; })) {
        return;
    }
    for (auto& file : files) file.archive = archive;
    // Should this fail, the entries name the old path, where a fill no longer finds the
    // member: the next refresh stages afresh, or the run fails as a changed packet.
    static_cast<void>(Save(area, files));
}

std::optional<HollowFile> HollowFiles::Find(const fs::path& area, std::string_view name) {
    for (const auto& file : Load(area)) {
        if (EqualsIgnoreCase(file.file, name) && StillMarked(area, file)) return file;
    }
    return std::nullopt;
}

std::vector<HollowFile> HollowFiles::All(const fs::path& area) {
    std::vector<HollowFile> files = Load(area);
    std::erase_if(files, [&](const HollowFile& f) { return !StillMarked(area, f); });
    return files;
}

Status HollowFiles::Fill(const fs::path& area, const HollowFile& file) {
    const fs::path path = area / file.file;
    const auto changed = [&] {
        return Status::Changed(file.archive + " no longer holds the " + file.member + " that " +
                               path.string() + " stands for");
    };
    ArchiveReader reader;
    if (!reader.open(file.archive)) return changed();
    const ArchiveReader::Member* member =
        reader.findUnchanged(file.member, file.memberSize, file.crc);
    if (!member || file.size > file.memberSize) return changed();
    MemberStream in = reader.openMember(*member);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return Status::IoFail("cannot open " + path.string(), errno);
    TransferBuffer buffer;
    std::uint64_t done = 0;
    int error = 0;
    bool damaged = false;
    while (done < file.size && error == 0 && !damaged) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(file.size - done, buffer.size()));
        const std::size_t got = in.read(buffer.data(), want);
        if (got != want) {
            damaged = true;
            break;
        }
        for (std::size_t put = 0; put < got && error == 0;) {
            const ssize_t n =
                FaultInjector::shouldFail(FaultPoint::Write)
                    ? (errno = FaultInjector::error(EIO), -1)
                    : ::pwrite(fd, buffer.data() + put, got - put, static_cast<off_t>(done + put));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0)
                error = n < 0 ? errno : EIO;
            else
                put += static_cast<std::size_t>(n);
        }
        done += got;
    }
    // Read on to its end, which makes the archive check the CRC.
    damaged = damaged || !in.readToEnd();
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) return Status::IoFail("cannot write " + path.string(), error);
    if (damaged)
        return Status::Fail("the member " + file.member + " of " + file.archive + " is damaged");
    std::vector<HollowFile> files = Load(area);
    std::erase_if(files, [&](const HollowFile& f) { return EqualsIgnoreCase(f.file, file.file); });
    // The file is whole now, whatever the record says: a stale entry is ignored, as its
    // inode still matches only while the record is not rewritten. Should the rewrite fail,
    // the next Fill writes the same bytes again.
    static_cast<void>(Save(area, files));
    return Status::Ok();
}

}  // namespace velmora
