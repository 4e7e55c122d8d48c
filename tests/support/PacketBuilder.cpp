// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/PacketBuilder.h"

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "packet/FtiRecord.h"
#include "packet/InfAreaRecord.h"
#include "packet/MixRecord.h"
#include "base/OutputFile.h"
#include "packet/RecordIo.h"
#include "support/TempDir.h"

namespace velmora::test {
namespace {

// Turns a PacketSpec into the files of a packet, packs them in a ZIP, and reads ZIP members back
// for checks. WritePacketFolder does the layout and returns the names in writing order;
// WritePacketArchive runs it in a scratch folder and hands the contents to WriteZip in that same
// order. Text offsets are worked out before the first record is written, since the .fti records
// hold them. A failed record write or a ZIP that cannot be written throws std::runtime_error.
std::string memberName(const PacketSpec& spec, std::string name) {
    if (spec.capitals) {
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    }
    return name;
}

std::string raw(const auto& record) {
    return std::string(reinterpret_cast<const char*>(record.bytes().data()), record.bytes().size());
}

}  // namespace

MessageSpec Msg(std::string text, std::string date) {
    MessageSpec m;
    m.text = std::move(text);
    m.date = std::move(date);
    return m;
}

AreaSpec Area(std::string number, int messages, std::string tagSeed) {
    AreaSpec a;
    a.number = number;
    // Number 3 gives TAG3; with seed b the tag is TAGb, whatever the number.
    a.tag = "TAG" + (tagSeed.empty() ? number : tagSeed);
    a.title = "Area " + number;
    for (int i = 0; i < messages; ++i) {
        MessageSpec m;
        m.number = i + 1;
        m.subject = "Subject " + number + "/" + std::to_string(i + 1);
        // A seed makes the mail another packet's: the same places, other messages.
        m.text = "Text of message " + std::to_string(i + 1) + " in area " + number +
                 (tagSeed.empty() ? "" : " (" + tagSeed + ")") + ".\r";
        // The pair comes from the message's place and the length of the number's text, so message
        // 2 of area 12 gets 2, 2. The first byte wraps to 0 at message 256.
        m.xti = {static_cast<std::uint8_t>(i + 1), static_cast<std::uint8_t>(number.size())};
        a.messages.push_back(m);
    }
    return a;
}

PacketSpec PacketOf(std::vector<AreaSpec> areas) {
    PacketSpec spec;
    spec.areas = std::move(areas);
    return spec;
}

std::vector<std::string> WritePacketFolder(const PacketSpec& spec,
                                           const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    std::vector<std::string> names;
    // Making a path also records its name, so call this once per file, in the order the members
    // are to have.
    auto file = [&](const std::string& name) {
        names.push_back(name);
        return folder / name;
    };

    InfHeader header = spec.header;
    header.setLoginName(spec.loginName);
    header.setSystemName(spec.systemName);
    // The header has kReaderFileCount places; bulletins beyond them are still written below, but
    // not named in it.
    for (std::size_t i = 0; i < spec.bulletins.size() && i < kReaderFileCount; ++i) {
        header.setReaderFile(i, spec.bulletins[i].first);
    }

    // Lay out the texts: gaps before each, optionally in reverse .fti order.
    std::vector<const MessageSpec*> order;
    for (const auto& area : spec.areas) {
        for (const auto& m : area.messages) order.push_back(&m);
    }
    std::vector<std::int32_t> offsets(order.size());
    std::string dat;
    std::vector<std::size_t> placement(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) placement[i] = i;
    if (spec.reverseDat) std::reverse(placement.begin(), placement.end());
    for (auto index : placement) {
        dat.append(spec.datGap, '~');
        // Offsets are filed by .fti index, not by place in the .dat, so the record loop can read
        // them in order. Texts of 5 and 3 bytes with a gap of 2 get offsets 2 and 9; reversed,
        // they get 7 and 2.
        offsets[index] = static_cast<std::int32_t>(dat.size());
        dat += order[index]->text;
    }

    OutputFile inf(file(memberName(spec, spec.id + ".inf")), OutputFile::Mode::Create);
    OutputFile mix(file(memberName(spec, spec.id + ".mix")), OutputFile::Mode::Create);
    OutputFile fti(file(memberName(spec, spec.id + ".fti")), OutputFile::Mode::Create);
    const auto put = [](const Status& written) {
        if (!written) throw std::runtime_error(written.detail());
    };
    put(WriteInfHeader(inf, header));
    std::string xti;
    std::size_t k = 0;
    std::int32_t ftiOffset = 0;
    for (const auto& area : spec.areas) {
        InfAreaRecord ar;
        ar.setAreaNumber(area.number);
        ar.setEchoTag(area.tag);
        ar.setTitle(area.title);
        put(WriteAreaRecord(inf, ar));
        if (area.inMix) {
            MixRecord mr;
            mr.setAreaNumber(area.number);
            mr.setTotalMessages(static_cast<int>(area.messages.size()));
            mr.setPersonalMessages(area.personal);
            // ftiOffset is at this area's first message, as it grows only in the loop below: after
            // a first area of 3 messages it is 3 * kFtiRecordSize. Messages of an area left out of
            // the .mix count too.
            mr.setFtiOffset(ftiOffset);
            put(WriteMixRecord(mix, mr));
        }
        for (const auto& m : area.messages) {
            FtiRecord fr;
            fr.setFrom(m.from);
            fr.setTo(m.to);
            fr.setSubject(m.subject);
            fr.setDate(m.date);
            fr.setMessageNumber(m.number);
            fr.setReplyTo(m.replyTo);
            fr.setReplyAt(m.replyAt);
            fr.setFlags(m.flags);
            fr.setOrigin(2, 332, 100 + m.number);
            fr.setTextOffset(offsets[k]);
            fr.setTextLength(static_cast<std::int32_t>(m.text.size()));
            put(WriteFtiRecord(fti, fr));
            xti.push_back(static_cast<char>(m.xti[0]));
            xti.push_back(static_cast<char>(m.xti[1]));
            // k runs on across areas and must follow the same nesting as the loop that filled
            // order, or records would get another message's offset.
            ++k;
            ftiOffset += static_cast<std::int32_t>(kFtiRecordSize);
        }
    }
    if (!inf.close() || !mix.close() || !fti.close()) throw std::runtime_error("write failed");
    WriteBytes(file(memberName(spec, spec.id + ".dat")), dat);
    if (spec.withXti) WriteBytes(file(memberName(spec, spec.id + ".xti")), xti);
    // An empty list still makes an empty newfiles.bw; without a list there is no file.
    if (spec.newFiles) {
        std::string text;
        for (const auto& line : *spec.newFiles) text += line + "\r\n";
        WriteBytes(file(memberName(spec, "newfiles.bw")), text);
    }
    for (const auto& [name, content] : spec.bulletins) WriteBytes(file(name), content);
    for (const auto& [name, content] : spec.extraFiles) WriteBytes(file(name), content);
    return names;
}

void WritePacketArchive(const PacketSpec& spec, const std::filesystem::path& archive) {
    TempDir scratch;
    const auto names = WritePacketFolder(spec, scratch.path());
    std::vector<std::pair<std::string, std::string>> members;
    for (const auto& name : names) members.emplace_back(name, ReadBytes(scratch / name));
    WriteZip(archive, members);
}

void WriteZip(const std::filesystem::path& archive,
              const std::vector<std::pair<std::string, std::string>>& members) {
    std::filesystem::remove(archive);
    int error = 0;
    zip_t* za = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!za) throw std::runtime_error("zip_open failed");
    for (const auto& [name, bytes] : members) {
        zip_source_t* src = nullptr;
        if (bytes.empty()) {
            src = zip_source_buffer(za, nullptr, 0, 0);
        } else {
            void* copy = std::malloc(bytes.size());
            std::memcpy(copy, bytes.data(), bytes.size());
            // libzip reads its sources only in zip_close, and the last argument makes it free the
            // buffer, so the bytes are in a malloc block it can own.
            src = zip_source_buffer(za, copy, bytes.size(), 1);
        }
        const auto index = zip_file_add(za, name.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // The archive owns the source only once it is added, so after a failure it is freed
            // here.
            zip_source_free(src);
            zip_discard(za);
            throw std::runtime_error("zip_file_add failed for " + name);
        }
    }
    // Compression and writing happen here. A failure leaves the handle open, hence the discard.
    // With no members libzip writes no file, and the old one is already removed.
    if (zip_close(za) != 0) {
        zip_discard(za);
        throw std::runtime_error("zip_close failed");
    }
}

std::vector<std::pair<std::string, std::string>> ReadZip(const std::filesystem::path& archive) {
    int error = 0;
    zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    if (!za) throw std::runtime_error("not a zip archive: " + archive.string());
    std::vector<std::pair<std::string, std::string>> members;
    const auto count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st);
        std::string bytes(static_cast<std::size_t>(st.size), '\0');
        zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
        if (f) {
            zip_fread(f, bytes.data(), st.size);
            zip_fclose(f);
        }
        members.emplace_back(st.name, bytes);
    }
    // Discarding closes the archive without writing to it, which is all that reading needs.
    zip_discard(za);
    return members;
}

std::string RawMember(const std::filesystem::path& archive, const std::string& name) {
    int error = 0;
    zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    std::string raw;
    zip_stat_t st;
    // Unlike in ReadZip, an archive that does not open is no error: the result is empty, as for a
    // missing member.
    if (za && zip_stat(za, name.c_str(), ZIP_FL_NOCASE, &st) == 0) {
        raw.resize(st.comp_size);
        // ZIP_FL_COMPRESSED turns decompression off, so the buffer is sized by comp_size and not
        // by size.
        if (zip_file_t* file = zip_fopen(za, name.c_str(), ZIP_FL_NOCASE | ZIP_FL_COMPRESSED)) {
            zip_fread(file, raw.data(), st.comp_size);
            zip_fclose(file);
        }
    }
    if (za) zip_discard(za);
    return raw;
}

}  // namespace velmora::test
