// SPDX-License-Identifier: GPL-3.0-or-later
// Hostile and damaged packets given to velmora-cli: as the source of a merge, as the
// destination of a merge and as the destination of a purge. A packet the engines must refuse
// gives its message and exit status 1, and neither archive changes by a byte. The packets the
// engines take on purpose (names with folders, "..", roots, names differing in case, an odd
// .xti) are merged and purged, and nothing is written outside the work areas.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "CliProcess.h"
#include "HostileArchive.h"
#include "support/PacketBuilder.h"
#include "support/PacketReader.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::HostileArchive;
using test::ReadBytes;
using Entries = HostileArchive::Entries;

// How the program must take the packet.
enum class Verdict {
    NotAPacket,  // no packet at all: refused when it is chosen as the destination
    NotWhole,    // a member that cannot be taken whole: a destination is refused for it
    Damaged,     // refused by the engines' check
    TooLarge,    // refused before anything is unpacked, for what it would unpack to
    Taken,       // taken on purpose, safely
};

struct Case {
    const char* what;
    std::function<void(const fs::path& archive, Entries members)> write;
    Verdict verdict;
};

Entries Members(const test::PacketSpec& spec) {
    test::TempDir dir;
    Entries members;
    for (const auto& name : test::WritePacketFolder(spec, dir.path())) {
        members.emplace_back(name, ReadBytes(dir / name));
    }
    return members;
}

std::string& Member(Entries& members, const std::string& name) {
    for (auto& [n, bytes] : members) {
        if (n == name) return bytes;
    }
    throw std::runtime_error("no member " + name);
}

void Remove(Entries& members, const std::string& name) {
    members.erase(std::remove_if(members.begin(), members.end(),
                                 [&](const auto& m) { return m.first == name; }),
                  members.end());
}

void Rename(Entries& members, const std::string& from, const std::string& to) {
    for (auto& m : members) {
        if (m.first == from) m.first = to;
    }
}

std::string Word(int value) {
    return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}
std::string Long(std::uint32_t v) {
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
            static_cast<char>(v >> 24)};
}

// Changes the bytes of one member at an offset.
std::function<void(const fs::path&, Entries)> Patched(std::string name, std::size_t offset,
                                                      std::string bytes) {
    return [=](const fs::path& archive, Entries members) {
        Member(members, name).replace(offset, bytes.size(), bytes);
        HostileArchive::Write(archive, members);
    };
}

// Cuts bytes off the end of one member.
std::function<void(const fs::path&, Entries)> CutBy(std::string name, std::size_t bytes) {
    return [=](const fs::path& archive, Entries members) {
        auto& member = Member(members, name);
        member.resize(member.size() - bytes);
        HostileArchive::Write(archive, members);
    };
}

std::function<void(const fs::path&, Entries)> Without(std::string name) {
    return [=](const fs::path& archive, Entries members) {
        Remove(members, name);
        HostileArchive::Write(archive, members);
    };
}

// Every member renamed, plus files that would land outside the work areas if the names were
// followed.
std::function<void(const fs::path&, Entries)> NamedWith(
    std::function<std::string(const std::string&)> rename, Entries extra = {}) {
    return [=](const fs::path& archive, Entries members) {
        for (auto& m : members) m.first = rename(m.first);
        members.insert(members.end(), extra.begin(), extra.end());
        HostileArchive::Write(archive, members);
    };
}

// The packets: destination kestrove.999 with areas 1 (3 messages) and 2 (2), source
// kestrove.mo1 with areas 1 (2) and 3 (2); each .inf is a header and two area records. The
// first .fti record's text fields are at 170 and 174.
std::vector<Case> Cases(const fs::path& outside) {
    const std::size_t textOffset = 170;
    const std::size_t textLength = 174;
    return {
        {"not an archive",
         [](const fs::path& a, Entries) { test::WriteBytes(a, "This is no ZIP archive.\r\n"); },
         Verdict::NotAPacket},
        {"an empty file", [](const fs::path& a, Entries) { test::WriteBytes(a, ""); },
         Verdict::NotAPacket},
        {"no .inf", Without("kestrove.inf"), Verdict::NotAPacket},
        {"no .mix", Without("kestrove.mix"), Verdict::NotAPacket},
        {"no .fti", Without("kestrove.fti"), Verdict::NotAPacket},
        {"no .dat", Without("kestrove.dat"), Verdict::NotAPacket},
        {"members of two base names",
         [](const fs::path& a, Entries members) {
             Rename(members, "kestrove.fti", "other.fti");
             Rename(members, "kestrove.dat", "other.dat");
             HostileArchive::Write(a, members);
         },
         Verdict::Damaged},
        {".inf cut inside its header", CutBy("kestrove.inf", 2 * 80 + 230), Verdict::Damaged},
        {".mix cut inside its last record", CutBy("kestrove.mix", 5), Verdict::Damaged},
        {".fti cut inside its last record", CutBy("kestrove.fti", 86), Verdict::Damaged},
        {"totalMessages beyond the .fti", Patched("kestrove.mix", 6, Word(60000)),
         Verdict::Damaged},
        {"textOffset beyond the .dat", Patched("kestrove.fti", textOffset, Long(1u << 20)),
         Verdict::Damaged},
        {"textLength beyond the .dat", Patched("kestrove.fti", textLength, Long(1u << 20)),
         Verdict::Damaged},
        {"textOffset with its top bit set", Patched("kestrove.fti", textOffset, Long(0x80000000u)),
         Verdict::Damaged},
        {"textLength with its top bit set", Patched("kestrove.fti", textLength, Long(0x80000010u)),
         Verdict::Damaged},
        {"header length declared 1000", Patched("kestrove.inf", 976, Word(1000)), Verdict::Damaged},
        {"FtiRecord length declared 190", Patched("kestrove.inf", 982, Word(190)),
         Verdict::Damaged},
        {"a member declaring 3 GB",
         [](const fs::path& a, Entries members) {
             HostileArchive::Write(a, members);
             HostileArchive::DeclareSize(a, "kestrove.dat", 3000000000u);
         },
         Verdict::TooLarge},
        {"a broken .inf last of two names differing in case",
         [](const fs::path& a, Entries members) {
             members.push_back({"KESTROVE.INF", "short"});
             HostileArchive::Write(a, members);
         },
         Verdict::Damaged},
        // Taken on purpose: of names differing only in case the last counts (a reader adds
        // its own spelling of the .xti after the packer's).
        {"a broken .inf before a sound one of the same name in capitals",
         [](const fs::path& a, Entries members) {
             members.insert(members.begin(), {"KESTROVE.INF", "short"});
             HostileArchive::Write(a, members);
         },
         Verdict::Taken},
        // Taken on purpose: a half pair at the end of the .xti is dropped.
        {"an .xti of odd length",
         [](const fs::path& a, Entries members) {
             Member(members, "kestrove.xti") += 'x';
             HostileArchive::Write(a, members);
         },
         Verdict::Taken},
        // Taken on purpose: only the bare file name of a member counts.
        {"names climbing out with ..",
         NamedWith([](const std::string& n) { return "../../" + n; }, {{"../../../evil.txt", "x"}}),
         Verdict::Taken},
        {"absolute names",
         NamedWith([outside](const std::string& n) { return (outside / n).string(); },
                   {{(outside / "evil.txt").string(), "x"}}),
         Verdict::Taken},
        {"names in folders, with folder entries",
         NamedWith([](const std::string& n) { return "packet/" + n; },
                   {{"packet/", ""}, {"evil/", ""}, {"evil/evil.txt", "x"}}),
         Verdict::Taken},
        {"DOS names with drives and backslashes",
         NamedWith([](const std::string& n) { return "C:\\..\\" + n; },
                   {{"..\\..\\evil.txt", "x"}}),
         Verdict::Taken},
    };
}

struct Role {
    const char* name;
    bool damagedIsSource;
    std::vector<std::string> args;  // DEST and SOURCE stand for the archives
    const char* success;
};

const Role kRoles[] = {
    {"merge, damaged source", true, {"merge", "DEST", "SOURCE"}, "Merge successfully"},
    {"merge, damaged destination", false, {"merge", "DEST", "SOURCE"}, "Merge successfully"},
    {"purge, damaged destination",
     false,
     {"purge", "--yes", "--today", "1996-08-15", "DEST", "30"},
     "Purge sucessfully"},
};

std::string ExpectedMessage(const Role& role, Verdict verdict) {
    if (verdict == Verdict::TooLarge) return "The archive would unpack to far more";
    if (role.damagedIsSource) return "Source file is invalid";
    if (verdict == Verdict::NotWhole) return "The destination packet cannot be unpacked whole";
    return verdict == Verdict::NotAPacket ? "Specified File is invalid"
                                          : "Destination file is invalid";
}

// Files under root that no run should ever write: anything named evil.txt.
std::vector<std::string> Escaped(const fs::path& root) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.path().filename() == "evil.txt") found.push_back(entry.path().string());
    }
    if (fs::exists(root.parent_path() / "evil.txt")) found.push_back("beside the test folder");
    return found;
}

TEST(HostilePacket, RefusedWithTheirMessageOrTakenSafely) {
    ASSERT_FALSE(test::CliProcess::Path().empty()) << "VELMORA_CLI is not set";
    test::PacketSpec destination;
    destination.areas = {test::Area("1", 3), test::Area("2", 2)};
    destination.newFiles = std::vector<std::string>{"DEST.ZIP"};
    test::PacketSpec source;
    source.areas = {test::Area("1", 2, "s"), test::Area("3", 2)};
    const auto soundMembers = std::make_pair(Members(destination), Members(source));

    for (const auto& role : kRoles) {
        test::TempDir root;
        const fs::path outside = root / "outside";
        for (const auto& c : Cases(outside)) {
            SCOPED_TRACE(std::string(role.name) + ": " + c.what);
            const fs::path work = root / "work";
            const fs::path tmp = root / "tmp";
            fs::remove_all(work);
            fs::create_directories(work);
            fs::create_directories(tmp);
            const fs::path dest = work / "kestrove.999";
            const fs::path src = work / "kestrove.mo1";
            HostileArchive::Write(dest, soundMembers.first);
            HostileArchive::Write(src, soundMembers.second);
            c.write(role.damagedIsSource ? src : dest,
                    role.damagedIsSource ? soundMembers.second : soundMembers.first);
            const auto destBefore = ReadBytes(dest);
            const auto srcBefore = ReadBytes(src);

            std::vector<std::string> args;
            for (const auto& a : role.args) {
                args.push_back(a == "DEST" ? dest.string() : a == "SOURCE" ? src.string() : a);
            }
            const auto run = test::CliProcess::Run(args, tmp);
            EXPECT_EQ(run.signal, 0) << run.output;
            const auto escaped = Escaped(root.path());
            EXPECT_TRUE(escaped.empty())
                << "written outside: " << (escaped.empty() ? "" : escaped.front());
            EXPECT_TRUE(fs::is_empty(tmp)) << "velmora-cli left its scratch folder";
            EXPECT_TRUE(ReadBytes(src) == srcBefore) << "the source archive changed";

            if (c.verdict != Verdict::Taken) {
                EXPECT_EQ(run.exitStatus, 1) << run.output;
                EXPECT_NE(run.output.find(ExpectedMessage(role, c.verdict)), std::string::npos)
                    << run.output;
                EXPECT_EQ(run.output.find(role.success), std::string::npos) << run.output;
                EXPECT_TRUE(ReadBytes(dest) == destBefore) << "the destination archive changed";
                continue;
            }
            EXPECT_EQ(run.exitStatus, 0) << run.output;
            EXPECT_NE(run.output.find(role.success), std::string::npos) << run.output;
            const auto result = test::ReadPacketArchive(dest, "kestrove");
            const std::size_t messages = std::string(role.args[0]) == "merge" ? 9 : 5;
            EXPECT_EQ(test::DescribeAll(result).size(), messages);
        }
    }
}

// A destination holding a member that cannot be taken whole is refused before anything is
// written: rebuilt without it, the packet would lose it for good.
TEST(HostilePacket, ADestinationMemberThatCannotBeTakenWholeIsRefused) {
    ASSERT_FALSE(test::CliProcess::Path().empty()) << "VELMORA_CLI is not set";
    using Field = HostileArchive::Field;
    struct Damage {
        const char* what;
        std::string member;
        Field field;
        std::uint32_t value;
    };
    const Damage damages[] = {
        {"a bulletin with a bad CRC", "bull.1", Field::Crc, 0x12345678},
        {"an encrypted bulletin", "bull.1", Field::Flags, 1},
        {"a bulletin stored by an unknown method", "bull.1", Field::Method, 77},
        {"a .dat with a bad CRC", "kestrove.dat", Field::Crc, 0},
    };
    test::PacketSpec destination;
    destination.areas = {test::Area("1", 3)};
    destination.bulletins = {{"bull.1", "the sysop's bulletin"}};
    test::PacketSpec source;
    source.areas = {test::Area("2", 2)};
    const auto destinationMembers = Members(destination);
    for (const auto& damage : damages) {
        for (const auto& role : kRoles) {
            if (role.damagedIsSource) continue;
            SCOPED_TRACE(std::string(role.name) + ": " + damage.what);
            test::TempDir root;
            const fs::path dest = root / "kestrove.999";
            const fs::path src = root / "kestrove.mo1";
            HostileArchive::Write(dest, destinationMembers);
            HostileArchive::Patch(dest, damage.member, damage.field, damage.value);
            test::WritePacketArchive(source, src);
            const auto destBefore = ReadBytes(dest);
            const auto srcBefore = ReadBytes(src);
            std::vector<std::string> args;
            for (const auto& a : role.args) {
                args.push_back(a == "DEST" ? dest.string() : a == "SOURCE" ? src.string() : a);
            }
            const auto run = test::CliProcess::Run(args);
            EXPECT_EQ(run.exitStatus, 1) << run.output;
            EXPECT_NE(run.output.find(ExpectedMessage(role, Verdict::NotWhole)), std::string::npos)
                << run.output;
            EXPECT_TRUE(ReadBytes(dest) == destBefore) << "the destination archive changed";
            EXPECT_TRUE(ReadBytes(src) == srcBefore) << "the source archive changed";
        }
    }
}

// A source holding a member that cannot be taken whole, be it one of the packet's own or one
// only carried, is not merged: merged without it, the member would go with the source. The
// user is told which member, and why.
TEST(HostilePacket, ASourceMemberThatCannotBeTakenWholeIsRefusedWithItsName) {
    ASSERT_FALSE(test::CliProcess::Path().empty()) << "VELMORA_CLI is not set";
    using Field = HostileArchive::Field;
    struct Damage {
        const char* what;
        std::string member;
        std::function<void(const fs::path&)> damage;
        const char* why;
    };
    const auto patched = [](const std::string& member, Field field, std::uint32_t value) {
        return [=](const fs::path& a) { HostileArchive::Patch(a, member, field, value); };
    };
    const Damage damages[] = {
        {"a new-files list with a bad CRC", "newfiles.bw",
         patched("newfiles.bw", Field::Crc, 0x12345678), "its bytes do not match its CRC"},
        {"encrypted reader marks", "kestrove.xti", patched("kestrove.xti", Field::Flags, 1),
         "it is encrypted"},
        {"a file list stored by an unknown method", "NEWFILES.TXT",
         patched("NEWFILES.TXT", Field::Method, 77), "it is compressed by an unknown method (77)"},
        {"a bulletin the header does not name, declaring more than it holds", "BLT1.TXT",
         [](const fs::path& a) { HostileArchive::DeclareSize(a, "BLT1.TXT", 4000); },
         "it holds 45 bytes, not the 4000 it declares"},
    };
    test::PacketSpec source;
    source.areas = {test::Area("2", 2)};
    source.newFiles = std::vector<std::string>{"SOURCE.ZIP"};
    source.extraFiles = {{"NEWFILES.TXT", "FILE1.ZIP  the files new on the board today\r\n"},
                         {"BLT1.TXT", "Welcome to the board, this is bulletin one.\r\n"}};
    const auto sourceMembers = Members(source);
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.what);
        test::TempDir root;
        const fs::path dest = root / "kestrove.999";
        const fs::path src = root / "kestrove.mo1";
        test::WritePacketArchive(test::PacketOf({test::Area("1", 3)}), dest);
        HostileArchive::Write(src, sourceMembers);
        damage.damage(src);
        const auto destBefore = ReadBytes(dest);
        const auto srcBefore = ReadBytes(src);
        const auto run =
            test::CliProcess::Run({"merge", "--delete-sources", dest.string(), src.string()});
        EXPECT_EQ(run.exitStatus, 1) << run.output;
        EXPECT_NE(run.output.find("The file " + damage.member +
                                  " of the source packet cannot be unpacked"),
                  std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find(damage.member + ": " + damage.why), std::string::npos)
            << run.output;
        EXPECT_EQ(run.output.find("Merge successfully"), std::string::npos) << run.output;
        EXPECT_TRUE(ReadBytes(dest) == destBefore) << "the destination archive changed";
        EXPECT_TRUE(ReadBytes(src) == srcBefore) << "the source archive changed";
    }
}

}  // namespace
}  // namespace velmora
