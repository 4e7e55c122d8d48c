// SPDX-License-Identifier: GPL-3.0-or-later
// A reader that had the packet open across a merge or a purge adds its .xti of the packet as
// it stood before the run when it quits (MultiMail: zip -jk PACKET BASE.XTI): the next run puts
// those marks on the messages they were set on, and the messages the run added keep theirs.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>

#include "app/MergeRun.h"
#include "app/PurgeRun.h"
#include "support/DriverFixture.h"
#include "support/PacketReader.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using Pair = std::array<std::uint8_t, 2>;

// An area of messages whose texts name them ("d1-2": the destination's second of area 1),
// each with the pair given by pairOf.
test::AreaSpec Named(const std::string& number, const std::string& side, int messages) {
    test::AreaSpec area = test::Area(number, messages, side + number);
    for (int i = 0; i < messages; ++i) {
        auto& m = area.messages[static_cast<std::size_t>(i)];
        m.text = side + number + "-" + std::to_string(i + 1);
        m.subject = m.text;
        m.xti = {static_cast<std::uint8_t>(side[0]), static_cast<std::uint8_t>(i + 1)};
    }
    return area;
}

// Each message's text and .xti pair, in .fti order.
std::vector<std::pair<std::string, Pair>> Marks(const fs::path& archive) {
    std::vector<std::pair<std::string, Pair>> marks;
    for (const auto& group : test::ReadPacketArchive(archive, "kestrove").groups) {
        for (const auto& m : group.messages) marks.emplace_back(m.text, m.xti);
    }
    return marks;
}

// What MultiMail does when it quits: its marks written as BASE.XTI and added with zip -jk.
void ReaderQuits(const fs::path& archive, const std::vector<Pair>& pairs, const fs::path& scratch) {
    fs::create_directories(scratch);
    const fs::path xti = scratch / "KESTROVE.XTI";
    {
        std::ofstream out(xti, std::ios::binary | std::ios::trunc);
        for (const auto& p : pairs) out.write(reinterpret_cast<const char*>(p.data()), 2);
    }
    const std::string command = "zip -jkq '" + archive.string() + "' '" + xti.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// The destination (area 1: 3 messages, area 2: 2) as the reader opened it; sources
// kestrove.mo1 (area 1: 2, area 3: 1) and kestrove.tu1 (area 2: 1).
struct Scene {
    explicit Scene(bool capitals) {
        auto destination = test::PacketOf({Named("1", "d", 3), Named("2", "d", 2)});
        destination.capitals = capitals;
        test::WritePacketArchive(destination, archive());
        auto first = test::PacketOf({Named("1", "s", 2), Named("3", "s", 1)});
        first.capitals = capitals;
        test::WritePacketArchive(first, f.work / "kestrove.mo1");
        auto second = test::PacketOf({Named("2", "t", 1)});
        second.capitals = capitals;
        test::WritePacketArchive(second, f.work / "kestrove.tu1");
        EXPECT_TRUE(f.choose("kestrove.999", false).accepted);
    }
    fs::path archive() const { return f.work / "kestrove.999"; }
    MergeRunOutcome merge(const std::string& source) {
        f.selection.clear();
        f.select({source});
        f.ui.answers = {false};
        f.ui.log.clear();
        f.ui.notices.clear();
        return f.merge().outcome;
    }
    test::DriverFixture f;
};

// The reader's marks of the five messages it saw.
const std::vector<Pair> kReaderMarks = {
    {0x11, 0x01}, {0x01, 0x00}, {0x13, 0x01}, {0x05, 0x00}, {0x31, 0x01}};

TEST(LateReaderMarks, AfterAMergeTheyLandOnTheirMessages) {
    // Our .xti in small letters stays beside the reader's KESTROVE.XTI; in capitals zip
    // replaces it.
    for (const bool capitals : {false, true}) {
        SCOPED_TRACE(capitals ? "members in capitals" : "members in small letters");
        Scene scene(capitals);
        ASSERT_EQ(scene.merge("kestrove.mo1"), MergeRunOutcome::Rebuilt);
        ReaderQuits(scene.archive(), kReaderMarks, scene.f.root / "reader");

        ASSERT_EQ(scene.merge("kestrove.tu1"), MergeRunOutcome::Rebuilt);
        EXPECT_EQ(scene.f.ui.calls("message: "),
                  (std::vector<std::string>{
                      "A reader wrote into the packet its marks of the messages as they were "
                      "before Velmora's last run: they were put back on the messages they were "
                      "set on."}));
        const std::vector<std::pair<std::string, Pair>> expected = {
            {"s1-1", {'s', 1}},        {"s1-2", {'s', 2}},  // the first merge's, as it wrote them
            {"d1-1", kReaderMarks[0]}, {"d1-2", kReaderMarks[1]}, {"d1-3", kReaderMarks[2]},
            {"t2-1", {'t', 1}},  // this merge's
            {"d2-1", kReaderMarks[3]}, {"d2-2", kReaderMarks[4]}, {"s3-1", {'s', 1}},
        };
        EXPECT_EQ(Marks(scene.archive()), expected);
    }
}

// Two merges while the reader stays open: its marks go through both runs' maps.
TEST(LateReaderMarks, AfterTwoRunsTheyGoThroughBoth) {
    Scene scene(false);
    test::WritePacketArchive(test::PacketOf({Named("4", "w", 1)}), scene.f.work / "kestrove.we1");
    ASSERT_EQ(scene.merge("kestrove.mo1"), MergeRunOutcome::Rebuilt);
    ASSERT_EQ(scene.merge("kestrove.tu1"), MergeRunOutcome::Rebuilt);
    ReaderQuits(scene.archive(), kReaderMarks, scene.f.root / "reader");

    ASSERT_EQ(scene.merge("kestrove.we1"), MergeRunOutcome::Rebuilt);
    EXPECT_EQ(scene.f.ui.told().size(), 1u);
    EXPECT_EQ(scene.f.ui.told().front().text, Text::ReaderMarksMended);
    const std::vector<std::pair<std::string, Pair>> expected = {
        {"s1-1", {'s', 1}},        {"s1-2", {'s', 2}},        {"d1-1", kReaderMarks[0]},
        {"d1-2", kReaderMarks[1]}, {"d1-3", kReaderMarks[2]}, {"t2-1", {'t', 1}},
        {"d2-1", kReaderMarks[3]}, {"d2-2", kReaderMarks[4]}, {"s3-1", {'s', 1}},
        {"w4-1", {'w', 1}},
    };
    EXPECT_EQ(Marks(scene.archive()), expected);
}

TEST(LateReaderMarks, AfterAPurgeTheyLandOnTheMessagesKept) {
    Scene scene(false);
    // Messages dated so that area 1 keeps its last and area 2 its first.
    auto destination = test::PacketOf({Named("1", "d", 3), Named("2", "d", 2)});
    const char* dates[] = {"01 Jan 96  12:00:00", "02 Jan 96  12:00:00", "14 Aug 96  12:00:00",
                           "14 Aug 96  12:00:00", "01 Jan 96  12:00:00"};
    int k = 0;
    for (auto& area : destination.areas) {
        for (auto& m : area.messages) m.date = dates[k++];
    }
    test::WritePacketArchive(destination, scene.archive());
    ASSERT_TRUE(scene.f.choose("kestrove.999", false).accepted);
    scene.f.inputs = {"30"};
    scene.f.ui.answers = {true};
    ASSERT_EQ(scene.f.purge().outcome, PurgeRunOutcome::Rebuilt);
    ReaderQuits(scene.archive(), kReaderMarks, scene.f.root / "reader");

    ASSERT_EQ(scene.merge("kestrove.tu1"), MergeRunOutcome::Rebuilt);
    EXPECT_EQ(scene.f.ui.told().front().text, Text::ReaderMarksMended);
    const std::vector<std::pair<std::string, Pair>> expected = {
        {"d1-3", kReaderMarks[2]}, {"t2-1", {'t', 1}}, {"d2-1", kReaderMarks[3]}};
    EXPECT_EQ(Marks(scene.archive()), expected);
}

// Marks that fit the packet as it is now (the reader opened it after the run), or that are
// as old as the packet before: left as they are.
TEST(LateReaderMarks, MarksOfThePacketAsItIsAreLeftAlone) {
    Scene scene(false);
    ASSERT_EQ(scene.merge("kestrove.mo1"), MergeRunOutcome::Rebuilt);
    std::vector<Pair> fitting(8, Pair{0x01, 0x00});
    ReaderQuits(scene.archive(), fitting, scene.f.root / "reader");
    ASSERT_EQ(scene.merge("kestrove.tu1"), MergeRunOutcome::Rebuilt);
    EXPECT_TRUE(scene.f.ui.calls("message: ").empty());
    for (const auto& [text, pair] : Marks(scene.archive())) {
        if (text != "t2-1") {
            EXPECT_EQ(pair, (Pair{0x01, 0x00})) << text;
        }
    }
}

// Records of packets not rewritten for a month (deleted or renamed since) go when another is
// written; the chain of a packet still rewritten stays, however old its first run.
TEST(LateReaderMarks, RecordsLeftAMonthGoWhenAnotherIsWritten) {
    Scene scene(false);
    ASSERT_EQ(scene.merge("kestrove.mo1"), MergeRunOutcome::Rebuilt);
    const fs::path folder = scene.f.program / "last-runs";
    std::vector<fs::path> ours;
    for (const auto& entry : fs::directory_iterator(folder)) ours.push_back(entry.path());
    ASSERT_EQ(ours.size(), 3u);  // the record, the map and the marks of the first run
    const auto monthAgo = fs::file_time_type::clock::now() - std::chrono::hours(24 * 40);
    for (const auto& file : ours) {
        if (file.extension() != ".run") fs::last_write_time(file, monthAgo);
    }
    for (const char* name :
         {"0123456789abcdef.run", "0123456789abcdef.1.map", "0123456789abcdef.1.xti"}) {
        std::ofstream(folder / name) << "gone";
        fs::last_write_time(folder / name, monthAgo);
    }
    ASSERT_EQ(scene.merge("kestrove.tu1"), MergeRunOutcome::Rebuilt);
    EXPECT_FALSE(fs::exists(folder / "0123456789abcdef.run"));
    EXPECT_FALSE(fs::exists(folder / "0123456789abcdef.1.map"));
    EXPECT_FALSE(fs::exists(folder / "0123456789abcdef.1.xti"));
    for (const auto& file : ours) EXPECT_TRUE(fs::exists(file)) << file;
}

}  // namespace
}  // namespace velmora
