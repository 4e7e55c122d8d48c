// SPDX-License-Identifier: GPL-3.0-or-later
#include "zip/MemberManifest.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

#include "base/AreaFiles.h"
#include "base/AreaIndex.h"
#include "base/FileIdentity.h"
#include "base/RecordFile.h"
#include "base/Wildcard.h"

namespace fs = std::filesystem;

namespace velmora {
namespace {

constexpr std::string_view kManifestName = "members";
constexpr std::string_view kFileTag = "F";
constexpr std::string_view kPieceTag = "P";

// Names and paths may hold any byte: blanks, control bytes and '%' are written as %XX.
std::string Escape(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= ' ' || u == '%' || u == 0x7f) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", u);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<std::string> Unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return std::nullopt;
        unsigned value = 0;
        if (std::sscanf(std::string(text.substr(i + 1, 2)).c_str(), "%2x", &value) != 1) {
            return std::nullopt;
        }
        out += static_cast<char>(value);
        i += 2;
    }
    return out;
}

}  // namespace

std::optional<FileOrigin> MemberManifest::Identify(const fs::path& file) {
    const auto state = StateOf(file, Links::NotFollowed);
    if (!state || !state->regular) return std::nullopt;
    FileOrigin origin;
    origin.file = file.filename().string();
    origin.size = state->size;
    origin.inode = static_cast<std::uint64_t>(state->identity.inode);
    origin.modifiedNs = state->modifiedNs;
    return origin;
}

void ArchivedPiece::stampArchive() {
    const auto now = MemberManifest::Identify(archive);
    archiveSize = now ? now->size : 0;
    archiveInode = now ? now->inode : 0;
    archiveModifiedNs = now ? now->modifiedNs : 0;
}

bool ArchivedPiece::archiveUnchanged() const {
    const auto now = MemberManifest::Identify(archive);
    return now && archiveSize != 0 && now->size == archiveSize && now->inode == archiveInode &&
           now->modifiedNs == archiveModifiedNs;
}

namespace {

bool SameIdentity(const FileOrigin& a, const FileOrigin& b) {
    return a.size == b.size && a.inode == b.inode && a.modifiedNs == b.modifiedNs;
}

std::uint64_t PiecesSize(const FileOrigin& origin) {
    std::uint64_t total = 0;
    for (const auto& piece : origin.pieces) total += piece.size;
    return total;
}

// A record that still holds for its file.
bool Holds(const fs::path& area, const FileOrigin& origin) {
    const auto now = MemberManifest::Identify(area / origin.file);
    return now && SameIdentity(*now, origin) && PiecesSize(origin) == origin.size;
}

}  // namespace

fs::path MemberManifest::Path(const fs::path& area) {
    return area / (std::string(kScratchPrefix) + std::string(kManifestName));
}

std::vector<FileOrigin> MemberManifest::Load(const fs::path& area) {
    std::vector<FileOrigin> origins;
    std::ifstream in(Path(area), std::ios::binary);
    std::string line;
    while (in && std::getline(in, line)) {
        std::istringstream fields(line);
        std::string tag, first, second;
        fields >> tag >> first;
        if (tag == kFileTag) {
            FileOrigin origin;
            const auto name = Unescape(first);
            if (!name || !(fields >> origin.size >> origin.inode >> origin.modifiedNs)) {
                return {};
            }
            origin.file = *name;
            origins.push_back(std::move(origin));
        } else if (tag == kPieceTag && !origins.empty()) {
            ArchivedPiece piece;
            fields >> second;
            const auto archive = Unescape(first);
            const auto member = Unescape(second);
            if (!archive || !member || !(fields >> piece.size >> piece.crc)) return {};
            int ours = 0;
            // Absent in older records: not trusted.
            piece.ours = (fields >> ours >> piece.archiveSize >> piece.archiveInode >>
                          piece.archiveModifiedNs) &&
                         ours == 1;
            JoinPoint join;
            unsigned bit = 0, unused = 0;
            if (fields >> join.compressed >> join.endByte >> join.finalHeaderByte >> bit >>
                    unused &&
                bit <= 0xff && unused <= 0xff) {
                join.finalHeaderBit = static_cast<std::uint8_t>(bit);
                join.unusedBits = static_cast<std::uint8_t>(unused);
                if (join.fits(join.compressed)) piece.join = join;
            }
            piece.archive = *archive;
            piece.member = *member;
            origins.back().pieces.push_back(std::move(piece));
        } else {
            return {};  // not ours, or cut short: trust none of it
        }
    }
    return origins;
}

void MemberManifest::Save(const fs::path& area, const std::vector<FileOrigin>& origins) {
    std::ostringstream out;
    for (const auto& origin : origins) {
        out << kFileTag << ' ' << Escape(origin.file) << ' ' << origin.size << ' ' << origin.inode
            << ' ' << origin.modifiedNs << '\n';
        for (const auto& piece : origin.pieces) {
            out << kPieceTag << ' ' << Escape(piece.archive) << ' ' << Escape(piece.member) << ' '
                << piece.size << ' ' << piece.crc << ' ' << (piece.ours ? 1 : 0) << ' '
                << piece.archiveSize << ' ' << piece.archiveInode << ' ' << piece.archiveModifiedNs;
            if (const auto& j = piece.join) {
                out << ' ' << j->compressed << ' ' << j->endByte << ' ' << j->finalHeaderByte << ' '
                    << unsigned{j->finalHeaderBit} << ' ' << unsigned{j->unusedBits};
            }
            out << '\n';
        }
    }
    static_cast<void>(WriteRecordFile(Path(area), out.str()));  // best effort: see the header
}

std::optional<FileOrigin> MemberManifest::Current(const fs::path& area, std::string_view file) {
    const auto name = FindAreaFile(area, file);
    if (!name) return std::nullopt;
    for (auto& origin : Load(area)) {
        if (origin.file == *name && Holds(area, origin)) return std::move(origin);
    }
    return std::nullopt;
}

std::map<std::string, FileOrigin> MemberManifest::CurrentAll(const fs::path& area) {
    std::map<std::string, FileOrigin> current;
    for (auto& origin : Load(area)) {
        if (Holds(area, origin)) current.emplace(origin.file, std::move(origin));
    }
    return current;
}

void MemberManifest::Record(const fs::path& area, std::vector<FileOrigin> origins) {
    std::set<std::string> replaced;
    for (const auto& origin : origins) replaced.insert(AreaIndex::Folded(origin.file));
    std::vector<FileOrigin> kept;
    for (auto& origin : Load(area)) {
        if (!replaced.count(AreaIndex::Folded(origin.file)) && Holds(area, origin)) {
            kept.push_back(std::move(origin));
        }
    }
    for (auto& origin : origins) {
        if (Holds(area, origin)) kept.push_back(std::move(origin));
    }
    Save(area, kept);
}

void MemberManifest::RecordAppended(const fs::path& area, const FileOrigin& before,
                                    const FileOrigin& appended) {
    auto now = Identify(area / before.file);
    if (!now) return;
    now->pieces = before.pieces;
    now->pieces.insert(now->pieces.end(), appended.pieces.begin(), appended.pieces.end());
    Record(area, {std::move(*now)});
}

void RecordExtracted(const fs::path& area, const fs::path& archive,
                     std::vector<std::pair<std::string, ArchivedPiece>> members) {
    std::error_code ec;
    const auto where = fs::absolute(archive, ec);
    if (ec || members.empty()) return;
    const AreaIndex present(area);
    ArchivedPiece stamped;
    stamped.archive = where.string();
    stamped.stampArchive();
    std::vector<FileOrigin> origins;
    for (auto& [name, piece] : members) {
        const auto file = present.find(name);
        auto origin = file ? MemberManifest::Identify(area / *file) : std::nullopt;
        if (!origin) continue;
        piece.archive = stamped.archive;
        piece.archiveSize = stamped.archiveSize;
        piece.archiveInode = stamped.archiveInode;
        piece.archiveModifiedNs = stamped.archiveModifiedNs;
        origin->pieces = {std::move(piece)};
        origins.push_back(std::move(*origin));
    }
    MemberManifest::Record(area, std::move(origins));
}

}  // namespace velmora
