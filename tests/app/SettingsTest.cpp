// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

TEST(SettingsLoadTest, NoFileGivesTheDefaults) {
    // LC_ALL and LC_MESSAGES come before LANG, so both are unset to let LANG decide. The C locale
    // asks for no particular language and gives "Inglese".
    test::ScopedEnv all("LC_ALL", nullptr);
    test::ScopedEnv messages("LC_MESSAGES", nullptr);
    test::ScopedEnv lang("LANG", "C.UTF-8");
    TempDir dir;
    Settings s;
    s.load(dir.path());
    EXPECT_EQ(s.language, "Inglese");
    EXPECT_EQ(s.languageField, "Inglese");
    // With a single folder given, the folder of the settings file also serves as the work
    // directory. The asterisk below stands for no destination chosen.
    EXPECT_EQ(s.workDirectory, dir.path().string());
    EXPECT_EQ(s.workDirectoryField, dir.path().string());
    EXPECT_EQ(s.destinationPacket, "*");
    EXPECT_EQ(s.destinationField, "*");
}

// With no language in the settings the locale chooses; a language written there, even an
// empty one, is kept whatever the locale says.
TEST(SettingsLoadTest, WithoutALanguageTheLocaleChooses) {
    test::ScopedEnv all("LC_ALL", nullptr);
    test::ScopedEnv messages("LC_MESSAGES", nullptr);
    test::ScopedEnv lang("LANG", "it_IT.UTF-8");
    struct Case {
        const char* file;  // null: no settings file
        const char* language;
    };
    // The second case has a settings file but no language in it, so the locale still decides. In
    // the last one the key is there with an empty value, and that empty value is kept.
    const Case cases[] = {
        {nullptr, "Italiano"},
        {"[Velmora]\r\nPercorso=/home/u/bw\r\n", "Italiano"},
        {"[Velmora]\r\nLingua=Inglese\r\n", "Inglese"},
        {"[Velmora]\r\nLingua=\r\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "(no file)");
        TempDir dir;
        if (c.file) WriteBytes(dir / "Velmora.ini", c.file);
        Settings s;
        s.load(dir.path());
        EXPECT_EQ(s.language, c.language);
    }
}

// An installed copy: the settings file in one folder, the work areas in another, which stands
// in for a missing work directory.
TEST(SettingsLoadTest, SettingsFolderApartFromTheProgramFolder) {
    TempDir config, state;
    WriteBytes(config / "Velmora.ini", "[Velmora]\r\nLingua=Italiano\r\n");
    Settings s;
    // The first folder is where the settings are read, the second is the default work directory.
    // The file here names no work directory, so the second one must appear.
    s.load(config.path(), state.path());
    EXPECT_EQ(s.language, "Italiano");
    EXPECT_EQ(s.workDirectory, state.path().string());
    s.setDestinationPacket("kestrove.999");
    ASSERT_TRUE(s.save(config.path()));
    EXPECT_NE(ReadBytes(config / "Velmora.ini").find("Destinazione=kestrove.999"),
              std::string::npos);
    // Saving writes to the settings folder alone; the folder for the work areas gets no copy of
    // the file.
    EXPECT_TRUE(std::filesystem::is_empty(state.path()));
}

TEST(SettingsLoadTest, ReadsAHandEditedFileWhateverItsCase) {
    TempDir dir;
    // Section, keys and file name are matched whatever their case, and blanks around a key or a
    // value are dropped. The value itself keeps its case, so the language comes back as
    // "iTaLiAnO".
    WriteBytes(
        dir / "VELMORA.INI",
        "[velmora]\r\n lingua = iTaLiAnO \r\nPERCORSO=/home/u/bw\r\ndestinazione=kestrove.999\r\n");
    Settings s;
    s.load(dir.path());
    EXPECT_EQ(s.language, "iTaLiAnO");
    EXPECT_EQ(s.workDirectory, "/home/u/bw");
    EXPECT_EQ(s.destinationPacket, "kestrove.999");
    EXPECT_EQ(s.destinationField, "kestrove.999");
}

// The file of the exact name is opened as it stands, a link followed; another spelling is
// found as every file of a folder is found: a plain file, the exact spelling first.
TEST(SettingsLoadTest, WhichFileIsRead) {
    struct Case {
        const char* what;
        bool exactAsLink;  // Velmora.ini is a link to a file holding "Italiano"
        bool otherAsLink;  // VELMORA.INI is a link to a file holding "Italiano"
        bool otherAsFile;  // velmora.INI holds "Italiano"
        const char* language;
    };
    // In the second case the link is passed over, so the result is that of a folder with no
    // settings file at all.
    const Case cases[] = {
        {"the exact name as a link", true, false, false, "Italiano"},
        {"another spelling as a link", false, true, false, "Inglese"},
        {"another spelling as a file", false, false, true, "Italiano"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const auto program = dir / "program";
        const std::string italian = "[Velmora]\nLingua=Italiano\n";
        std::filesystem::create_directory(program);
        // The target lies outside the program folder, so its contents can be reached only through
        // a link.
        WriteBytes(dir / "elsewhere.ini", italian);
        const auto link = [&](const char* name) {
            std::filesystem::create_symlink(dir / "elsewhere.ini", program / name);
        };
        if (c.exactAsLink) link("Velmora.ini");
        if (c.otherAsLink) link("VELMORA.INI");
        if (c.otherAsFile) WriteBytes(program / "velmora.INI", italian);
        Settings s;
        s.load(program);
        EXPECT_EQ(s.language, c.language);
    }
}

TEST(SettingsLoadTest, EmptyValuesStayEmpty) {
    TempDir dir;
    WriteBytes(dir / "Velmora.ini", "[Velmora]\nLingua=\nPercorso=\nDestinazione=\n");
    Settings s;
    s.load(dir.path());
    // An empty value is not a missing one: neither the locale's language nor the folder nor the
    // asterisk takes its place.
    EXPECT_EQ(s.language, "");
    EXPECT_EQ(s.workDirectory, "");
    EXPECT_EQ(s.destinationPacket, "");
}

TEST(SettingsLoadTest, PathsAreReadWholeAndTheLanguageUpToItsLimit) {
    TempDir dir;
    const std::string longText(300, 'x');
    const std::string oldCut(79, 'y');  // as the fixed-width files of old hold them
    // Neither length may be cut or rejected: 300 characters are far beyond the old field width,
    // and 79 must not be taken for the remains of a longer path that was cut.
    for (const auto& path : {longText, oldCut}) {
        WriteBytes(dir / "Velmora.ini", "[Velmora]\nLingua=" + longText + "\nPercorso=/" + path +
                                            "\nDestinazione=" + path + "\n");
        Settings s;
        s.load(dir.path());
        // Of the 300 characters written for the language the first 9 are kept, while the paths
        // from the same file come back whole.
        EXPECT_EQ(s.language, std::string(9, 'x'));
        EXPECT_EQ(s.workDirectory, "/" + path);
        EXPECT_EQ(s.destinationPacket, path);
    }
}

TEST(SettingsLoadTest, ADeepProgramFolderSurvivesAnExitAndARestart) {
    TempDir dir;
    // Each step adds 11 characters until the path has at least 120, well beyond the 80 to which a
    // destination is padded when saved. A path held in a field of that width would lose its end.
    auto deep = dir.path();
    while (deep.string().size() < 120) deep /= "abcdefghij";
    std::filesystem::create_directories(deep);
    Settings s;
    s.load(deep);
    EXPECT_EQ(s.workDirectory, deep.string());
    EXPECT_EQ(s.workDirectoryField, deep.string());
    // This name has 104 characters, so it is also longer than the padded width and must be written
    // without being cut.
    s.setDestinationPacket(std::string(100, 'k') + ".999");

    ASSERT_TRUE(s.save(deep));
    Settings again;
    again.load(deep);
    EXPECT_EQ(again.workDirectory, deep.string());
    EXPECT_EQ(again.destinationPacket, std::string(100, 'k') + ".999");

    // Chosen during the run, too.
    again.setWorkDirectory(deep.string());
    // A directory set during the run takes another way into the stored field than one filled in by
    // load, so it is checked and saved separately.
    EXPECT_EQ(again.workDirectoryField, deep.string());
    ASSERT_TRUE(again.save(deep));
    Settings third;
    third.load(deep);
    EXPECT_EQ(third.workDirectory, deep.string());
}

TEST(SettingsSaveTest, WritesTheStoredFieldsPadded) {
    TempDir dir;
    Settings s;
    s.load(dir.path());
    // Setting a value stores it padded with blanks: the language to 10 characters, 8 letters and 2
    // blanks, and the destination to 80. The work directory is not set here, so the one load
    // supplied is written without padding.
    s.setLanguage("Italiano");
    s.setDestinationPacket("kestrove.999");
    ASSERT_TRUE(s.save(dir.path()));
    EXPECT_EQ(ReadBytes(dir / "Velmora.ini"),
              "[Velmora]\nLingua=Italiano  \nPercorso=" + dir.path().string() +
                  "\nDestinazione=kestrove.999" + std::string(80 - 12, ' ') + "\n");

    Settings again;
    // The blanks are dropped again on reading, so padding never becomes part of a value, which for
    // a file name would mean another file.
    again.load(dir.path());
    EXPECT_EQ(again.language, "Italiano");
    EXPECT_EQ(again.destinationPacket, "kestrove.999");
}

TEST(SettingsSaveTest, UnchangedUnknownLanguageIsWrittenBackAsRead) {
    TempDir dir;
    WriteBytes(dir / "Velmora.ini", "[Velmora]\nLingua=Deutsch\n");
    Settings s;
    s.load(dir.path());
    ASSERT_TRUE(s.save(dir.path()));
    // The language was not set during the run, so the text read goes back without padding,
    // although it is none of the program's two languages.
    EXPECT_NE(ReadBytes(dir / "Velmora.ini").find("Lingua=Deutsch\n"), std::string::npos);
}

TEST(SettingsSaveTest, WritesIntoTheExistingFileOfAnyCaseKeepingOtherLines) {
    TempDir dir;
    WriteBytes(dir / "velmora.ini", "[Velmora]\nLingua=Italiano\n[Mine]\nkeep=1\n");
    Settings s;
    s.load(dir.path());
    ASSERT_TRUE(s.save(dir.path()));
    // A second file under the exact name would be found first at the next start and hide the
    // user's own, so the existing one must be written to. The user's other section has to survive
    // as well.
    EXPECT_FALSE(std::filesystem::exists(dir / "Velmora.ini"));
    const auto text = ReadBytes(dir / "velmora.ini");
    EXPECT_NE(text.find("Lingua=Italiano\n"), std::string::npos);
    EXPECT_NE(text.find("[Mine]\nkeep=1\n"), std::string::npos);
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

TEST(SettingsPurgeTest, TheChoicesAreStoredOnceMadeAndAFileWithoutThemStaysAsItWas) {
    TempDir dir;
    const std::string old = "[Velmora]\nLingua=Inglese\nPercorso=/home/u/bw\nDestinazione=k.999\n";
    test::WriteBytes(dir / "Velmora.ini", old);
    Settings s;
    s.load(dir.path());
    // A file without these keys gives the default choices. As long as nothing is chosen, saving
    // must not add the keys, so the file is compared byte for byte.
    EXPECT_TRUE(s.purge == PurgeChoices{});
    ASSERT_TRUE(s.save(dir.path()).ok());
    EXPECT_EQ(test::ReadBytes(dir / "Velmora.ini"), old);

    // Once a choice is made all four keys are written after the existing lines, the option left
    // off included, as 0. The archive's path has a blank in it and must come back whole.
    s.purge = {true, false, true, "/mnt/old mail/k.999"};
    ASSERT_TRUE(s.save(dir.path()).ok());
    EXPECT_EQ(test::ReadBytes(dir / "Velmora.ini"),
              old +
                  "PulisciTieniMarcati=1\nPulisciTieniNonLetti=0\nPulisciSalva=1\n"
                  "PulisciArchivio=/mnt/old mail/k.999\n");
    Settings again;
    again.load(dir.path());
    EXPECT_TRUE(again.purge == s.purge);

    // Choices undone are written as undone, not left as they were.
    again.purge = {};
    // The keys are in the file by now, so leaving out default values would let the old 1 stand and
    // bring the choices back at the next start. They are written as 0 instead.
    ASSERT_TRUE(again.save(dir.path()).ok());
    Settings third;
    third.load(dir.path());
    EXPECT_TRUE(third.purge == PurgeChoices{});
    EXPECT_NE(test::ReadBytes(dir / "Velmora.ini").find("PulisciSalva=0\n"), std::string::npos);
}

TEST(SettingsPurgeTest, TheDefaultArchiveLiesInAFolderOfTheWorkDirectory) {
    Settings s;
    s.setWorkDirectory("/home/u/bw");
    s.setDestinationPacket("KESTROVE.MO1");
    // The packet's extension is replaced by 999 while its name keeps its case: KESTROVE.MO1 gives
    // KESTROVE.999. The separate folder keeps the archive from being the destination itself when
    // that is already a 999 packet.
    EXPECT_EQ(s.purgeArchive(), std::filesystem::path("/home/u/bw/archive/KESTROVE.999"));
    // A path the user names is taken as it stands, with neither the folder nor the extension
    // changed.
    s.purge.archive = "/elsewhere/kestrove.old";
    EXPECT_EQ(s.purgeArchive(), std::filesystem::path("/elsewhere/kestrove.old"));
}

}  // namespace
}  // namespace velmora
