// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the fuzz targets' seed corpora from the test support's packets:
//   velmora-fuzz-seeds FOLDER
// makes FOLDER/<target>/ for every target, with a handful of inputs each.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <libdeflate.h>
#include <zip.h>
#include <zlib.h>

#include <stdexcept>

#include "FuzzInput.h"
#include "PacketFiles.h"
#include "Scratch.h"
#include "support/PacketBuilder.h"
#include "support/TempDir.h"

namespace velmora::fuzz {
namespace {

namespace fs = std::filesystem;

// Builds a handful of small packets, archives, deflate streams and catalogues in code and saves
// each as one input file. main runs one function per target, each filling its own sub-folder
// through Save. The functions for packet targets share Packets() and turn each spec into bytes
// with BytesOf; FuzzInput::Join then puts a few option bytes together with the packet's files. The
// option bytes are packed by hand here, so their order and width must stay in step with what each
// target takes out.
test::PacketSpec Spec(std::vector<test::AreaSpec> areas) {
    test::PacketSpec spec;
    spec.id = kFuzzPacketId;
    spec.areas = std::move(areas);
    return spec;
}

// The test support's packets, small enough for a fuzzer to work on quickly.
std::vector<std::pair<std::string, test::PacketSpec>> Packets() {
    // MergePassSeeds picks from this list by position, and its highest index is 5: add new packets
    // at the end, and change its pairs if one is moved or removed.
    std::vector<std::pair<std::string, test::PacketSpec>> packets;
    packets.emplace_back("one-area", Spec({test::Area("1", 3)}));
    packets.emplace_back("two-areas", Spec({test::Area("1", 2, "x"), test::Area("2", 5)}));
    auto mixed = Spec({test::Area("1", 2), test::Area("10", 1), test::Area("3", 0)});
    // Index 2 is area "3", the one without messages.
    mixed.areas[2].inMix = false;
    mixed.newFiles = std::vector<std::string>{"FILE.ZIP  a file", "OTHER.ARJ another"};
    mixed.bulletins = {{"bull.1", "Welcome"}};
    mixed.datGap = 3;
    packets.emplace_back("gaps-bulletin-newfiles", mixed);
    auto reversed = Spec({test::Area("2", 2), test::Area("4", 2)});
    reversed.reverseDat = true;
    reversed.withXti = false;
    reversed.header.setDeclaredLengths(1230, 80, 14, 186);
    packets.emplace_back("reversed-no-xti", reversed);
    auto dated = Spec({test::Area("1", 0), test::Area("2", 0)});
    const char* dates[] = {
        "05 Aug 96  12:00:00", "01 Jan 96  10:00:00", "14-Dec-2026 12:00", "12/14/26", "",
        "14 Dec 126 12:00:00"};
    // n is raised between its uses: the first message reads "text 0" but has number 1 and goes to
    // areas[1]. Odd numbers thus land in area "2" and even ones in area "1", three dates each.
    int n = 0;
    for (const char* date : dates) {
        auto m = test::Msg("text " + std::to_string(n), date);
        m.number = ++n;
        dated.areas[static_cast<std::size_t>(n) % 2].messages.push_back(m);
    }
    packets.emplace_back("dates", dated);
    auto many = Spec({test::Area("1", 16), test::Area("7", 2)});
    many.capitals = true;
    packets.emplace_back("sixteen-capitals", many);
    return packets;
}

// Goes by way of a real folder: the test support writes the files and PacketFiles::Read takes them
// back, matching names without regard to case, so the packet in capitals needs no path of its own.
PacketBytes BytesOf(const test::PacketSpec& spec) {
    test::TempDir dir;
    test::WritePacketFolder(spec, dir.path());
    return PacketFiles::Read(dir.path());
}

// Makes the folder with its parents when it is missing, so no caller has to. The name becomes the
// file name and must differ within one target's folder.
void Save(const fs::path& folder, const std::string& name, const std::string& bytes) {
    fs::create_directories(folder);
    Scratch::WriteFile(folder / name, bytes);
}

// Built from a range and not from a C string, so zero bytes among the options are kept.
std::string Options(std::initializer_list<std::uint8_t> bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// One option byte: 0 when the packet has an .xti, 1 when it has none.
void PacketCheckSeeds(const fs::path& out) {
    for (const auto& [name, spec] : Packets()) {
        const auto bytes = BytesOf(spec);
        Save(out, name,
             FuzzInput::Join(Options({bytes.xti ? std::uint8_t{0} : std::uint8_t{1}}),
                             PacketFiles::ToFiles(bytes)));
    }
}

void MergePassSeeds(const fs::path& out) {
    const auto packets = Packets();
    // Positions in Packets(), source first: {3, 1} merges "reversed-no-xti" into "two-areas", and
    // {0, 0} merges a packet with its own double.
    const std::pair<std::size_t, std::size_t> pairs[] = {{1, 0}, {2, 5}, {3, 1}, {4, 2}, {0, 0}};
    for (const auto& [s, d] : pairs) {
        const auto source = BytesOf(packets[s].second);
        const auto destination = BytesOf(packets[d].second);
        // A file the source lacks becomes an empty one, while the destination's gaps stay absent.
        // The flags below look at source.xti itself, so a missing .xti is still told from an empty
        // one.
        auto files = PacketFiles::ToFiles(source);
        for (auto& f : files) {
            if (!f) f = std::string();
        }
        const auto more = PacketFiles::ToFiles(destination);
        // The destination follows the source's six files, so its .inf is file 6 of the input,
        // counted from 0.
        files.insert(files.end(), more.begin(), more.end());
        // Bit 0 says the source has no .xti, bit 1 the same of the destination: 0 when both have
        // one, 3 when neither has.
        const std::uint8_t flags =
            static_cast<std::uint8_t>((source.xti ? 0 : 1) | (destination.xti ? 0 : 2));
        Save(out, packets[s].first + "+" + packets[d].first,
             FuzzInput::Join(Options({flags}), files));
    }
}

void MessageFilterSeeds(const fs::path& out) {
    // keepDays in quarters (30 days, 1000 days, 7.5 days); today as days from 1 Jan 1900.
    const std::uint16_t quarters[] = {120, 4000, 30};
    // The count takes 1 Jan 1900 as day 1: 35063 days up to the end of 1995, and 15 Aug is day 228
    // of 1996.
    const std::uint32_t today = 35291;  // 15 Aug 1996
    std::size_t i = 0;
    for (const auto& [name, spec] : Packets()) {
        const auto bytes = BytesOf(spec);
        // The three ages go round, so packets 0 and 3 get 120 quarters, 1 and 4 get 4000, 2 and 5
        // get 30.
        const auto q = quarters[i++ % 3];
        // Six bytes, low byte first within each number: 4000 gives 160, 15 and 35291 gives 219,
        // 137, 0; the last byte is the flag for a missing .xti.
        const auto options =
            Options({static_cast<std::uint8_t>(q), static_cast<std::uint8_t>(q >> 8),
                     static_cast<std::uint8_t>(today), static_cast<std::uint8_t>(today >> 8),
                     static_cast<std::uint8_t>(today >> 16),
                     bytes.xti ? std::uint8_t{0} : std::uint8_t{1}});
        Save(out, name, FuzzInput::Join(options, PacketFiles::ToFiles(bytes)));
    }
}

void MessageAgeSeeds(const fs::path& out) {
    // Held as std::string because one entry is twenty NUL bytes, which a C string would end at
    // once.
    const std::string dates[] = {"05 Aug 96  12:00:00",
                                 "00 Aug 00",
                                 "14 Dec 126 12:00:00",
                                 "14-Dec-2026 12:00",
                                 "12/14/26",
                                 "12-14-2026 12:00",
                                 "5  Aug 96  12:00:00",
                                 std::string(20, '\0'),
                                 "31 Dec 1936",
                                 "29 Feb 96  00:00:00",
                                 "24 Dec  6",
                                 "10 Agu 96  12:00:00"};
    const std::uint32_t today = 35291;
    int i = 0;
    for (const auto& date : dates) {
        const auto options =
            Options({static_cast<std::uint8_t>(today), static_cast<std::uint8_t>(today >> 8),
                     static_cast<std::uint8_t>(today >> 16), static_cast<std::uint8_t>(96)});
        // The date is the input's only file. Names follow the position, date-0 to date-11, so an
        // entry put in the middle renames those after it.
        Save(out, "date-" + std::to_string(i++), FuzzInput::Join(options, {date}));
    }
}

// An archive with the given entries; a name ending in '/' is a folder entry.
std::string OddArchive(const fs::path& file,
                       const std::vector<std::pair<std::string, std::string>>& entries) {
    // Callers use the same path again and again; a file that is not there is no error here.
    fs::remove(file);
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) throw std::runtime_error("cannot create " + file.string());
    for (const auto& [name, bytes] : entries) {
        // back() needs a name of at least one character.
        if (name.back() == '/') {
            zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_UTF_8);
            continue;
        }
        // The last argument 0 leaves the bytes with the caller: libzip reads them only in
        // zip_close, so entries must live until then.
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        // On success the archive owns the source; only after a failed add must it be freed here.
        if (zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
        }
    }
    // The file is written by this call, so it can be read back only afterwards.
    if (zip_close(archive) != 0) throw std::runtime_error("cannot write " + file.string());
    return Scratch::ReadFile(file);
}

// The input is the bare .zip, with no option bytes and no Join.
void ArchiveSeeds(const fs::path& out) {
    test::TempDir dir;
    for (const auto& [name, spec] : Packets()) {
        test::WritePacketArchive(spec, dir / "packet.zip");
        Save(out, name, test::ReadBytes(dir / "packet.zip"));
    }
    const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>
        odd = {
            {"climbing-names",
             {{"../kestrove.inf", "x"}, {"/abs/kestrove.mix", "y"}, {"dir/kestrove.xti", "z"}}},
            {"folders", {{"dir/", ""}, {"dir/sub/", ""}, {"dir/kestrove.dat", "d"}}},
            {"names-differing-in-case",
             {{"kestrove.xti", "a"}, {"KESTROVE.XTI", "b"}, {"Kestrove.Inf", "c"}}},
            {"dos-names", {{"C:\\kestrove.fti", "f"}, {"..\\..\\newfiles.bw", "n"}}},
        };
    for (const auto& [name, members] : odd) {
        Save(out, name, OddArchive(dir / "odd.zip", members));
    }
}

// Raw deflate streams of a short text, by zlib with a flush in the middle (an empty stored
// block) and by libdeflate: stored, fixed and dynamic blocks.
std::string ZlibStream(const std::string& text, int level, int strategy, int flush) {
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy) != Z_OK) return {};
    // deflateBound reckons with one pass to the end; the 64 bytes more leave room for what the
    // flush in the middle adds.
    std::string out(deflateBound(&z, static_cast<uLong>(text.size())) + 64, '\0');
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    // Feeds the text in two halves, so the flush falls between them: 334 bytes go in as 167 and
    // 167. deflate moves next_in on by itself, so the second half only needs a new avail_in.
    z.avail_in = static_cast<uInt>(text.size() / 2);
    deflate(&z, flush);
    z.avail_in = static_cast<uInt>(text.size() - text.size() / 2);
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::string LibdeflateStream(const std::string& text, int level) {
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
    // With room for the worst case the call cannot run out of space; the string is then cut to the
    // length it returns.
    std::string out(libdeflate_deflate_compress_bound(compressor, text.size()), '\0');
    out.resize(
        libdeflate_deflate_compress(compressor, text.data(), text.size(), out.data(), out.size()));
    libdeflate_free_compressor(compressor);
    return out;
}

void DeflateWalkSeeds(const fs::path& out) {
    std::string text;
    // Lines alike but for their number give the compressors long matches with literals between
    // them.
    for (int i = 0; i < 12; ++i) {
        text += "JD> offline mail packet " + std::to_string(i * i) + "\r\n";
    }
    Save(out, "zlib-stored", ZlibStream(text, 0, Z_DEFAULT_STRATEGY, Z_SYNC_FLUSH));
    Save(out, "zlib-fixed", ZlibStream(text, 6, Z_FIXED, Z_SYNC_FLUSH));
    // A full flush also forgets the text so far, so the second half holds no match reaching back
    // into the first.
    Save(out, "zlib-dynamic", ZlibStream(text, 9, Z_DEFAULT_STRATEGY, Z_FULL_FLUSH));
    // Z_RLE matches only at distance one, which the 300 equal letters offer; without a flush no
    // empty block parts the halves.
    Save(out, "zlib-runs", ZlibStream(std::string(300, 'a') + text, 6, Z_RLE, Z_NO_FLUSH));
    for (const int level : {0, 1, 5, 12}) {
        Save(out, "libdeflate-" + std::to_string(level), LibdeflateStream(text, level));
    }
}

// A .mo file as msgfmt lays it out (little-endian): header, the tables of the English texts and
// of their translations, then the strings, each ended by its NUL.
std::string MoFile(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string out;
    // Writes the low byte first whatever the machine's own order.
    const auto word = [&out](std::uint32_t value) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    };
    const auto count = static_cast<std::uint32_t>(entries.size());
    // The strings start after the header and two tables of 8 bytes an entry: at 28 + 48 = 76 for
    // three entries.
    std::uint32_t at = 28 + 16 * count;
    for (const std::uint32_t value : {0x950412deu, 0u, count, 28u, 28 + 8 * count, 0u, at}) {
        word(value);
    }
    std::string strings;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> table;
    // All English texts come first, then all translations, so the rows collected in table are
    // already the two tables one after the other. In "small" the empty text is at 76, "Exit" at 77
    // and "Merge!" at 82, each NUL taking a byte that the length leaves out.
    for (const bool translated : {false, true}) {
        for (const auto& [english, italian] : entries) {
            const std::string& text = translated ? italian : english;
            table.emplace_back(static_cast<std::uint32_t>(text.size()), at);
            strings += text;
            strings.push_back('\0');
            at += static_cast<std::uint32_t>(text.size() + 1);
        }
    }
    for (const auto& [length, offset] : table) {
        word(length);
        word(offset);
    }
    return out + strings;
}

void CatalogueSeeds(const fs::path& out) {
    // Catalogue::Parse refuses a header entry that does not name UTF-8.
    const std::string header = "Content-Type: text/plain; charset=UTF-8\n";
    Save(out, "small", MoFile({{"", header}, {"Exit", "Esci"}, {"Merge!", "Unisci!"}}));
    Save(out, "context", MoFile({{"", header}, {"dry run\004 of ", " messaggi su "}}));
    // A plural entry holds its forms parted by NULs.
    const std::string plural = std::string("%s message") + '\0' + "%s messages";
    // The NUL is added as a char, since a literal would be cut at it; Parse keeps "%s messaggio".
    const std::string plurals = std::string("%s messaggio") + '\0' + "%s messaggi";
    Save(out, "plural", MoFile({{"", header}, {plural, plurals}}));
    // Has no header entry and only an empty translation: Parse accepts it and ends with no texts.
    Save(out, "untranslated", MoFile({{"Purge", ""}}));
}

}  // namespace
}  // namespace velmora::fuzz

// Takes just the output folder; any other argument count prints the usage and returns 2. The calls
// do not depend on each other's output.
int main(int argc, char** argv) {
    using namespace velmora::fuzz;
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmora-fuzz-seeds FOLDER\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    PacketCheckSeeds(out / "packet_check");
    MergePassSeeds(out / "merge_pass");
    MessageFilterSeeds(out / "message_filter");
    MessageAgeSeeds(out / "message_age");
    ArchiveSeeds(out / "archive_extract");
    DeflateWalkSeeds(out / "deflate_walk");
    CatalogueSeeds(out / "catalogue");
    return 0;
}
