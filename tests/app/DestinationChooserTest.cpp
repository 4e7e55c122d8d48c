// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DestinationChooser.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/SourceList.h"
#include "staging/PacketNames.h"
#include "staging/WorkAreas.h"
#include "support/DriverFixture.h"
#include "support/PacketReader.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::DriverFixture;
using test::PacketSpec;
using test::ReadBytes;

// Plays the choice of a destination packet through DriverFixture, with a scripted front end in
// place of the user, and checks the settings, the files on disk and what the front end was told. A
// test writes its packets and sets ui.answers first, then calls choose(), since the answers are
// taken during that call. Packet makes a packet of one area, whose message count tells archives
// apart. A refusal must leave the destination as it was; an acceptance may rename the file to
// .999, and the source pattern follows the name settled on.
PacketSpec Packet(const std::string& id, int messages) {
    PacketSpec spec;
    spec.id = id;
    spec.areas = {test::Area("1", messages)};
    return spec;
}

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Validating first and Done last, whatever the way out.
void ExpectClosingSteps(const test::ScriptedFrontEnd& ui) {
    // front() needs an entry. In a helper, ASSERT leaves only the helper, so the calling test goes
    // on after a failure here.
    ASSERT_FALSE(ui.progressed.empty());
    EXPECT_EQ(ui.progressed.front().step, Step::Validating);
    EXPECT_EQ(ui.step, Step::Done);
}

// What the window's source list shows for the destination the settings hold.
std::string Pattern(const DriverFixture& f) {
    return SourcePatternForDestination(f.settings.destinationPacket, true);
}
std::vector<std::string> Listed(const DriverFixture& f) {
    return ListSourcePackets(f.settings.workDirectory, Pattern(f));
}

TEST(DestinationChooser, RefusesWhatIsNotAPacketAndKeepsTheDestination) {
    struct Case {
        const char* what;
        std::string chosen;
        std::vector<std::string> detail;
    };
    for (const auto& c :
         {Case{"no entry chosen", "", {}},
          Case{"not an archive",
               "notes.txt",
               {"The file is not a ZIP archive, which a Blue Wave packet always is."}},
          Case{"gone meanwhile", "gone.999", {"The file is no longer in the work directory."}},
          Case{"archive without .fti",
               "thin.zip",
               {"The archive does not hold the four files of a packet (.inf, .mix, .fti and "
                ".dat)."}}}) {
        DriverFixture f;
        test::WriteBytes(f.work / "notes.txt", "just text");
        // Three of the four members, so it opens as an archive and fails only for want of .fti.
        test::WriteZip(f.work / "thin.zip", {{"a.inf", "x"}, {"a.mix", ""}, {"a.dat", ""}});
        // No file old.999 is written: the test follows the setting alone.
        f.settings.setDestinationPacket("old.999");
        EXPECT_FALSE(f.choose(c.chosen).accepted) << c.what;
        // One notice for each refusal; stopping here also keeps notices[0] within bounds.
        ASSERT_EQ(f.ui.notices.size(), 1u) << c.what;
        EXPECT_EQ(f.ui.notices[0].text, Text::NotAPacket) << c.what;
        EXPECT_EQ(f.ui.notices[0].file, c.chosen) << c.what;
        EXPECT_EQ(f.ui.calls("detail: "), c.detail) << c.what;
        // The destination chosen before is still the one work2 holds.
        EXPECT_EQ(f.settings.destinationPacket, "old.999");
        EXPECT_EQ(f.settings.destinationPacket, "old.999");
        EXPECT_EQ(Pattern(f), "old.*");
        EXPECT_TRUE(f.ui.questions.empty());
        ExpectClosingSteps(f.ui);
    }
}

TEST(DestinationChooser, SettlesTheNameAsTheUserAnswers) {
    struct Case {
        const char* what;
        bool existing999;
        std::deque<bool> answers;
        std::string destination;
        int questions;
        bool asLink = false;  // the existing kestrove.999 is a link to a packet elsewhere
    };
    // The first answer goes to the offer of the .999 name, the second to the replace question,
    // which comes only where kestrove.999 exists. {true, false} thus agrees to the rename, refuses
    // to overwrite, and leaves the destination as kestrove.mo1.
    const std::vector<Case> cases = {
        {"offer declined", false, {false}, "kestrove.mo1", 1},
        {"renamed", false, {true}, "kestrove.999", 1},
        {"name taken, replaced", true, {true, true}, "kestrove.999", 2},
        {"name taken, kept", true, {true, false}, "kestrove.mo1", 2},
        {"name taken by a link, kept", true, {true, false}, "kestrove.mo1", 2, true},
    };
    for (const auto& c : cases) {
        DriverFixture f;
        // Three messages here against seven in the old kestrove.999: the bytes differ, and the
        // question can quote both counts.
        test::WritePacketArchive(Packet("kestrove", 3), f.work / "kestrove.mo1");
        const std::string chosenBytes = ReadBytes(f.work / "kestrove.mo1");
        // Tested before existing999, which is set in the link case too.
        if (c.asLink) {
            fs::create_directories(f.work / "elsewhere");
            test::WritePacketArchive(Packet("kestrove", 7), f.work / "elsewhere" / "kestrove.999");
            fs::create_symlink(f.work / "elsewhere" / "kestrove.999", f.work / "kestrove.999");
        } else if (c.existing999) {
            test::WritePacketArchive(Packet("kestrove", 7), f.work / "kestrove.999");
        }
        // Through a link this reads the packet it points to.
        const std::string old999 = c.existing999 ? ReadBytes(f.work / "kestrove.999") : "";
        // Shares the extension of the chosen packet but not its name, so the source list must
        // leave it out.
        test::WriteBytes(f.work / "other.mo1", "x");
        f.ui.answers = c.answers;

        EXPECT_TRUE(f.choose("kestrove.mo1").accepted) << c.what;
        EXPECT_EQ(f.settings.destinationPacket, c.destination) << c.what;
        EXPECT_EQ(f.settings.destinationPacket, c.destination) << c.what;
        const auto& questions = f.ui.questions;
        // Stops the test before questions[0] and questions[1] are read when fewer were asked.
        ASSERT_EQ(static_cast<int>(questions.size()), c.questions) << c.what;
        EXPECT_EQ(questions[0].kind, Question::Kind::RenameDestination);
        EXPECT_EQ(questions[0].prefix, "kestrove.");
        if (c.questions == 2) {
            EXPECT_EQ(questions[1].kind, Question::Kind::ReplaceExisting);
            EXPECT_EQ(questions[1].prefix, "kestrove.");
            // The sentence as the user reads it, with what is at stake: what each file holds.
            EXPECT_EQ(f.ui.calls("question: ")[1],
                      "Warning: kestrove.999 is already in your destination directory! Do you "
                      "wont to replace it? kestrove.999 holds 7 messages, the newest dated 05 Aug "
                      "96  12:00:00. kestrove.mo1 holds 3 messages, the newest dated 05 Aug 96  "
                      "12:00:00.");
        }
        // Whatever the name settled on, the file under it is the packet chosen, byte for byte.
        EXPECT_EQ(ReadBytes(f.work / c.destination), chosenBytes) << c.what;
        // Renamed, not copied: the old name is gone.
        if (c.destination == "kestrove.999") {
            EXPECT_FALSE(fs::exists(f.work / "kestrove.mo1")) << c.what;
        } else if (c.existing999) {
            EXPECT_EQ(ReadBytes(f.work / "kestrove.999"), old999) << c.what;
            // A kept link must still be a link, not a file with the same bytes put in its place.
            EXPECT_EQ(fs::is_symlink(f.work / "kestrove.999"), c.asLink) << c.what;
        }
        EXPECT_EQ(Pattern(f), "kestrove.*");
        EXPECT_FALSE(Contains(Listed(f), "other.mo1"));
        EXPECT_TRUE(Contains(Listed(f), c.destination));
        EXPECT_TRUE(WorkAreas::checkPacketFiles(f.work2(), std::string("kestrove")));
        ExpectClosingSteps(f.ui);
    }
}

TEST(DestinationChooser, ChoosingTheCurrentDestinationAgainExtractsAfresh) {
    DriverFixture f;
    test::WritePacketArchive(Packet("kestrove", 2), f.work / "kestrove.999");
    fs::create_directories(f.work2());
    // Goes away only if work2 is emptied before the packet is unpacked; writing over the old files
    // would leave it.
    test::WriteBytes(f.work2() / "stale.txt", "left over");
    EXPECT_TRUE(f.choose("kestrove.999").accepted);
    EXPECT_TRUE(f.ui.questions.empty());
    EXPECT_FALSE(fs::exists(f.work2() / "stale.txt"));
    // The archive itself must come through still readable, with its one area.
    EXPECT_EQ(test::ReadPacketArchive(f.work / "kestrove.999", "kestrove").groups.size(), 1u);
    EXPECT_EQ(f.settings.destinationPacket, "kestrove.999");
}

TEST(DestinationChooser, AcceptsAPacketWhoseMembersBearAnotherName) {
    DriverFixture f;
    // The members are named after inside, the archive after outside; the setting takes the
    // archive's name.
    test::WritePacketArchive(Packet("inside", 1), f.work / "outside.999");
    EXPECT_TRUE(f.choose("outside.999").accepted);
    EXPECT_EQ(f.settings.destinationPacket, "outside.999");
}

TEST(DestinationChooser, SpeaksItalian) {
    DriverFixture f("ITALIANO");
    test::WritePacketArchive(Packet("kestrove", 1), f.work / "kestrove.mo1");
    EXPECT_FALSE(f.choose("missing.mo1").accepted);
    EXPECT_EQ(f.ui.progressed.front().step, Step::Validating);
    EXPECT_EQ(f.ui.calls("message: "),
              (std::vector<std::string>{"Il file specificato non e' un pacchetto Blue Wave"}));
    EXPECT_EQ(f.ui.step, Step::Done);
    f.ui.log.clear();
    // Declined, so kestrove.mo1 keeps its name; only the wording of the question is looked at.
    f.ui.answers = {false};
    EXPECT_TRUE(f.choose("kestrove.mo1").accepted);
    EXPECT_EQ(f.ui.calls("question: "),
              (std::vector<std::string>{
                  "Vuoi rinominare il file specificato con il nome di kestrove.999 ?"}));
}

TEST(DestinationChooser, WithoutTheOfferTheNameStays) {
    DriverFixture f;
    test::WritePacketArchive(Packet("kestrove", 1), f.work / "kestrove.mo1");
    // The second argument, false, withholds the rename offer that the same file name drew in the
    // table above.
    EXPECT_TRUE(f.choose("kestrove.mo1", false).accepted);
    EXPECT_TRUE(f.ui.questions.empty());
    EXPECT_EQ(f.settings.destinationPacket, "kestrove.mo1");
}

TEST(DestinationChooser, ANameWithoutADotIsKeptAndListsItsSisterPackets) {
    DriverFixture f;
    test::WritePacketArchive(Packet("kestrove", 1), f.work / "kestrove");
    test::WritePacketArchive(Packet("kestrove", 1), f.work / "kestrove.mo1");
    test::WriteBytes(f.work / "other.txt", "x");
    f.ui.answers = {true, true};  // Yes to anything it might ask
    EXPECT_TRUE(f.choose("kestrove").accepted);
    EXPECT_TRUE(f.ui.questions.empty());
    EXPECT_EQ(f.settings.destinationPacket, "kestrove");
    EXPECT_TRUE(fs::exists(f.work / "kestrove"));
    // The name a rename would give if the part before the dot were taken as empty.
    EXPECT_FALSE(fs::exists(f.work / "999"));
    EXPECT_EQ(Pattern(f), "kestrove.*");
    // The pattern needs the dot, so the destination itself is not offered as a source.
    EXPECT_EQ(Listed(f), (std::vector<std::string>{"kestrove.mo1"}));
}

}  // namespace
}  // namespace velmora
