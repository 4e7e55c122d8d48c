// SPDX-License-Identifier: GPL-3.0-or-later
// Another program writes the destination packet while a Merge or a Purge rebuilds it: the
// run must not put its archive over that write.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>

#include "app/DestinationChooser.h"
#include "app/MergeRun.h"
#include "app/PurgeRun.h"
#include "staging/WorkAreas.h"
#include "support/DriverFixture.h"
#include "support/PacketReader.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;

// A download renaming a newer packet into place: another file.
void RenamedIntoPlace(const fs::path& archive, const fs::path& newer) {
    const fs::path scratch = archive.parent_path() / "download.part";
    fs::copy_file(newer, scratch);
    fs::rename(scratch, archive);
}

// A reader repacking the packet when it quits: the same file rewritten, its time set back to
// the old whole second.
void RewrittenInPlace(const fs::path& archive, const fs::path& newer) {
    struct stat before {};
    ASSERT_EQ(::stat(archive.c_str(), &before), 0);
    {
        std::ofstream out(archive, std::ios::binary | std::ios::trunc);
        out << ReadBytes(newer);
    }
    const timespec times[2] = {before.st_atim, {before.st_mtim.tv_sec, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, archive.c_str(), times, 0), 0);
}

struct Write {
    const char* what;
    std::function<void(const fs::path&, const fs::path&)> write;
};

const std::vector<Write> kWrites = {{"renamed into place", RenamedIntoPlace},
                                    {"rewritten in place", RewrittenInPlace}};

// The destination (area 1: 3 messages) staged; "the other program's" packet (area 1: 3, area
// 9: 2) ready to be put in its place while the run writes.
struct Scene {
    explicit Scene(const std::string& language = "Inglese") : f(language) {
        test::WritePacketArchive(test::PacketOf({test::Area("1", 3)}), archive());
        test::WritePacketArchive(test::PacketOf({test::Area("1", 3), test::Area("9", 2, "o")}),
                                 other());
        test::WritePacketArchive(test::PacketOf({test::Area("2", 4, "s")}),
                                 f.work / "kestrove.mo1");
        EXPECT_TRUE(f.choose("kestrove.999", false).accepted);
        f.ui.log.clear();
    }
    fs::path archive() const { return f.work / "kestrove.999"; }
    fs::path other() const { return f.root.path() / "other.999"; }
    void whileWriting(const Write& w) {
        f.ui.onPackProgress = [this, w] {
            const auto write = w.write;  // outlives this function, dropped below
            const auto target = archive();
            const auto newer = other();
            f.ui.onPackProgress = nullptr;
            write(target, newer);
        };
    }

    test::DriverFixture f;
};

TEST(OtherProgramWrite, AMergeDoesNotOverwriteItAndKeepsItsSources) {
    for (const auto& w : kWrites) {
        for (const std::string language : {"Inglese", "Italiano"}) {
            Scene s(language);
            s.f.select({"kestrove.mo1"});
            s.f.ui.answers = {true};
            s.whileWriting(w);
            EXPECT_EQ(s.f.merge().outcome, MergeRunOutcome::Stopped) << w.what;
            EXPECT_EQ(s.f.ui.calls("message: "),
                      (std::vector<std::string>{
                          language == "Italiano"
                              ? "Il pacchetto di destinazione e' stato modificato da un altro "
                                "programma durante questa operazione: Velmora non ha scritto "
                                "nulla e nulla e' andato perso. Riprova l'operazione."
                              : "The destination packet was changed by another program during "
                                "this operation: Velmora wrote nothing and nothing was lost. Try "
                                "the operation again."}))
                << w.what;
            EXPECT_TRUE(s.f.ui.calls("question: ").empty()) << w.what;
            EXPECT_EQ(ReadBytes(s.archive()), ReadBytes(s.other())) << w.what;
            EXPECT_TRUE(fs::exists(s.f.work / "kestrove.mo1")) << w.what;

            // The window took the other program's packet: the next merge lands on it.
            s.f.ui.log.clear();
            s.f.selection.clear();
            s.f.select({"kestrove.mo1"});
            s.f.ui.answers = {false};
            EXPECT_EQ(s.f.merge().outcome, MergeRunOutcome::Rebuilt) << w.what;
            const auto merged = test::ReadPacketArchive(s.archive(), "kestrove");
            ASSERT_EQ(merged.groups.size(), 3u) << w.what;
            EXPECT_EQ(merged.groups[0].messages.size(), 3u) << w.what;
            EXPECT_EQ(merged.groups[1].messages.size(), 4u) << w.what;
            EXPECT_EQ(merged.groups[2].messages.size(), 2u) << w.what;
        }
    }
}

TEST(OtherProgramWrite, APurgeDoesNotOverwriteIt) {
    for (const auto& w : kWrites) {
        Scene s;
        s.f.inputs = {"1"};  // every message is older than a day
        s.f.ui.answers = {true};
        s.whileWriting(w);
        EXPECT_EQ(s.f.purge().outcome, PurgeRunOutcome::Stopped) << w.what;
        ASSERT_EQ(s.f.ui.notices.size(), 1u) << w.what;
        EXPECT_EQ(s.f.ui.notices[0].text, Text::PacketChanged) << w.what;
        EXPECT_EQ(s.f.ui.notices[0].file, "kestrove.999") << w.what;
        EXPECT_EQ(ReadBytes(s.archive()), ReadBytes(s.other())) << w.what;

        // The next purge works on the other program's packet.
        s.f.ui.log.clear();
        s.f.inputs = {"1"};
        s.f.ui.answers = {true};
        const PurgeReport report = s.f.purge();
        EXPECT_EQ(report.outcome, PurgeRunOutcome::Rebuilt) << w.what;
        EXPECT_EQ(report.kept, 0) << w.what;
        EXPECT_EQ(report.dropped, 5) << w.what;
    }
}

TEST(OtherProgramWrite, APacketThatAppearsWhereThereWasNoneIsNotOverwritten) {
    // work2 is all there is of the packet (its texts unpacked by an earlier run, its archive
    // removed); a download puts one back.
    Scene s;
    ASSERT_TRUE(WorkAreas(s.f.program).fillHollow());
    fs::remove(s.archive());
    s.f.select({"kestrove.mo1"});
    s.whileWriting(kWrites.front());
    EXPECT_EQ(s.f.merge().outcome, MergeRunOutcome::Stopped);
    EXPECT_EQ(ReadBytes(s.archive()), ReadBytes(s.other()));
}

}  // namespace
}  // namespace velmora
