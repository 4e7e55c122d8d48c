// SPDX-License-Identifier: GPL-3.0-or-later
// Every read, write, rename and close of a whole Merge run and of a whole Purge run made to
// fail in turn. For each: the run ends without reporting success and with a message, the
// destination archive is byte for byte what it was, and the next run, with nothing failing,
// works and gives the packet a clean run gives.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "app/DestinationChooser.h"
#include "app/MergeRun.h"
#include "app/PurgeRun.h"
#include "base/FaultInjector.h"
#include "support/DriverFixture.h"
#include "support/PacketReader.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;

constexpr std::array<FaultPoint, 4> kPoints = {FaultPoint::Read, FaultPoint::Write,
                                               FaultPoint::Rename, FaultPoint::Close};

const char* Name(FaultPoint point) {
    switch (point) {
        case FaultPoint::Read:
            return "read";
        case FaultPoint::Write:
            return "write";
        case FaultPoint::Rename:
            return "rename";
        case FaultPoint::Close:
            return "close";
        case FaultPoint::Remove:
            return "remove";
    }
    return "?";
}

// The packets of a work directory, written once and copied into each fixture.
class Packets {
public:
    Packets() {
        test::PacketSpec destination;
        destination.areas = {test::Area("1", 3), test::Area("4", 2)};
        destination.newFiles = std::vector<std::string>{"DEST.ZIP  the destination's"};
        destination.bulletins = {{"bull.d", "destination bulletin"}};
        test::WritePacketArchive(destination, dir / "kestrove.999");

        test::PacketSpec first;
        first.areas = {test::Area("1", 2, "a"), test::Area("2", 3)};
        first.newFiles = std::vector<std::string>{"FIRST.ZIP"};
        first.bulletins = {{"bull.1", "first bulletin"}};
        first.datGap = 2;
        first.extraFiles = {{"NEWFILES.TXT", "FIRST.ZIP  a list the header does not name\r\n"}};
        test::WritePacketArchive(first, dir / "kestrove.mo1");

        test::PacketSpec second;
        second.areas = {test::Area("4", 1, "b"), test::Area("10", 2)};
        second.withXti = false;
        second.capitals = true;
        // Named as the destination's bulletin: carried beside it under a name of its own.
        second.extraFiles = {{"BULL.D", "the second's own bulletin of that name"}};
        test::WritePacketArchive(second, dir / "kestrove.tu1");

        test::PacketSpec aged;  // 12 messages, 4 of them from January 1996 (today is 15 Aug 1996)
        aged.areas = {test::Area("1", 6), test::Area("2", 6)};
        for (auto& area : aged.areas) {
            area.messages[0].date = area.messages[3].date = "01 Jan 96  10:00:00";
        }
        aged.newFiles = std::vector<std::string>{"KEPT.ZIP"};
        test::WritePacketArchive(aged, dir / "kestrove.998");
    }

    void copyInto(const fs::path& work) const {
        fs::copy(dir.path(), work, fs::copy_options::recursive);
    }

    test::TempDir dir;
};

const Packets& ThePackets() {
    static const Packets packets;
    return packets;
}

// A fixture with the destination chosen and staged, ready for a run.
struct Scene {
    explicit Scene(const std::string& destination) {
        ThePackets().copyInto(f.work);
        EXPECT_TRUE(f.choose(destination, false).accepted);
        archive = f.work / destination;
        before = ReadBytes(archive);
        f.ui.log.clear();
    }

    test::DriverFixture f;
    fs::path archive;
    std::string before;
};

// What a run looks like from outside.
struct Observed {
    bool succeeded = false;
    std::vector<std::string> messages;
    std::vector<std::string> questions;
};

struct Operation {
    const char* name;
    std::string destination;
    // Prepares the front end for one run and starts it; true when it reports a rebuilt packet.
    std::function<bool(test::DriverFixture&)> run;
    std::string success;  // the start of the success text, which a failed run must not show
};

Observed RunOnce(const Operation& op, Scene& scene) {
    scene.f.ui.log.clear();
    Observed seen;
    seen.succeeded = op.run(scene.f);
    seen.messages = scene.f.ui.calls("message: ");
    seen.questions = scene.f.ui.calls("question: ");
    return seen;
}

bool Shows(const Observed& seen, const std::string& text) {
    for (const auto* list : {&seen.messages, &seen.questions}) {
        for (const auto& line : *list) {
            if (line.find(text) != std::string::npos) return true;
        }
    }
    return false;
}

// What a packet archive holds, as far as a reader can tell: every message with its marks,
// the names of the members and the new-files list.
std::vector<std::string> Content(const fs::path& archive) {
    const auto packet = test::ReadPacketArchive(archive, "kestrove");
    std::vector<std::string> content = test::DescribeAll(packet);
    for (const auto& [name, bytes] : test::ReadZip(archive)) content.push_back("member " + name);
    content.push_back("new files " + packet.newFiles);
    return content;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& line : lines) all += (all.empty() ? "" : " | ") + line;
    return "[" + all + "]";
}

// Runs op with the nth operation of the kind failing, then once more with nothing failing.
// Returns what went wrong, empty when nothing did.
std::vector<std::string> FailOne(const Operation& op, FaultPoint point, std::uint64_t n,
                                 const std::vector<std::string>& expected,
                                 const std::vector<std::string>& expectedTexts) {
    std::vector<std::string> wrong;
    Scene scene(op.destination);
    const std::string sourcesBefore =
        ReadBytes(scene.f.work / "kestrove.mo1") + ReadBytes(scene.f.work / "kestrove.tu1");
    FaultInjector::arm(point, n);
    const auto failed = RunOnce(op, scene);
    FaultInjector::disarm();
    const bool reportedSuccess = failed.succeeded || Shows(failed, op.success);
    const bool archiveChanged = ReadBytes(scene.archive) != scene.before;
    if (reportedSuccess) {
        std::string what = "reported success, showing " + Joined(failed.messages);
        if (archiveChanged) {
            what += Content(scene.archive) == expected
                        ? ", and rebuilt the packet a clean run gives"
                        : ", and rebuilt a packet unlike a clean run's";
        }
        wrong.push_back(what);
    } else {
        if (failed.messages.empty()) wrong.push_back("showed no message");
        if (archiveChanged) wrong.push_back("changed the destination archive");
    }
    if (ReadBytes(scene.f.work / "kestrove.mo1") + ReadBytes(scene.f.work / "kestrove.tu1") !=
        sourcesBefore) {
        wrong.push_back("changed a source archive");
    }
    if (fs::exists(scene.f.program / "work1") || fs::exists(scene.f.program / "work3")) {
        wrong.push_back("did not leave through its way out");
    }

    if (reportedSuccess) return wrong;  // the next run would start from another packet
    const auto next = RunOnce(op, scene);
    std::vector<std::string> texts = next.messages;
    texts.insert(texts.end(), next.questions.begin(), next.questions.end());
    if (!next.succeeded || texts != expectedTexts) {
        wrong.push_back("then the next run showed " + Joined(texts));
    } else if (Content(scene.archive) != expected) {
        wrong.push_back("then the next run gave a packet unlike a clean run's");
    }
    return wrong;
}

void WalkEveryFault(const Operation& op) {
    // A clean run: what it gives, and how many operations of each kind it makes.
    std::array<std::uint64_t, kPoints.size()> counts{};
    std::vector<std::string> expected;
    std::vector<std::string> expectedTexts;
    {
        Scene clean(op.destination);
        FaultInjector::disarm();
        const auto seen = RunOnce(op, clean);
        for (std::size_t p = 0; p < kPoints.size(); ++p)
            counts[p] = FaultInjector::count(kPoints[p]);
        ASSERT_TRUE(seen.succeeded) << op.name;
        ASSERT_TRUE(Shows(seen, op.success)) << op.name;
        expected = Content(clean.archive);
        expectedTexts = seen.messages;
        expectedTexts.insert(expectedTexts.end(), seen.questions.begin(), seen.questions.end());
    }
    std::vector<std::string> problems;
    for (std::size_t p = 0; p < kPoints.size(); ++p) {
        EXPECT_GT(counts[p], 0u) << op.name << ": a clean run makes no " << Name(kPoints[p]);
        for (std::uint64_t n = 1; n <= counts[p]; ++n) {
            for (const auto& wrong : FailOne(op, kPoints[p], n, expected, expectedTexts)) {
                problems.push_back(std::string(Name(kPoints[p])) + " " + std::to_string(n) +
                                   " of " + std::to_string(counts[p]) + " failing: " + wrong);
            }
        }
    }
    std::string report;
    for (const auto& problem : problems) report += "\n  " + problem;
    EXPECT_TRUE(problems.empty()) << op.name << ":" << report;
}

// The two sources merged into kestrove.999, their deletion declined.
Operation MergeOfTwoSources() {
    return {"merge", "kestrove.999",
            [](test::DriverFixture& f) {
                f.selection.clear();
                f.select({"kestrove.mo1", "kestrove.tu1"});
                f.ui.answers = {false};
                return f.merge().outcome == MergeRunOutcome::Rebuilt;
            },
            "Merge successfully"};
}

// kestrove.998 purged of what is 30 days old or older.
Operation PurgeOf30Days() {
    return {"purge", "kestrove.998",
            [](test::DriverFixture& f) {
                f.inputs = {"30"};
                f.ui.answers = {true};
                return f.purge().outcome == PurgeRunOutcome::Rebuilt;
            },
            "Purge sucessfully"};
}

// The destination's texts stay in the archive until read, and the pack takes them from there
// (or inflates them into the file when it cannot join them).
TEST(FaultWalk, EveryStepOfAMergeOfTwoSources) {
    WalkEveryFault(MergeOfTwoSources());
}

TEST(FaultWalk, EveryStepOfAPurge) {
    WalkEveryFault(PurgeOf30Days());
}

// A purge that saves what it drops, into a new archive and into one already there: every
// read, write, rename and close failed in turn leaves both packets byte for byte as they were
// and no scratch folder behind, and the next run goes through.
TEST(FaultWalk, EveryStepOfAPurgeThatSavesTheDroppedMail) {
    const PurgeChoices saving{false, false, true, ""};
    for (const bool archiveThere : {false, true}) {
        const auto prepare = [&](Scene& scene) {
            const fs::path archive = scene.f.work / "archive" / "kestrove.999";
            if (archiveThere) {
                fs::create_directories(archive.parent_path());
                fs::copy_file(scene.f.work / "kestrove.999", archive);
            }
            scene.f.settings.purge = saving;
            return archive;
        };
        const auto run = [](test::DriverFixture& f) {
            f.ui.log.clear();
            f.inputs = {"30"};
            f.ui.answers = {true};
            return f.purge().outcome == PurgeRunOutcome::Rebuilt;
        };
        std::array<std::uint64_t, kPoints.size()> counts{};
        {
            Scene clean("kestrove.998");
            const fs::path archive = prepare(clean);
            FaultInjector::disarm();
            ASSERT_TRUE(run(clean.f));
            for (std::size_t p = 0; p < kPoints.size(); ++p) {
                counts[p] = FaultInjector::count(kPoints[p]);
            }
            ASSERT_TRUE(fs::exists(archive));
        }
        std::vector<std::string> problems;
        for (std::size_t p = 0; p < kPoints.size(); ++p) {
            for (std::uint64_t n = 1; n <= counts[p]; ++n) {
                Scene scene("kestrove.998");
                const fs::path archive = prepare(scene);
                const std::string archiveBefore = archiveThere ? ReadBytes(archive) : "";
                FaultInjector::arm(kPoints[p], n);
                const bool succeeded = run(scene.f);
                FaultInjector::disarm();
                const std::string where =
                    std::string(archiveThere ? "into an archive, " : "new, ") + Name(kPoints[p]) +
                    " " + std::to_string(n) + " of " + std::to_string(counts[p]) + " failing: ";
                if (succeeded) problems.push_back(where + "reported success");
                if (scene.f.ui.calls("message: ").empty()) problems.push_back(where + "no message");
                if (ReadBytes(scene.archive) != scene.before) {
                    problems.push_back(where + "changed the destination");
                }
                if (archiveThere ? ReadBytes(archive) != archiveBefore : fs::exists(archive)) {
                    problems.push_back(where + "changed the archive");
                }
                if (fs::exists(scene.f.program / "archive-work")) {
                    problems.push_back(where + "left its scratch folder");
                }
                if (!run(scene.f)) problems.push_back(where + "then the next run failed");
            }
        }
        std::string report;
        for (const auto& problem : problems) report += "\n  " + problem;
        EXPECT_TRUE(problems.empty()) << report;
    }
}

// The offline reader keeps its marks in the archive's .xti, so every run takes that member
// afresh. If taking it fails, the run must stop: going on with the .xti staged earlier would
// put older marks into the rebuilt packet.
TEST(FaultWalk, MarksTheReaderWroteSinceTheChoiceAreKeptWhenTakingThemFails) {
    struct Case {
        Operation op;
        std::size_t destinationMessages;
    };
    const Case cases[] = {
        {{"merge", "kestrove.999",
          [](test::DriverFixture& f) {
              f.selection.clear();
              f.select({"kestrove.mo1"});
              return f.merge().outcome == MergeRunOutcome::Rebuilt;
          },
          "Merge successfully"},
         5},
        {{"purge", "kestrove.998",
          [](test::DriverFixture& f) {
              f.inputs = {"30"};
              f.ui.answers = {true};
              return f.purge().outcome == PurgeRunOutcome::Rebuilt;
          },
          "Purge sucessfully"},
         8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op.name);
        Scene scene(c.op.destination);
        // The reader marks every message 7F 7F inside the archive after it was chosen.
        auto members = test::ReadZip(scene.archive);
        for (auto& [name, bytes] : members) {
            if (name == "kestrove.xti") bytes.assign(bytes.size(), '\x7F');
        }
        test::WriteZip(scene.archive, members);
        scene.before = ReadBytes(scene.archive);

        FaultInjector::arm(FaultPoint::Write, 1);  // the run's first write: that .xti
        const auto seen = RunOnce(c.op, scene);
        FaultInjector::disarm();
        if (ReadBytes(scene.archive) == scene.before) {
            EXPECT_FALSE(seen.succeeded);
            EXPECT_FALSE(seen.messages.empty());
            continue;
        }
        std::size_t marked = 0;
        for (const auto& group : test::ReadPacketArchive(scene.archive, "kestrove").groups) {
            for (const auto& m : group.messages)
                marked += m.xti == std::array<std::uint8_t, 2>{0x7F, 0x7F};
        }
        EXPECT_EQ(marked, c.destinationMessages)
            << "the rebuilt packet lost the reader's new marks";
    }
}

}  // namespace
}  // namespace velmora
