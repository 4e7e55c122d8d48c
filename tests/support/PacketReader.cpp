// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/PacketReader.h"

#include <algorithm>
#include <stdexcept>

#include "base/InputFile.h"
#include "base/NameCase.h"
#include "packet/RecordIo.h"
#include "support/PacketBuilder.h"
#include "support/TempDir.h"

namespace velmora::test {
namespace {

// Rebuilds a packet from its member files so that tests can compare content rather than layout.
// The .mix drives the walk: each of its records says how many .fti records to take next, and each
// .fti record locates its text in the .dat, which is loaded whole. An archive is unpacked to a
// scratch folder and takes the same path. The results can then be flattened into strings, in
// stored order or sorted.
std::filesystem::path find(const std::filesystem::path& folder, const std::string& name) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (EqualsIgnoreCase(entry.path().filename().string(), name)) return entry.path();
    }
    return {};
}

std::filesystem::path require(const std::filesystem::path& folder, const std::string& name) {
    auto p = find(folder, name);
    if (p.empty()) throw std::runtime_error("missing member " + name);
    return p;
}

}  // namespace

LogicalPacket ReadPacketFolder(const std::filesystem::path& folder, const std::string& id) {
    LogicalPacket p;
    InputFile inf(require(folder, id + ".inf"));
    if (ReadInfHeader(inf, p.header) != ReadResult::Record) throw std::runtime_error("short .inf");
    // Area records follow the header in the same open file, so the header has to be read first.
    InfAreaRecord area;
    while (ReadAreaRecord(inf, area) == ReadResult::Record) p.areas.push_back(area);

    const std::string dat = ReadBytes(require(folder, id + ".dat"));
    p.datSize = dat.size();
    std::string xti;
    // An absent .xti is accepted, unlike the members fetched through require; hasXti tells a
    // missing file from an empty one.
    if (auto x = find(folder, id + ".xti"); !x.empty()) {
        xti = ReadBytes(x);
        p.hasXti = true;
        p.xtiSize = xti.size();
    }
    if (auto n = find(folder, "newfiles.bw"); !n.empty()) {
        p.newFiles = ReadBytes(n);
        p.hasNewFiles = true;
    }

    InputFile mix(require(folder, id + ".mix"));
    InputFile fti(require(folder, id + ".fti"));
    MixRecord mr;
    // Counts messages across all groups and is not reset per group, because the .xti is one flat
    // run of two-byte pairs.
    std::size_t k = 0;
    while (ReadMixRecord(mix, mr) == ReadResult::Record) {
        LogicalGroup g;
        g.record = mr;
        for (int i = 0; i < mr.totalMessages(); ++i) {
            LogicalMessage m;
            // The .fti is read straight on from group to group, so its records must lie in .mix
            // order.
            if (ReadFtiRecord(fti, m.record) != ReadResult::Record) {
                throw std::runtime_error(".fti shorter than the .mix announces");
            }
            const auto off = static_cast<std::size_t>(m.record.textOffset());
            const auto len = static_cast<std::size_t>(m.record.textLength());
            if (off + len > dat.size()) throw std::runtime_error("text beyond the .dat");
            m.text = dat.substr(off, len);
            // Message k owns bytes 2k and 2k+1. With a 5-byte .xti, k = 1 needs 4 bytes and gets
            // its pair; k = 2 needs 6 and keeps {0, 0} with hasXti false.
            if (2 * k + 2 <= xti.size()) {
                m.xti = {static_cast<std::uint8_t>(xti[2 * k]),
                         static_cast<std::uint8_t>(xti[2 * k + 1])};
                m.hasXti = true;
            }
            ++k;
            g.messages.push_back(m);
        }
        p.groups.push_back(std::move(g));
    }
    return p;
}

LogicalPacket ReadPacketArchive(const std::filesystem::path& archive, const std::string& id) {
    TempDir scratch;
    for (const auto& [name, bytes] : ReadZip(archive)) WriteBytes(scratch / name, bytes);
    return ReadPacketFolder(scratch.path(), id);
}

std::string Describe(const std::string& area, const LogicalMessage& m) {
    return area + "|" + m.record.from() + "|" + m.record.to() + "|" + m.record.subject() + "|" +
           std::string(m.record.date().substr(0, m.record.date().find('\0'))) + "|" +
           std::to_string(m.record.messageNumber()) + "|" + m.text + "|" +
           std::to_string(m.xti[0]) + "," + std::to_string(m.xti[1]);
}

std::vector<std::string> DescribeAll(const LogicalPacket& p) {
    std::vector<std::string> out;
    for (const auto& g : p.groups) {
        // Cuts the field at its first NUL; without one, find gives npos and the whole field is
        // kept.
        const std::string area(g.record.areaNumber().substr(0, g.record.areaNumber().find('\0')));
        for (const auto& m : g.messages) out.push_back(Describe(area, m));
    }
    return out;
}

std::vector<std::string> MessageImages(const LogicalPacket& p) {
    std::vector<std::string> out;
    for (const auto& g : p.groups) {
        for (const auto& m : g.messages) {
            FtiRecord record = m.record;
            // Clears the offset in a copy, so packets that lay out the same texts differently in
            // the .dat still compare equal.
            record.setTextOffset(0);
            std::string image(g.record.areaNumber());
            image.append(reinterpret_cast<const char*>(record.bytes().data()),
                         record.bytes().size());
            image += m.text;
            image.push_back(static_cast<char>(m.xti[0]));
            image.push_back(static_cast<char>(m.xti[1]));
            out.push_back(std::move(image));
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace velmora::test
