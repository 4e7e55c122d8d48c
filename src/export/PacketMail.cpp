// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/PacketMail.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

#include "base/FaultInjector.h"
#include "base/Interruption.h"
#include "export/MailHeaders.h"
#include "packet/RecordIo.h"
#include "staging/PacketNames.h"
#include "zip/ArchiveControl.h"

namespace velmora {
namespace {

constexpr std::size_t kTextPiece = std::size_t{64} << 10;
// The .dat is read a window at a time: the texts of many messages at once.
constexpr std::size_t kDatWindow = std::size_t{1} << 20;
// A piece that starts a fresh window must fit into it whole.
static_assert(kDatWindow >= kTextPiece);

}  // namespace

PacketMail::~PacketMail() {
    if (dat_ >= 0) ::close(dat_);
}

Status PacketMail::failure(const std::string& what) const {
    return Status::Fail(archive_.string() + ": " + what);
}

// Everything kept from an earlier packet is dropped first, so one object can open several archives
// in turn. The order after that matters: unpack, check, read .inf and .mix, and only then open the
// files that stay open.
Status PacketMail::open(const std::filesystem::path& archive, const std::filesystem::path& folder,
                        const Unpacked& unpacked) {
    archive_ = archive;
    info_ = PacketInfo();
    fti_.close();
    xti_.close();
    if (dat_ >= 0) ::close(dat_);
    // Marked closed at once, because a failure further down returns early and the destructor would
    // otherwise close the same descriptor again.
    dat_ = -1;
    // An empty window forces the next datBytes to read; otherwise it could hand out bytes of the
    // former packet's .dat.
    windowLength_ = 0;
    packetId_ = PacketId(archive.filename().string());
    std::error_code ec;
    // The whole folder goes, with whatever it holds, so it must be a scratch folder. Only the
    // error of creating it counts, as the next call sets ec anew.
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder, ec);
    if (ec) return Status::Fail("cannot create " + folder.string() + ": " + ec.message());

    ArchiveControl control;
    if (unpacked) control.setUnpackProgress(unpacked);
    control.setArchive(archive);
    control.setFolder(folder);
    control.setFileSpec("*.*");
    const std::vector<std::string> names{packetId_ + ".inf", packetId_ + ".mix", packetId_ + ".fti",
                                         packetId_ + ".xti", packetId_ + ".dat"};
    if (Status done = control.extractNamed(names); !done) return done;

    // The check comes before any member is used: below, .inf, .mix, .fti and .dat are dereferenced
    // without a test, and only .xti is asked whether it is there.
    const PacketCheckResult check = CheckPacket(folder, packetId_);
    if (check.blocksEngines()) return failure("not a sound packet: " + check.summary());
    members_ = check.members;

    InputFile inf(*members_.inf);
    InfHeader header;
    if (ReadInfHeader(inf, header) != ReadResult::Record) return failure("cannot read its .inf");
    info_.setHeader(header);
    InfAreaRecord area;
    while (ReadAreaRecord(inf, area) == ReadResult::Record) info_.addArea(area);
    InputFile mix(*members_.mix);
    MixRecord group;
    while (ReadMixRecord(mix, group) == ReadResult::Record) info_.addGroup(group);
    // The two loops above stop at the end of a file and at a read error alike; the files
    // themselves tell which it was.
    if (inf.failed() || mix.failed()) return failure("cannot read its .inf or .mix");

    return openFiles();
}

// Nothing is unpacked or checked again: the copy opens the same files in the scratch folder, which
// must still be there. It has its own file positions and its own window, so the two readings do
// not disturb each other.
Status PacketMail::openCopy(const PacketMail& other) {
    archive_ = other.archive_;
    packetId_ = other.packetId_;
    info_ = other.info_;
    members_ = other.members_;
    return openFiles();
}

Status PacketMail::openFiles() {
    if (Status opened = fti_.open(*members_.fti); !opened) return opened;
    dat_ = ::open(members_.dat->c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (dat_ < 0 || ::fstat(dat_, &st) != 0) {
        // errno is saved before the message is put together, since building strings may change it.
        const int error = errno;
        return Status::IoFail("cannot read " + members_.dat->string(), error);
    }
    // The size is taken once; readText measures every text against it and datBytes reads no
    // further.
    datSize_ = static_cast<std::uint64_t>(st.st_size);
    // A packet may lack an .xti; xti_ then stays closed and readGroup hands out empty marks.
    if (members_.xti) {
        if (Status opened = xti_.open(*members_.xti); !opened) return opened;
    }
    return Status::Ok();
}

std::string PacketMail::hostDomain() const {
    // The point does not count here: zone, net and node all zero mean that there is no address.
    if (info_.hostZone() == 0 && info_.hostNet() == 0 && info_.hostNode() == 0) return {};
    return FtnDomain(info_.hostZone(), info_.hostNet(), info_.hostNode(), info_.hostPoint());
}

// Groups lie one after another in the .fti, so a group starts after the messages of all groups
// before it: with groups of 10, 5 and 7, group 2 starts at record 15, in the .xti as well. visit
// may call readText, which uses only the .dat and leaves these positions alone. group must be a
// valid index.
Status PacketMail::readGroup(std::size_t group, const Visit& visit) {
    std::uint64_t first = 0;
    for (std::size_t g = 0; g < group; ++g) {
        first += static_cast<std::uint64_t>(info_.groups()[g].messages);
    }
    const std::int64_t count = info_.groups()[group].messages;
    if (Status sought = fti_.seek(first * kFtiRecordSize); !sought) return sought;
    // An .xti that ends before this group's first record is treated like a missing one.
    const bool withXti = xti_.isOpen() && first * kXtiRecordSize < xti_.size();
    if (withXti) {
        if (Status sought = xti_.seek(first * kXtiRecordSize); !sought) return sought;
    }
    bool xtiEnded = !withXti;
    // One record serves the whole group, so the reference given to visit holds only until visit
    // returns.
    FtiRecord record;
    for (std::int64_t k = 0; k < count; ++k) {
        const ReadResult got = ReadFtiRecord(fti_, record);
        if (got == ReadResult::Failed) return failure("cannot read its .fti");
        if (got == ReadResult::EndOfFile) break;  // the check lets nothing short through
        XtiRecord xti;
        if (!xtiEnded) {
            const ReadResult marks = ReadXtiRecord(xti_, xti);
            if (marks == ReadResult::Failed) return failure("cannot read its .xti");
            if (marks == ReadResult::EndOfFile) {
                // Clears whatever a short read may have left; the later messages of the group get
                // fresh empty marks without another read.
                xti = XtiRecord();
                xtiEnded = true;
            }
        }
        if (Status done = visit(record, xti); !done) return done;
    }
    return Status::Ok();
}

// got may be less than n at the window's end. With a window of 1048576 bytes from 0, offset
// 1000000 and n 65536 give 48576 bytes, and the caller's next call loads a new window at 1048576.
// The pointer holds until a window is loaded again.
const char* PacketMail::datBytes(std::uint64_t offset, std::size_t n, std::size_t& got) {
    if (offset < windowStart_ || offset >= windowStart_ + windowLength_) {
        window_.resize(kDatWindow);
        windowStart_ = offset;
        windowLength_ = 0;
        // pread may return less than asked, so the loop goes on until the window is full or the
        // file's known end is reached.
        while (windowLength_ < kDatWindow && windowStart_ + windowLength_ < datSize_) {
            if (FaultInjector::shouldFail(FaultPoint::Read)) {
                errno = FaultInjector::error(EIO);
                return nullptr;
            }
            const ssize_t read =
                ::pread(dat_, window_.data() + windowLength_, kDatWindow - windowLength_,
                        static_cast<off_t>(windowStart_ + windowLength_));
            // A signal alone does not end the read; it is tried again unless an interruption was
            // asked for.
            if (read < 0 && errno == EINTR && !Interruption::requested()) continue;
            // Zero bytes before datSize_ mean that the file has become shorter since it was
            // opened, which counts as a failure too.
            if (read <= 0) return nullptr;
            windowLength_ += static_cast<std::size_t>(read);
        }
    }
    const std::size_t at = static_cast<std::size_t>(offset - windowStart_);
    got = std::min(n, windowLength_ - at);
    return window_.data() + at;
}

Status PacketMail::readText(const FtiRecord& record,
                            const std::function<void(std::string_view)>& piece) {
    std::uint64_t offset = static_cast<std::uint64_t>(record.textOffset());
    std::uint64_t left = static_cast<std::uint64_t>(record.textLength());
    // A text may end exactly at the file's end: offset 900 and length 100 pass in a .dat of 1000
    // bytes.
    if (offset + left > datSize_) return failure("a text runs past the end of its .dat");
    while (left > 0) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(left, kTextPiece));
        std::size_t got = 0;
        const char* bytes = datBytes(offset, want, got);
        // Zero bytes must stop the loop as well, because left would never shrink.
        if (!bytes || got == 0) {
            const int error = errno;
            return Status::IoFail("cannot read " + members_.dat->string(), error);
        }
        // The view points into the window, so piece must use or copy the bytes before it returns.
        piece(std::string_view(bytes, got));
        offset += got;
        left -= got;
    }
    return Status::Ok();
}

}  // namespace velmora
