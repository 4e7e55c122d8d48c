// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/PacketMail.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "zip/ArchiveControl.h"
#include "packet/RecordIo.h"
#include "staging/PacketNames.h"

namespace velmora {
namespace {

constexpr std::size_t kTextPiece = std::size_t{64} << 10;

}  // namespace

Status PacketMail::failure(const std::string& what) const {
    return Status::Fail(archive_.string() + ": " + what);
}

Status PacketMail::open(const std::filesystem::path& archive, const std::filesystem::path& folder,
                        const Unpacked& unpacked) {
    archive_ = archive;
    info_ = PacketInfo();
    fti_.close();
    xti_.close();
    dat_.close();
    packetId_ = PacketId(archive.filename().string());
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder, ec);
    if (ec) return Status::Fail("cannot create " + folder.string() + ": " + ec.message());

    ArchiveControl control;
    if (unpacked) control.setUnpackProgress(unpacked);
    control.setArchive(archive);
    control.setFolder(folder);
    control.setFileSpec("*.*");
    const std::vector<std::string> names{packetId_ + ".inf", packetId_ + ".mix",
                                         packetId_ + ".fti", packetId_ + ".xti",
                                         packetId_ + ".dat"};
    if (Status done = control.extractNamed(names); !done) return done;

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
    if (inf.failed() || mix.failed()) return failure("cannot read its .inf or .mix");

    if (Status opened = fti_.open(*members_.fti); !opened) return opened;
    if (Status opened = dat_.open(*members_.dat); !opened) return opened;
    if (members_.xti) {
        if (Status opened = xti_.open(*members_.xti); !opened) return opened;
    }
    return Status::Ok();
}

std::string PacketMail::hostDomain() const {
    if (info_.hostZone() == 0 && info_.hostNet() == 0 && info_.hostNode() == 0) return {};
    std::string domain;
    if (info_.hostPoint() != 0) domain += "p" + std::to_string(info_.hostPoint()) + ".";
    return domain + "f" + std::to_string(info_.hostNode()) + ".n" +
           std::to_string(info_.hostNet()) + ".z" + std::to_string(info_.hostZone()) +
           ".fidonet.org";
}

Status PacketMail::readGroup(std::size_t group, const Visit& visit) {
    std::uint64_t first = 0;
    for (std::size_t g = 0; g < group; ++g) {
        first += static_cast<std::uint64_t>(info_.groups()[g].messages);
    }
    const std::int64_t count = info_.groups()[group].messages;
    if (Status sought = fti_.seek(first * kFtiRecordSize); !sought) return sought;
    const bool withXti = xti_.isOpen() && first * kXtiRecordSize < xti_.size();
    if (withXti) {
        if (Status sought = xti_.seek(first * kXtiRecordSize); !sought) return sought;
    }
    bool xtiEnded = !withXti;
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
                xti = XtiRecord();
                xtiEnded = true;
            }
        }
        if (Status done = visit(record, xti); !done) return done;
    }
    return Status::Ok();
}

Status PacketMail::readText(const FtiRecord& record,
                            const std::function<void(std::string_view)>& piece) {
    const std::uint64_t offset = static_cast<std::uint64_t>(record.textOffset());
    std::uint64_t left = static_cast<std::uint64_t>(record.textLength());
    if (offset + left > dat_.size()) return failure("a text runs past the end of its .dat");
    if (Status sought = dat_.seek(offset); !sought) return sought;
    buffer_.resize(kTextPiece);
    while (left > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, kTextPiece));
        const std::size_t got = dat_.read(buffer_.data(), want);
        if (dat_.failed() || got != want) return failure("cannot read its .dat");
        piece(std::string_view(buffer_.data(), got));
        left -= got;
    }
    return Status::Ok();
}

}  // namespace velmora
