// SPDX-License-Identifier: GPL-3.0-or-later
// `cmake --install` into a temporary prefix: every file lands where a Linux desktop looks for
// it, and the installed velmora-cli works from there.

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "CliRunner.h"
#include "support/PacketBuilder.h"
#include "support/PacketReader.h"
#include "support/TempDir.h"
#include "version/Version.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::Quoted;

// The build tree velmora-cli was built in: the nearest folder above it with a CMakeCache.txt.
fs::path BuildTree() {
    // Climbs one folder at a time. The parent of the root is the root itself, so without the break
    // the loop would not end. The root is still searched first, and an empty path tells the caller
    // that nothing was found.
    for (fs::path at = test::CliBinary().parent_path(); !at.empty(); at = at.parent_path()) {
        if (fs::exists(at / "CMakeCache.txt")) return at;
        if (at == at.root_path()) break;
    }
    return {};
}

// NAME:TYPE=VALUE lines of the cache.
std::map<std::string, std::string> ReadCache(const fs::path& tree) {
    std::map<std::string, std::string> values;
    std::ifstream in(tree / "CMakeCache.txt");
    for (std::string line; std::getline(in, line);) {
        const auto colon = line.find(':');
        const auto equals = line.find('=');
        // Skips blank lines, # comments, the // help lines and whatever lacks a name, a type and a
        // value in that order. CMAKE_COMMAND:INTERNAL=/usr/bin/cmake passes and is stored as
        // CMAKE_COMMAND with /usr/bin/cmake; the value may itself hold an equals sign.
        if (line.empty() || line[0] == '#' || line[0] == '/' || colon == std::string::npos ||
            equals == std::string::npos || colon > equals) {
            continue;
        }
        values[line.substr(0, colon)] = line.substr(equals + 1);
    }
    return values;
}

// Installs the build tree once, then checks the files, what was filled into them, and the
// installed programs at work. What is expected depends on the build's cache: its folders, and
// whether the window was built.
TEST(CliInstall, InstalledTreeHoldsEveryFileAndRuns) {
    const fs::path tree = BuildTree();
    ASSERT_FALSE(tree.empty()) << "no build tree above " << test::CliBinary();
    auto cache = ReadCache(tree);
    // The cmake that configured the tree does the installing. A missing entry reads as an empty
    // string, which the next check catches.
    const std::string cmake = cache["CMAKE_COMMAND"];
    ASSERT_FALSE(cmake.empty());
    const std::string gui = cache["VELMORA_BUILD_GUI"];
    // Any other value, or no entry, counts as a build without the window, and its files must then
    // be absent.
    const bool withWindow = gui == "ON" || gui == "1" || gui == "TRUE" || gui == "YES";
    // An empty entry is treated like a missing one, because CMake's GNUInstallDirs leaves some
    // folders empty in the cache when their default depends on another. The man folder falls back
    // on the data folder, so that one is worked out first.
    const auto folder = [&cache](const std::string& name, const fs::path& fallback) {
        const auto it = cache.find(name);
        return it == cache.end() || it->second.empty() ? fallback : fs::path(it->second);
    };
    const fs::path bin = folder("CMAKE_INSTALL_BINDIR", "bin");
    const fs::path data = folder("CMAKE_INSTALL_DATADIR", "share");
    const fs::path man = folder("CMAKE_INSTALL_MANDIR", data / "man");

    test::TempDir prefix;
    const auto log = prefix / "install.log";
    // DESTDIR in the environment would be put before every install path and send the files outside
    // the temporary prefix, hence env -u. The log lies beside usr, not in it, and is printed if
    // the install fails.
    const std::string command = "env -u DESTDIR " + Quoted(cmake) + " --install " + Quoted(tree) +
                                " --prefix " + Quoted(prefix / "usr") + " >" + Quoted(log) +
                                " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << test::ReadBytes(log);

    const fs::path root = prefix / "usr";
    std::vector<fs::path> expected = {
        bin / "velmora-cli", man / "man1" / "velmora-cli.1",
        data / "locale" / "it" / "LC_MESSAGES" / "velmora.mo",
        folder("VELMORA_BASH_COMPLETION_DIR", data / "bash-completion" / "completions") /
            "velmora-cli"};
    const std::vector<fs::path> windowFiles = {
        bin / "velmora",
        data / "applications" / "org.velmora.Velmora.desktop",
        data / "icons" / "hicolor" / "scalable" / "apps" / "velmora.svg",
        data / "velmora" / "helpeng.html",
        data / "velmora" / "helpita.html",
        man / "man1" / "velmora.1",
        data / "metainfo" / "org.velmora.Velmora.metainfo.xml",
    };
    // Each window file is checked either way: it joins the expected list, or it must not have been
    // installed.
    for (const auto& file : windowFiles) {
        if (withWindow) {
            expected.push_back(file);
        } else {
            EXPECT_FALSE(fs::exists(root / file)) << file << " without the window";
        }
    }
    for (const auto& file : expected) {
        EXPECT_TRUE(fs::is_regular_file(root / file)) << file;
        EXPECT_GT(fs::file_size(root / file), 0u) << file;
    }
    struct Manual {
        std::string name, title, other;  // other: the page SEE ALSO names
    };
    std::vector<Manual> manuals = {{"velmora-cli.1", ".TH VELMORA-CLI 1", ".BR velmora (1)"}};
    // In the manual's source the hyphen is escaped, so the page holds velmora\-cli with one
    // backslash.
    if (withWindow) manuals.push_back({"velmora.1", ".TH VELMORA 1", ".BR velmora\\-cli (1)"});
    for (const auto& [name, title, other] : manuals) {
        const auto manual = test::ReadBytes(root / man / "man1" / name);
        // Dated with the release, and every placeholder filled.
        EXPECT_NE(manual.find("\n" + title + " \"" + std::string(kReleaseDate) + "\" \"Velmora " +
                              std::string(kVersion) + "\""),
                  std::string::npos)
            << name;
        EXPECT_EQ(manual.find("@PROJECT_"), std::string::npos) << name;
        EXPECT_EQ(manual.find("@VELMORA_"), std::string::npos) << name;
        for (const std::string section : {"\n.SH BUGS\n", "\n.SH SEE ALSO\n"}) {
            EXPECT_NE(manual.find(section), std::string::npos) << name << section;
        }
        const auto seeAlso = manual.find("\n.SH SEE ALSO\n");
        // The search starts at SEE ALSO, so a mention earlier in the page does not count. If the
        // section is missing, the start is npos and this fails too.
        EXPECT_NE(manual.find(other, seeAlso), std::string::npos) << name;
    }
    if (withWindow) {
        const auto metainfo =
            test::ReadBytes(root / data / "metainfo" / "org.velmora.Velmora.metainfo.xml");
        EXPECT_NE(metainfo.find("<id>org.velmora.Velmora</id>"), std::string::npos);
        // Looked for without the date first, then with it, so a failure tells a wrong version from
        // a wrong date.
        EXPECT_NE(metainfo.find("<release version=\"" + std::string(kVersion) + "\" date=\""),
                  std::string::npos);
        EXPECT_NE(metainfo.find("<release version=\"" + std::string(kVersion) + "\" date=\"" +
                                std::string(kReleaseDate) + "\"/>"),
                  std::string::npos);
        EXPECT_EQ(metainfo.find("@PROJECT_"), std::string::npos);
        EXPECT_EQ(metainfo.find("@VELMORA_"), std::string::npos);
        // A software centre shows a screenshot from 624 pixels wide on.
        EXPECT_NE(metainfo.find("<image type=\"source\" width=\"786\""), std::string::npos);
        // The icons drawn at build time, each of its size (the PNG header's width and height).
        for (const unsigned size : {48u, 64u, 128u, 256u}) {
            const auto name = std::to_string(size) + "x" + std::to_string(size);
            const auto png =
                test::ReadBytes(root / data / "icons" / "hicolor" / name / "apps" / "velmora.png");
            // The height ends at byte 23, so 24 bytes must be there before anything is read.
            ASSERT_GE(png.size(), 24u) << name;
            EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n") << name;
            // PNG numbers are big-endian. For 256 the bytes 0, 0, 1, 0 give 0, 0, 1 and then 256.
            // The cast keeps a byte of 0x80 or more from turning negative where char is signed.
            // The width is at 16: 8 bytes of signature, 4 of length, 4 of chunk type.
            const auto be32 = [&png](std::size_t at) {
                unsigned value = 0;
                for (std::size_t i = 0; i < 4; ++i) {
                    value = value << 8 | static_cast<unsigned char>(png[at + i]);
                }
                return value;
            };
            EXPECT_EQ(be32(16), size) << name;  // IHDR's width
            EXPECT_EQ(be32(20), size) << name;  // and height
        }
        const auto entry =
            test::ReadBytes(root / data / "applications" / "org.velmora.Velmora.desktop");
        // The newlines on both sides demand whole lines: Exec=velmora with an argument after it
        // would not match. The group heading may be the first line, so it has none before it.
        for (const char* line : {"[Desktop Entry]\n", "\nType=Application\n", "\nExec=velmora\n",
                                 "\nIcon=velmora\n", "\nCategories=Network;Email;\n"}) {
            EXPECT_NE(entry.find(line), std::string::npos) << line;
        }
    }

    // The installed velmora-cli, run from the prefix, on real packets.
    const fs::path cli = root / bin / "velmora-cli";
    EXPECT_EQ(test::RunProgram(cli, "--version").out, "velmora-cli (Velmora) " +
                                                          std::string(kVersion) + "\n" +
                                                          std::string(kCopyrightAndLicence));
    if (withWindow) {
        const auto window = test::RunProgram(root / bin / "velmora", "--version");
        EXPECT_EQ(window.status, 0) << window.err;
        EXPECT_EQ(window.out, "velmora (Velmora) " + std::string(kVersion) + "\n" +
                                  std::string(kCopyrightAndLicence));
    }
    const auto help = test::RunProgram(cli, "--help");
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_NE(help.out.find("velmora-cli info [--json [--text]] PACKET"), std::string::npos);

    test::TempDir work;
    test::PacketSpec dest;
    // The merge adds 1 message to area 1 and brings area 5 with 3: 2 + 1 + 3 = 6, so none may be
    // lost or dropped as a duplicate.
    dest.areas = {test::Area("1", 2)};
    test::PacketSpec source;
    source.areas = {test::Area("1", 1, "s"), test::Area("5", 3)};
    test::WritePacketArchive(dest, work / "kestrove.999");
    test::WritePacketArchive(source, work / "kestrove.mo1");
    const auto merged = test::RunProgram(
        cli, "merge " + Quoted(work / "kestrove.999") + " " + Quoted(work / "kestrove.mo1"));
    ASSERT_EQ(merged.status, 0) << merged.out << merged.err;
    EXPECT_NE(merged.out.find("Now you have 6 messages"), std::string::npos) << merged.out;
    // Reads the archive back, since the merge writes its result into the first one named. The
    // check that follows runs on the same merged archive.
    EXPECT_EQ(test::DescribeAll(test::ReadPacketArchive(work / "kestrove.999", "kestrove")).size(),
              6u);
    const auto checked = test::RunProgram(cli, "check " + Quoted(work / "kestrove.999"));
    EXPECT_EQ(checked.status, 0) << checked.out;
    EXPECT_EQ(checked.out, "ok\n");
    // The installed copy finds its catalogues under the prefix's share/locale.
    const auto italian = test::RunProgram(cli, "purge " + Quoted(work / "kestrove.999") + " 0",
                                          "LANGUAGE=it");
    // Zero days makes purge print an error, a short way to get a translated message. Without the
    // catalogue the Italian words would not appear.
    EXPECT_NE(italian.err.find("DAYS e' 0"), std::string::npos) << italian.err;
}

}  // namespace
}  // namespace velmora
