// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/FaultInjector.h"
#include "base/OutputFile.h"
#include "support/DeflateStreams.h"
#include "support/PacketBuilder.h"
#include "support/TempDir.h"
#include "support/TinyTmpfs.h"
#include "zip/ArchiveControl.h"
#include "zip/InflateBound.h"
#include "zip/MemberManifest.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::ReadZip;
using test::TempDir;
using test::WriteBytes;
using test::WriteZip;

// ---- A hand-made ZIP, for members no honest archiver writes -----------------------------

constexpr std::uint16_t kMadeByDos = 20;
// The high byte names the host system, 3 for Unix, and the low byte the ZIP version, 20 for 2.0.
// Only with this host do the upper 16 bits of externalAttributes hold a Unix file mode.
constexpr std::uint16_t kMadeByUnix = (3 << 8) | 20;

// One entry for RawZip, which writes the fields as given and checks none against another, so a
// member can contradict its own data. Members are built by position in the tests, so the order of
// the fields matters.
struct RawMember {
    std::string name;
    std::string data;                             // as it is in the archive
    std::optional<std::uint32_t> declaredSize{};  // uncompressed size; default data.size()
    std::optional<std::uint32_t> crc{};           // default: the data's CRC
    std::uint16_t madeBy = kMadeByDos;
    // For a Unix member the mode sits in the upper half, as in 0120777u << 16 for a symbolic link;
    // for a DOS member 0x10 marks a folder.
    std::uint32_t externalAttributes = 0;
    std::uint16_t method = 0;  // stored; 8 for deflated data (then give the size and CRC)
};

// The CRC-32 that ZIP uses, worked bit by bit: it starts from all ones, takes the lowest bit first
// and is inverted at the end. Empty data gives 0.
std::uint32_t Crc32(const std::string& data) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const unsigned char c : data) {
        crc ^= c;
        // 0u - (crc & 1u) is all ones when the lowest bit is set and 0 otherwise, so the
        // polynomial is mixed in only when a one is shifted out. The unsigned wrap is well
        // defined.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// ZIP numbers are little-endian: 0x0314 is appended as 14 03. Bits above the sixteenth are dropped
// without notice.
void Put16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
// The low half goes first, so the signature 0x04034b50 comes out as the bytes "PK\3\4".
void Put32(std::string& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Builds the local entries and the central directory side by side in one pass, then joins them and
// adds the end record. Members keep their order, and repeated or hostile names go in unchanged.
std::string RawZip(const std::vector<RawMember>& members) {
    std::string local, central;
    for (const auto& m : members) {
        // The default is the CRC of the bytes as stored in the archive. ZIP wants that of the
        // unpacked bytes, so a deflated member has to bring its own.
        const auto crc = m.crc.value_or(Crc32(m.data));
        const auto size = m.declaredSize.value_or(static_cast<std::uint32_t>(m.data.size()));
        // Taken before this member's header is appended, so it points at that header. A first
        // member "a.dat" holding "tiny" takes 30 + 5 + 4 bytes, which puts the second at offset
        // 39.
        const auto offset = static_cast<std::uint32_t>(local.size());
        // The run of fields that both headers share, in the same order. The central header has the
        // maker's version before it and further fields after it.
        auto common = [&](std::string& out) {
            Put16(out, 20);  // version needed
            Put16(out, 0);   // flags
            Put16(out, m.method);
            Put16(out, 0);     // time
            // The day is in the lowest five bits and the month in the next four: 1 << 5 | 1 =
            // 0x21, with year 0 meaning 1980. A plain 0 would give month 0 and day 0.
            Put16(out, 0x21);  // date: 1 Jan 1980
            Put32(out, crc);
            // The packed size is the true one even when the unpacked size below is false, so the
            // archive stays well formed and only the claim is wrong.
            Put32(out, static_cast<std::uint32_t>(m.data.size()));
            Put32(out, size);
            Put16(out, static_cast<std::uint32_t>(m.name.size()));
            Put16(out, 0);  // extra field length
        };
        Put32(local, 0x04034b50);
        common(local);
        local += m.name + m.data;
        Put32(central, 0x02014b50);
        Put16(central, m.madeBy);
        common(central);
        Put16(central, 0);  // comment length
        Put16(central, 0);  // disk
        Put16(central, 0);  // internal attributes
        Put32(central, m.externalAttributes);
        Put32(central, offset);
        central += m.name;
    }
    std::string out = local + central;
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    // The count goes in twice: the entries on this disk, then the entries in all.
    Put16(out, static_cast<std::uint32_t>(members.size()));
    Put16(out, static_cast<std::uint32_t>(members.size()));
    Put32(out, static_cast<std::uint32_t>(central.size()));
    // The central directory starts right after the local entries, so its offset is their total
    // length.
    Put32(out, static_cast<std::uint32_t>(local.size()));
    Put16(out, 0);
    return out;
}

// Every path under root, relative, with "/" after folders.
std::set<std::string> Tree(const fs::path& root) {
    // The iterator throws when root does not exist, so a test that allows for a missing folder has
    // to check for it first.
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // What an area's files were unpacked from: bookkeeping, not a file of the packet.
        if (entry.path() == MemberManifest::Path(entry.path().parent_path())) continue;
        auto name = fs::relative(entry.path(), root).generic_string();
        // is_directory() follows links, so the second check keeps a link to a folder from being
        // marked as a folder.
        if (entry.is_directory() && !entry.is_symlink()) name += "/";
        names.insert(name);
    }
    return names;
}

// Runs one extraction with a control of its own. setAction does the work at once, so archive,
// folder and pattern have to be set before it. When events is given, it is raised by one at each
// callback.
Status Extract(const fs::path& archive, const fs::path& folder, const std::string& pattern,
               int* events = nullptr) {
    ArchiveControl control([events] {
        if (events) ++*events;
    });
    control.setArchive(archive);
    control.setFolder(folder);
    control.setFileSpec(pattern);
    return control.setAction(ArchiveControl::Action::Extract);
}

// The counterpart of Extract: packs the files of folder into archive, with the same order of calls
// and the same optional count.
Status Add(const fs::path& archive, const fs::path& folder, int* events = nullptr) {
    ArchiveControl control([events] {
        if (events) ++*events;
    });
    control.setArchive(archive);
    control.setFolder(folder);
    control.setFileSpec("*.*");
    return control.setAction(ArchiveControl::Action::Add);
}

// Arms one fault for the length of a scope. Disarming in the destructor also covers an assertion
// that leaves the scope early, which would otherwise carry the fault into later tests. Two guards
// must not overlap, since the end of one disarms the other's fault too.
struct FaultGuard {
    FaultGuard(FaultPoint point, std::uint64_t nth) { FaultInjector::arm(point, nth); }
    ~FaultGuard() { FaultInjector::disarm(); }
};

// ---- Extract ---------------------------------------------------------------------------

TEST(ArchiveControlExtract, WritesNothingOutsideTheFolder) {
    TempDir dir;
    // An absolute path inside the test's own folder: if the member's path were followed, the file
    // would show up in the tree checked below.
    const auto outside = (dir / "outside.txt").string();
    WriteBytes(dir / "evil.zip",
               RawZip({
                   {"../../x", "up"},
                   {"/tmp/x", "root"},  // same bare name as the first: the last counts
                   {"a/b/c.txt", "deep"},
                   {"C:\\evil.txt", "drive"},
                   {"sub\\..\\..\\win.txt", "back"},
                   {outside, "absolute"},
                   {"dir/", "", {}, {}, kMadeByUnix, 040755u << 16},
                   {"folder", "", {}, {}, kMadeByDos, 0x10},
                   {"link", "/etc/passwd", {}, {}, kMadeByUnix, 0120777u << 16},
                   {"..", "dots"},
               }));
    int events = 0;
    EXPECT_TRUE(Extract(dir / "evil.zip", dir / "area", "*.*", &events));

    // The whole temporary folder is listed, not just the area, so a file written beside the area
    // fails the test too. Both "/" and "\" end a folder name, and "*.*" also takes "x", which has
    // no dot. The folders, the link and ".." leave nothing.
    EXPECT_EQ(Tree(dir.path()),
              (std::set<std::string>{"evil.zip", "area/", "area/x", "area/c.txt", "area/evil.txt",
                                     "area/win.txt", "area/outside.txt"}));
    EXPECT_EQ(ReadBytes(dir / "area" / "x"), "root");
    EXPECT_EQ(ReadBytes(dir / "area" / "c.txt"), "deep");
    EXPECT_EQ(ReadBytes(dir / "area" / "outside.txt"), "absolute");
    // Six members name plain files, but the two called x count once, as the first of them is
    // passed over.
    EXPECT_EQ(events, 5);  // one progress event per extracted member
}

TEST(ArchiveControlExtract, SpecificationMatchesWithoutRegardToCase) {
    for (const std::string xti : {"kestrove.xti", "KESTROVE.XTI", "Kestrove.Xti"}) {
        SCOPED_TRACE(xti);
        TempDir dir;
        WriteZip(dir / "p.zip", {{"KESTROVE.INF", "i"}, {xti, "x"}, {"kestrove.dat", "d"}});
        EXPECT_TRUE(Extract(dir / "p.zip", dir / "area", "*.xti"));
        // The file keeps the spelling it has in the archive, not that of the pattern.
        EXPECT_EQ(Tree(dir / "area"), std::set<std::string>{xti});
    }
}

TEST(ArchiveControlExtract, ReplacesAnExistingFileUnderItsOwnName) {
    TempDir dir;
    fs::create_directory(dir / "area");
    // The names differ only in case, so on a case-sensitive file system a plain write would leave
    // two files side by side.
    WriteBytes(dir / "area" / "KESTROVE.XTI", "old");
    WriteZip(dir / "p.zip", {{"kestrove.xti", "new"}});
    EXPECT_TRUE(Extract(dir / "p.zip", dir / "area", "*.*"));
    EXPECT_EQ(Tree(dir / "area"), std::set<std::string>{"KESTROVE.XTI"});
    EXPECT_EQ(ReadBytes(dir / "area" / "KESTROVE.XTI"), "new");
}

// A reader that saves its marks adds its own KESTROVE.XTI after the packer's kestrove.xti.
TEST(ArchiveControlExtract, OfMembersDifferingOnlyInCaseTakesTheLast) {
    TempDir dir;
    WriteZip(dir / "p.zip", {{"kestrove.inf", "inf"},
                             {"kestrove.xti", "old marks"},
                             {"kestrove.dat", "dat"},
                             {"KESTROVE.XTI", "new marks"}});
    EXPECT_TRUE(Extract(dir / "p.zip", dir / "area", "*.*"));
    // With no file there beforehand, the last member gives both the contents and the spelling.
    EXPECT_EQ(Tree(dir / "area"),
              (std::set<std::string>{"kestrove.inf", "kestrove.dat", "KESTROVE.XTI"}));
    EXPECT_EQ(ReadBytes(dir / "area" / "KESTROVE.XTI"), "new marks");
}

TEST(ArchiveControlExtract, RefusesTheWholeArchiveWhenAMemberDeclaresGigabytes) {
    TempDir dir;
    // 0xC0000000 is 3221225472, three gigabytes claimed by four stored bytes. The claim alone
    // refuses the archive, so even the sound kestrove.inf must not come out.
    WriteBytes(dir / "bomb.zip",
               RawZip({{"kestrove.inf", "fine"}, {"kestrove.dat", "tiny", 0xC0000000u}}));
    const Status refused = Extract(dir / "bomb.zip", dir / "area", "*.*");
    EXPECT_FALSE(refused);
    EXPECT_NE(refused.detail().find("declares 3221225472 bytes"), std::string::npos)
        << refused.detail();
    // The folder may be missing or empty. The order of the checks matters, as is_empty throws on a
    // path that does not exist.
    EXPECT_TRUE(!fs::exists(dir / "area") || fs::is_empty(dir / "area"));

    // Only members that match count: the .xti alone comes out.
    WriteBytes(dir / "bomb.zip",
               RawZip({{"kestrove.xti", "xx"}, {"kestrove.dat", "tiny", 0xC0000000u}}));
    EXPECT_TRUE(Extract(dir / "bomb.zip", dir / "area", "*.xti"));
    EXPECT_EQ(Tree(dir / "area"), std::set<std::string>{"kestrove.xti"});
}

TEST(ArchiveControlExtract, NamedMembersAloneComeOutAndCount) {
    TempDir dir;
    WriteBytes(dir / "p.zip", RawZip({{"KESTROVE.INF", "inf"},
                                      {"kestrove.dat", "dat"},
                                      {"junk.bin", "tiny", 0x7FFFFFFFu},
                                      {"bull.1", "bulletin"},
                                      {"other.txt", "other"}}));
    ArchiveControl control;
    control.setArchive(dir / "p.zip");
    control.setFolder(dir / "area");
    // This pattern takes in every member, so only the list of names keeps junk.bin and other.txt
    // out.
    control.setFileSpec("*.*");
    // The unnamed member claiming two gigabytes is neither unpacked nor counted.
    EXPECT_TRUE(control.extractNamed({"kestrove.inf", "kestrove.dat", "BULL.1", "absent.mix"}));
    // Names are compared without regard to case and files keep the archive's spelling: "BULL.1"
    // brings out bull.1. A name the archive lacks, absent.mix, is no failure.
    EXPECT_EQ(Tree(dir / "area"),
              (std::set<std::string>{"KESTROVE.INF", "kestrove.dat", "bull.1"}));
}

TEST(ArchiveControlExtract, TellsTheBytesUnpackedAsTheyComeOut) {
    TempDir dir;
    // A big deflated member (inflated in runs of blocks), a small one and a stored one.
    const std::string big = deflate_streams::Text(std::size_t{6} << 20, 7);
    WriteZip(dir / "p.zip", {{"kestrove.dat", big}, {"kestrove.inf", "inf"}});
    // Declared before the control, so it outlives the callback that refers to it.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> told;
    ArchiveControl control;
    control.setUnpackProgress(
        [&told](std::uint64_t done, std::uint64_t total) { told.emplace_back(done, total); });
    control.setArchive(dir / "p.zip");
    control.setFolder(dir / "area");
    control.setFileSpec("*.*");
    ASSERT_TRUE(control.setAction(ArchiveControl::Action::Extract));
    // Counted in unpacked bytes: the big member plus the 3 of "inf".
    const std::uint64_t total = big.size() + 3;
    // An assertion rather than an expectation, because told.back() below needs at least one
    // report.
    ASSERT_GT(told.size(), 4u);  // along the big member, not only once it is out
    for (std::size_t i = 0; i < told.size(); ++i) {
        EXPECT_EQ(told[i].second, total);
        if (i > 0) {
            // Strictly greater: no report may repeat the count of the one before.
            EXPECT_GT(told[i].first, told[i - 1].first);
        }
    }
    EXPECT_EQ(told.back().first, total);
}

TEST(ArchiveControlExtract, RefusesWhatWouldInflateFarBeyondTheArchive) {
    struct Case {
        const char* what;
        std::vector<RawMember> members;
        bool refused;
    };
    // One megabyte over the allowance. Two members of many / 2 + 1 claim at least many + 1
    // together, while each alone claims only about half of it.
    const auto many = static_cast<std::uint32_t>(kInflateAllowance + (1u << 20));
    const Case cases[] = {
        {"within the allowance, whatever the ratio", {{"a.dat", "tiny", 1u << 20, 0}}, false},
        {"beyond the allowance", {{"a.dat", "tiny", many, 0}}, true},
        {"beyond it only together",
         {{"a.dat", "tiny", many / 2 + 1, 0}, {"b.dat", "tiny", many / 2 + 1, 0}},
         true},
        {"stored, as large as it claims", {{"a.dat", std::string(many, 'x')}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        WriteBytes(dir / "p.zip", RawZip(c.members));
        const Status done = Extract(dir / "p.zip", dir / "area", "*.*");
        // The cause is compared, not just the failure: "tiny" with a false size and CRC 0 can fail
        // for those reasons as well, which is not the refusal meant here.
        EXPECT_EQ(!done && done.cause() == Status::Cause::Bound, c.refused) << done.detail();
        if (c.refused) {
            EXPECT_NE(done.detail().find("would unpack to"), std::string::npos) << done.detail();
            EXPECT_TRUE(!fs::exists(dir / "area") || fs::is_empty(dir / "area"));
        }
    }
}

TEST(ArchiveControlExtract, AFullFolderIsToldApartFromABadArchive) {
    test::TinyTmpfs full(256 * 1024);
    if (!full.ok()) GTEST_SKIP() << "needs root to mount a tmpfs";
    TempDir dir;
    // Stored and twice the size of the small file system. The archive itself lies in the ordinary
    // temporary folder, where it fits.
    WriteBytes(dir / "p.zip", RawZip({{"a.dat", std::string(512 * 1024, 'x')}}));
    const Status done = Extract(dir / "p.zip", full.path() / "area", "*.*");
    EXPECT_EQ(done.cause(), Status::Cause::NoSpace) << done.detail();
    EXPECT_TRUE(done.ioFailure());

    // Written out, not foreseen: the system's own word decides.
    OutputFile out(full.path() / "filler", OutputFile::Mode::Create);
    // The loop below ends only because the file system is so small: 256 KiB hold at most four of
    // these blocks.
    const std::string block(64 * 1024, 'y');
    while (out.write(block.data(), block.size())) {
    }
    // A failed write makes close() fail too, and error() still gives the reason afterwards.
    EXPECT_FALSE(out.close());
    const Status written = Status::IoFail("cannot write filler", out.error());
    EXPECT_EQ(written.cause(), Status::Cause::NoSpace) << written.detail();
    EXPECT_NE(written.detail().find("No space left on device"), std::string::npos);
}

TEST(ArchiveControlPack, AFullDiskWhileWritingTheArchiveIsToldAsSuchAndKeepsTheOldOne) {
    test::TinyTmpfs full(256 * 1024);
    if (!full.ok()) GTEST_SKIP() << "needs root to mount a tmpfs";
    // More than the disk holds, either more than the writes held back at once (the disk fills
    // while the archive is written) or less (it fills when the archive is completed).
    for (const std::size_t size : {std::size_t{1024 * 1024}, std::size_t{300 * 1024}}) {
        SCOPED_TRACE(size);
        TempDir dir;
        fs::create_directory(dir / "area");
        // Noise from a simple generator with a fixed start, so each run packs the same bytes. The
        // top byte of the state is used because the low bits of such a generator repeat quickly.
        std::string noise(size, '\0');  // does not deflate
        std::uint32_t state = 12345;
        for (char& c : noise) {
            state = state * 1103515245u + 12345u;
            c = static_cast<char>(state >> 24);
        }
        WriteBytes(dir / "area" / "p.dat", noise);
        // Only the archive is on the small file system; the file to pack is elsewhere, so space
        // can run out only on the archive's side.
        const fs::path archive = full.path() / "p.zip";
        WriteZip(archive, {{"p.dat", "old"}});
        const std::string before = ReadBytes(archive);

        ArchiveControl control;
        control.setArchive(archive);
        control.setFolder(dir / "area");
        control.setFileSpec("*.*");
        const Status packed = control.setAction(ArchiveControl::Action::Add);
        EXPECT_EQ(packed.cause(), Status::Cause::NoSpace) << packed.detail();
        EXPECT_EQ(ReadBytes(archive), before);
        // One entry, the old archive, may remain. The second size also relies on this, as it uses
        // the same file system again.
        EXPECT_EQ(std::distance(fs::directory_iterator(full.path()), fs::directory_iterator()), 1)
            << "a scratch archive is left";
    }
}

TEST(ArchiveControlExtract, DropsMembersThatDoNotHoldWhatTheyDeclare) {
    // Deflated, and big enough to be inflated a run of blocks at a time.
    const std::string text = deflate_streams::Text(std::size_t{2} << 20, 1);
    const deflate_streams::Bytes stream = deflate_streams::LibdeflateStream(text, 6);
    const std::string deflated(stream.begin(), stream.end());
    ASSERT_GT(deflated.size(), std::size_t{256} << 10);
    const auto size = static_cast<std::uint32_t>(text.size());
    // Taken over the unpacked text, as ZIP requires, and not over the deflated bytes.
    const std::uint32_t crc = Crc32(text);
    constexpr std::uint16_t kDeflate = 8;
    struct Case {
        const char* what;
        RawMember member;
    };
    // Each deflated case has one thing wrong, a size off by one, a single flipped CRC bit or half
    // the stream missing, so no other check can hide the one being tested.
    const Case cases[] = {
        {"more bytes than declared", {"a.dat", "hello", 3}},
        {"wrong CRC", {"a.dat", "hello", {}, 0x12345678u}},
        {"deflated, more bytes than declared",
         {"a.dat", deflated, size - 1, crc, kMadeByDos, 0, kDeflate}},
        {"deflated, fewer bytes than declared",
         {"a.dat", deflated, size + 1, crc, kMadeByDos, 0, kDeflate}},
        {"deflated, wrong CRC", {"a.dat", deflated, size, crc ^ 1, kMadeByDos, 0, kDeflate}},
        {"deflated, stream cut short",
         {"a.dat", deflated.substr(0, deflated.size() / 2), size, crc, kMadeByDos, 0, kDeflate}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        fs::create_directory(dir / "area");
        // A file already there under the bad member's name shows that a member which fails its
        // checks does not replace anything.
        WriteBytes(dir / "area" / "a.dat", "kept");
        // The good member comes after the bad one: it must still come out, although the extraction
        // as a whole reports failure.
        WriteBytes(dir / "p.zip", RawZip({c.member, {"b.dat", "good"}}));
        EXPECT_FALSE(Extract(dir / "p.zip", dir / "area", "*.*"));
        EXPECT_EQ(Tree(dir / "area"), (std::set<std::string>{"a.dat", "b.dat"}));
        EXPECT_EQ(ReadBytes(dir / "area" / "a.dat"), "kept");
        EXPECT_EQ(ReadBytes(dir / "area" / "b.dat"), "good");
    }
    // Declared rightly, the same member comes out whole.
    TempDir dir;
    WriteBytes(dir / "p.zip", RawZip({{"a.dat", deflated, size, crc, kMadeByDos, 0, kDeflate}}));
    EXPECT_TRUE(Extract(dir / "p.zip", dir / "area", "*.*"));
    // Compared inside EXPECT_TRUE, since EXPECT_EQ would print both long texts on a mismatch.
    EXPECT_TRUE(ReadBytes(dir / "area" / "a.dat") == text);
}

TEST(ArchiveControlExtract, FailsQuietlyOnAMissingOrBrokenArchive) {
    TempDir dir;
    WriteBytes(dir / "junk.zip", "this is no archive");
    EXPECT_FALSE(Extract(dir / "missing.zip", dir / "area", "*.*"));
    EXPECT_FALSE(Extract(dir / "junk.zip", dir / "area", "*.*"));
    EXPECT_TRUE(!fs::exists(dir / "area") || fs::is_empty(dir / "area"));
}

// ---- Add -------------------------------------------------------------------------------

// Files with enough text to deflate and to take several reads and writes.
void FillFolder(const fs::path& folder) {
    fs::create_directories(folder);
    std::string text;
    // Stops within one line past 300000 bytes, which is five reads of 64 KiB. i ends near 20000,
    // so i * 7919 stays far below the limit of an int.
    for (int i = 0; text.size() < 300000; ++i) text += "Line " + std::to_string(i * 7919) + "\r\n";
    WriteBytes(folder / "KESTROVE.DAT", text);
    // Above the 1000 bytes from which the test below insists on deflate.
    WriteBytes(folder / "KESTROVE.INF", std::string(1230, 'i'));
    // An empty file has to be packed like the others.
    WriteBytes(folder / "newfiles.bw", "");
}

TEST(ArchiveControlAdd, WritesADeflatedArchiveOldReadersOpen) {
    TempDir dir;
    FillFolder(dir / "work2");
    fs::create_directory(dir / "work2" / "subfolder");
    // The link leads to a regular file, so following it would add a fourth member.
    fs::create_symlink(dir / "work2" / "KESTROVE.INF", dir / "work2" / "link.inf");
    int events = 0;
    ASSERT_TRUE(Add(dir / "kestrove.999", dir / "work2", &events));
    EXPECT_GT(events, 0);

    const auto members = ReadZip(dir / "kestrove.999");
    std::vector<std::string> names;
    for (const auto& [name, bytes] : members) {
        names.push_back(name);
        EXPECT_EQ(bytes, ReadBytes(dir / "work2" / name)) << name;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"KESTROVE.DAT", "KESTROVE.INF", "newfiles.bw"}));

    const auto raw = ReadBytes(dir / "kestrove.999");
    EXPECT_EQ(raw.substr(0, 4), std::string("PK\3\4", 4));
    // The byte after the four-byte signature is the version needed to extract; 20 means 2.0, while
    // zip64 would ask for 45.
    EXPECT_EQ(raw[4], 20) << "version needed: plain deflate, no zip64";
    EXPECT_EQ(raw.find(std::string("PK\6\6", 4)), std::string::npos) << "zip64 end record";

    int error = 0;
    // Opened with libzip directly, as the method and packed size of each member are needed, not
    // just its contents.
    zip_t* archive = zip_open((dir / "kestrove.999").c_str(), ZIP_RDONLY, &error);
    ASSERT_NE(archive, nullptr);
    for (zip_uint64_t i = 0; i < members.size(); ++i) {
        zip_stat_t st;
        ASSERT_EQ(zip_stat_index(archive, i, 0, &st), 0);
        EXPECT_TRUE(st.comp_method == ZIP_CM_DEFLATE || st.comp_method == ZIP_CM_STORE);
        if (st.size > 1000) {
            EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE) << st.name;
            EXPECT_LT(st.comp_size, st.size / 2) << st.name;
        }
    }
    zip_discard(archive);
    EXPECT_EQ(Tree(dir.path()).count("kestrove.999"), 1u);
    // Beside work2 there may be only the finished archive, so a scratch file left behind fails
    // here.
    EXPECT_EQ(std::count_if(fs::directory_iterator(dir.path()), fs::directory_iterator(),
                            [](const auto& e) { return e.path().filename() != "work2"; }),
              1);
}

TEST(ArchiveControlAdd, ReplacesTheOldArchiveKeepingItsPermissions) {
    TempDir dir;
    FillFolder(dir / "work2");
    // Not a ZIP at all: the old file is replaced as a whole and need not be readable as an
    // archive.
    WriteBytes(dir / "kestrove.999", "old archive");
    fs::permissions(dir / "kestrove.999", fs::perms(0640));
    ASSERT_TRUE(Add(dir / "kestrove.999", dir / "work2"));
    EXPECT_EQ(ReadZip(dir / "kestrove.999").size(), 3u);
    EXPECT_EQ(fs::status(dir / "kestrove.999").permissions() & fs::perms::all, fs::perms(0640));
}

// The packet's .inf holds its password: the rebuilt archive is no more open than the old
// one, and stays its owner's; a brand-new one is as open as the umask lets a new file be.
TEST(ArchiveControlAdd, KeepsTheOwnerGroupAndModeOrFollowsTheUmask) {
    struct Case {
        const char* what;
        std::optional<mode_t> oldMode;  // none: no archive before
        bool otherOwner;                // needs root
        mode_t umask;
        mode_t expected;
    };
    // A new file starts from 0666 less the umask: 027 gives 0640 and 077 gives 0600. The third
    // case shows that the umask does not touch a kept mode, since 077 would otherwise turn 0640
    // into 0600.
    const Case cases[] = {
        {"a private packet", 0600, false, 022, 0600},
        {"a packet of another user, rebuilt by root", 0600, true, 022, 0600},
        {"a group-readable packet of another user", 0640, true, 077, 0640},
        {"a new archive under umask 027", std::nullopt, false, 027, 0640},
        {"a new archive under umask 077", std::nullopt, false, 077, 0600},
    };
    constexpr uid_t kOtherUser = 4321;
    constexpr gid_t kOtherGroup = 8765;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without root only the cases with another owner are passed over; the rest still run.
        if (c.otherOwner && ::geteuid() != 0) continue;
        TempDir dir;
        FillFolder(dir / "work2");
        const auto archive = dir / "kestrove.999";
        if (c.oldMode) {
            WriteBytes(archive, "old archive");
            ASSERT_EQ(::chmod(archive.c_str(), *c.oldMode), 0);
            if (c.otherOwner) {
                ASSERT_EQ(::chown(archive.c_str(), kOtherUser, kOtherGroup), 0);
            }
        }
        // The folder's group is what a new file is expected to get. This also holds where a folder
        // hands its group down to its files.
        struct stat before {};
        ASSERT_EQ(::stat(dir.path().c_str(), &before), 0);
        // The umask belongs to the whole process, so it is put back right after Add and before any
        // assertion can leave the test. That is why the result is kept in a variable first.
        const mode_t previousUmask = ::umask(c.umask);
        const bool added = static_cast<bool>(Add(archive, dir / "work2"));
        ::umask(previousUmask);
        ASSERT_TRUE(added);
        struct stat after {};
        ASSERT_EQ(::stat(archive.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode & 07777, c.expected);
        EXPECT_EQ(after.st_uid, c.otherOwner ? kOtherUser : ::geteuid());
        EXPECT_EQ(after.st_gid, c.otherOwner ? kOtherGroup : before.st_gid);
    }
}

// Another user rewriting root's packet in a shared 0777 folder could not give the new archive
// root's owner or group: the packet is left as it is (owner, group, 0644, bytes), never made
// the user's and 0604.
TEST(ArchiveControlAdd, APacketWhoseOwnerCannotBeKeptIsLeftAsItIs) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to write a packet of another user";
    constexpr uid_t kNobody = 65534;
    TempDir dir;
    // Anyone may create and rename files here, so it is not the folder's permissions that keep the
    // packet from being replaced.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    FillFolder(dir / "work2");
    const auto archive = dir / "kestrove.999";
    WriteBytes(archive, "root's archive");
    ASSERT_EQ(::chmod(archive.c_str(), 0644), 0);
    // Giving up root cannot be undone, so a child does it. The child ends with _exit, which runs
    // no destructors, so it does not remove the temporary folder while the parent still needs it.
    const pid_t child = ::fork();
    if (child == 0) {
        // The order matters: changing the groups needs root, so setuid comes last.
        const bool asNobody = ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 &&
                              ::setuid(kNobody) == 0;
        const Status added = asNobody ? Add(archive, dir / "work2") : Status::Fail("setuid");
        const bool told = added.detail().find("belongs to user 0") != std::string::npos;
        ::_exit(!asNobody ? 2 : added ? 3 : told ? 0 : 4);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit code to read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: no setuid, 3: rewritten, 4: not told why";
    struct stat after {};
    ASSERT_EQ(::stat(archive.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0644u);
    EXPECT_EQ(after.st_uid, 0u);
    EXPECT_EQ(ReadBytes(archive), "root's archive");
    EXPECT_EQ(std::count_if(fs::directory_iterator(dir.path()), fs::directory_iterator(),
                            [](const auto& e) { return e.path().filename() != "work2"; }),
              1);
}

TEST(ArchiveControlAdd, AnyFailureLeavesTheOldArchiveByteForByte) {
    struct Case {
        FaultPoint point;
        std::uint64_t nth;
    };
    // Reads come 64 KiB at a time, so the third read is half way through KESTROVE.DAT.
    const Case cases[] = {{FaultPoint::Read, 1},  {FaultPoint::Read, 3},  {FaultPoint::Write, 1},
                          {FaultPoint::Write, 4}, {FaultPoint::Close, 1}, {FaultPoint::Rename, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "point " << static_cast<int>(c.point) << " #" << c.nth);
        TempDir dir;
        FillFolder(dir / "work2");
        WriteZip(dir / "kestrove.999", {{"KESTROVE.INF", "the old packet"}});
        const auto before = ReadBytes(dir / "kestrove.999");
        // Taken before the fault, to compare the whole folder afterwards.
        const auto tree = Tree(dir.path());
        {
            // The inner scope ends the fault before the files are read for comparison, yet keeps
            // the guard alive while the count is checked.
            FaultGuard fault(c.point, c.nth);
            EXPECT_FALSE(Add(dir / "kestrove.999", dir / "work2"));
            // If the count stayed below nth, Add would have failed for some other reason and the
            // case would prove nothing.
            EXPECT_GE(FaultInjector::count(c.point), c.nth) << "the fault was never reached";
        }
        EXPECT_EQ(ReadBytes(dir / "kestrove.999"), before);
        EXPECT_EQ(Tree(dir.path()), tree) << "a scratch file was left behind";
    }
}

TEST(ArchiveControlAdd, NothingToAddKeepsTheOldArchive) {
    TempDir dir;
    fs::create_directory(dir / "work2");
    // A subfolder is not something to pack, so this folder counts as empty, and that is a failure
    // rather than an empty archive.
    fs::create_directory(dir / "work2" / "only-a-folder");
    WriteBytes(dir / "kestrove.999", "old archive");
    EXPECT_FALSE(Add(dir / "kestrove.999", dir / "work2"));
    EXPECT_EQ(ReadBytes(dir / "kestrove.999"), "old archive");
}

TEST(ArchiveControl, ActionNoneDoesNothingAndSettingsStay) {
    TempDir dir;
    FillFolder(dir / "work2");
    ArchiveControl control;
    control.setArchive(dir / "kestrove.999");
    control.setFolder(dir / "work2");
    control.setFileSpec("*.*");
    EXPECT_TRUE(control.setAction(ArchiveControl::Action::None));
    EXPECT_FALSE(fs::exists(dir / "kestrove.999"));
    EXPECT_EQ(control.action(), ArchiveControl::Action::None);
    EXPECT_EQ(control.folder(), dir / "work2");
    // Setting the same action again runs it again.
    ASSERT_TRUE(control.setAction(ArchiveControl::Action::Add));
    // Removed so that only a second run can bring the archive back.
    fs::remove(dir / "kestrove.999");
    ASSERT_TRUE(control.setAction(ArchiveControl::Action::Add));
    EXPECT_TRUE(fs::exists(dir / "kestrove.999"));
}

}  // namespace
}  // namespace velmora
