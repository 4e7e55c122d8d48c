// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "zip/ArchiveReader.h"
#include "zip/MemberTexts.h"
#include "base/FaultInjector.h"
#include "packet/PacketCheck.h"
#include "purge/MessageFilter.h"
#include "support/PacketBuilder.h"
#include "support/PacketReader.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using std::chrono::sys_days;
using std::chrono::year;
using std::chrono::year_month_day;
using test::AreaSpec;
using test::LogicalPacket;
using test::Msg;
using test::PacketSpec;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// Runs the purge of old messages on small generated packets and compares the files it writes with
// the files it read. A PacketSpec describes the packet, FilterBench writes it to a scratch work2
// and filters it into work3, and the tests then look at raw bytes through FilesOf or at parsed
// content through input() and output(). Order matters there: output() adds the .inf to work3, so
// file counts and folder comparisons depend on whether it has run. Later tests add the keep
// options, the packet of dropped mail and texts streamed from the archive. Ages are set relative
// to one fixed day.
constexpr year_month_day kToday = year{2026} / 3 / 15;

// A FidoNet date the given number of days before kToday (negative: after).
std::string DaysAgo(int days) {
    static const char* const kNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Subtracting on sys_days carries over month and year ends: 30 days before 15 Mar 2026 is 13
    // Feb 2026, which comes out as "13 Feb 26  12:00:00". A negative count moves forward in time.
    const year_month_day d{sys_days{kToday} - std::chrono::days{days}};
    char text[32];
    std::snprintf(text, sizeof text, "%02u %s %02d  12:00:00", unsigned{d.day()},
                  kNames[unsigned{d.month()} - 1], int{d.year()} % 100);
    return text;
}

// The subject goes into the text as well, so a text that ends up with the wrong message shows in a
// comparison.
test::MessageSpec Aged(const std::string& subject, int days) {
    auto m = Msg("Text of " + subject + ".\r", DaysAgo(days));
    m.subject = subject;
    return m;
}

// An area of n generated messages, all of them a day old.
AreaSpec YoungArea(const std::string& number, int n) {
    auto area = test::Area(number, n);
    for (auto& m : area.messages) m.date = DaysAgo(1);
    return area;
}

// Follows the groups and, within a group, the index order; a test that compares this list
// therefore checks order as well as presence.
std::vector<std::string> Subjects(const LogicalPacket& p) {
    std::vector<std::string> out;
    for (const auto& g : p.groups) {
        for (const auto& m : g.messages) out.push_back(m.record.subject());
    }
    return out;
}

// Directory iteration has no fixed order, but the map sorts by name, so two folders compare equal
// exactly when they hold the same names with the same bytes. Names keep their case.
std::map<std::string, std::string> FilesOf(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(folder)) {
        files[e.path().filename().string()] = ReadBytes(e.path());
    }
    return files;
}

// One packet in a scratch work2, filtered into work3.
class FilterBench {
public:
    // The bench keeps its own copy of the spec, so a test may change its spec in a loop and affect
    // only the benches built afterwards. Both folders exist before the first run.
    explicit FilterBench(const PacketSpec& spec) : spec_(spec) {
        test::WritePacketFolder(spec_, work2());
        fs::create_directories(work3());
    }

    fs::path work2() const { return dir_ / "work2"; }
    fs::path work3() const { return dir_ / "work3"; }
    fs::path member(const std::string& ext) const {
        // With capitals set, the whole name is raised, extension too, which gives names such as
        // KESTROVE.XTI. Using a lower-case name instead would miss the file on a file system that
        // tells case apart.
        return work2() / ((spec_.capitals ? Upper(spec_.id + ext) : spec_.id + ext));
    }

    // May be called more than once on one bench: the input stays in work2, the outputs in work3
    // are replaced, and the same transfer buffer serves again.
    FilterResult run(double keepDays, const std::function<void()>& everyFifteen = {},
                     const FilterExtras& extras = {}) {
        return FilterOldMessages(work2(), work3(), spec_.id, keepDays, kToday, buffer_,
                                 everyFifteen, extras);
    }
    // The dropped mail goes to a folder of its own.
    fs::path dropped() const { return dir_ / "dropped"; }
    FilterResult runSaving(double keepDays, KeepOptions keep = {}) {
        // The folder is made before the filter starts, so a failure to create it cannot be
        // mistaken for a result of the filter.
        fs::create_directories(dropped());
        return run(keepDays, {}, FilterExtras{keep, dropped()});
    }

    LogicalPacket input() const { return test::ReadPacketFolder(work2(), spec_.id); }
    // The filtered packet, read with work2's .inf beside it.
    LogicalPacket output() const {
        const auto inf = member(".inf");
        // The filter writes .mix, .fti, .dat and .xti but no .inf, and the packet reader needs
        // one. The copy stays in work3, which then holds five files instead of four; overwriting
        // lets a test call output() again.
        fs::copy_file(inf, work3() / inf.filename(), fs::copy_options::overwrite_existing);
        return test::ReadPacketFolder(work3(), spec_.id);
    }

private:
    static std::string Upper(std::string s) {
        // toupper is defined only for values of unsigned char and EOF, so a plain char that may be
        // negative is cast first.
        for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    }

    PacketSpec spec_;
    TempDir dir_;
    TransferBuffer buffer_;
};

// The kept texts lie back to back from 0, without a gap or a byte twice, and each .mix offset
// counts the records of the groups before it. (In the .fti's order when the input's texts lie
// in it; in the input's order else.)
void ExpectBackToBack(const LogicalPacket& p) {
    std::vector<std::pair<std::int64_t, std::int64_t>> texts;
    std::int32_t fti = 0;
    for (const auto& g : p.groups) {
        // The offset is in bytes: a group behind three kept records starts at 3 * 186 = 558. A
        // group without messages adds nothing, so the next one starts at the same offset.
        EXPECT_EQ(g.record.ftiOffset(), fti);
        for (const auto& m : g.messages) {
            texts.emplace_back(m.record.textOffset(), m.record.textLength());
            fti += static_cast<std::int32_t>(kFtiRecordSize);
        }
    }
    // Pairs sort by offset and then by length, so an empty text comes before the text that starts
    // at the same offset and the running sum below still matches. Two messages sharing one text
    // would fail here, so this check is for packets whose texts lie apart.
    std::sort(texts.begin(), texts.end());
    std::int64_t dat = 0;
    for (const auto& [offset, length] : texts) {
        EXPECT_EQ(offset, dat);
        dat += length;
    }
    // The sum must also be the size of the .dat, or bytes that belong to no message could trail
    // behind the last text.
    EXPECT_EQ(static_cast<std::int64_t>(p.datSize), dat);
}

// The messages of p with a text, in the order their texts lie in its .dat, by subject.
std::vector<std::string> SubjectsAsTheyLie(const LogicalPacket& p) {
    std::vector<std::pair<std::int64_t, std::string>> lying;
    for (const auto& g : p.groups) {
        for (const auto& m : g.messages) {
            // An empty text lies nowhere.
            if (!m.text.empty()) lying.emplace_back(m.record.textOffset(), m.record.subject());
        }
    }
    // Compares offsets alone. Being stable, the sort leaves messages that share an offset in index
    // order instead of ordering them by subject.
    std::stable_sort(lying.begin(), lying.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> out;
    for (auto& [offset, subject] : lying) out.push_back(std::move(subject));
    return out;
}

TEST(MessageFilter, KeepsTheMessagesYoungerThanTheDaysAsked) {
    PacketSpec spec;
    AreaSpec area;
    area.number = "1";
    area.messages = {Aged("future", -3), Aged("today", 0),    Aged("week", 7),
                     Aged("eight", 8),   Aged("month-1", 29), Aged("month", 30)};
    // Twenty zero bytes are the undated form, which counts as 600 days old. It therefore goes at
    // 600 and stays at 601.
    area.messages.push_back(Msg("Undated.\r", std::string(20, '\0')));
    area.messages.back().subject = "undated";
    // This date does not exist, so the message has no age and survives each limit in the table.
    area.messages.push_back(Msg("Bad date.\r", "30 Feb 26  12:00:00"));
    area.messages.back().subject = "baddate";
    spec.areas = {area};

    struct Case {
        double keepDays;
        std::vector<std::string> kept;
    };
    // A message stays when its age is below the limit, so with 30 the one aged 29 stays and the
    // one aged 30 goes. The limit may be a fraction: 7.5 keeps 7 and drops 8. It may also be
    // negative: -0.5 drops today's mail but keeps the message dated three days ahead, and -5 drops
    // that one too.
    const Case cases[] = {
        {30, {"future", "today", "week", "eight", "month-1", "baddate"}},
        {7.5, {"future", "today", "week", "baddate"}},
        // A date that cannot be read keeps its message even when the days asked drop all else.
        {-0.5, {"future", "baddate"}},
        {-5, {"baddate"}},
        {600, {"future", "today", "week", "eight", "month-1", "month", "baddate"}},
        {601, {"future", "today", "week", "eight", "month-1", "month", "undated", "baddate"}},
    };
    for (const auto& c : cases) {
        FilterBench bench(spec);
        const auto result = bench.run(c.keepDays);
        ASSERT_TRUE(result.status.ok()) << c.keepDays << ": " << result.status.detail();
        EXPECT_EQ(result.keptTotal, static_cast<std::int32_t>(c.kept.size())) << c.keepDays;
        const auto out = bench.output();
        EXPECT_EQ(Subjects(out), c.kept) << c.keepDays;
        ExpectBackToBack(out);
    }
}

TEST(MessageFilter, KeptMessagesKeepEveryFieldTextAndMarkButTheirTextOffset) {
    PacketSpec spec;
    // Gaps and a reversed .dat force the text offsets to change, which makes this a test of
    // rewritten offsets and not just of copied records.
    spec.datGap = 7;
    spec.reverseDat = true;
    spec.areas = {YoungArea("1", 4), YoungArea("20", 3), YoungArea("300", 5)};
    // These counts equal the number of messages that stay in the two areas, 3 and 2, so the cap to
    // the kept messages leaves them as they are.
    spec.areas[0].personal = 3;
    spec.areas[1].personal = 2;
    // Old messages scattered over the areas.
    spec.areas[0].messages[1].date = DaysAgo(40);
    spec.areas[1].messages[0].date = DaysAgo(31);
    spec.areas[2].messages[4].date = DaysAgo(100);
    spec.areas[2].messages[2].date = DaysAgo(30);

    FilterBench bench(spec);
    const auto result = bench.run(30);
    ASSERT_TRUE(result.status.ok()) << result.status.detail();
    // Twelve messages less the four made old: ages 40, 31, 100 and exactly 30.
    EXPECT_EQ(result.keptTotal, 8);

    const auto in = bench.input();
    const auto out = bench.output();
    ASSERT_EQ(out.groups.size(), 3u);
    // For each area, the input positions of the messages that stay, in order.
    const std::vector<std::vector<std::size_t>> keptOf = {{0, 2, 3}, {1, 2}, {0, 1, 3}};
    for (std::size_t g = 0; g < 3; ++g) {
        const auto& before = in.groups[g];
        const auto& after = out.groups[g];
        EXPECT_EQ(after.record.areaNumber(), before.record.areaNumber());
        EXPECT_EQ(after.record.personalMessages(), before.record.personalMessages());
        ASSERT_EQ(after.messages.size(), keptOf[g].size());
        for (std::size_t k = 0; k < keptOf[g].size(); ++k) {
            const auto& was = before.messages[keptOf[g][k]];
            const auto& is = after.messages[k];
            FtiRecord expected = was.record;
            // The new offset is put into a copy of the old record, so the comparison covers the
            // rest of the record. The offsets themselves are checked by ExpectBackToBack below.
            expected.setTextOffset(is.record.textOffset());
            EXPECT_EQ(is.record, expected) << g << "/" << k;
            EXPECT_EQ(is.text, was.text);
            EXPECT_EQ(is.xti, was.xti);
            EXPECT_TRUE(is.hasXti);
        }
    }
    // The output .xti has one pair of two bytes for each of the eight kept messages.
    EXPECT_EQ(out.xtiSize, 2u * 8);
    ExpectBackToBack(out);
}

TEST(MessageFilter, AnAreaEmptiedKeepsItsMixRecord) {
    PacketSpec spec;
    spec.areas = {YoungArea("1", 2), YoungArea("2", 3), YoungArea("3", 2)};
    // The first and last areas lose everything, which tests an empty group both before and after
    // the one that keeps its mail.
    for (auto* a : {&spec.areas[0], &spec.areas[2]}) {
        for (auto& m : a->messages) m.date = DaysAgo(45);
    }
    spec.areas[0].personal = 1;
    FilterBench bench(spec);
    const auto result = bench.run(30);
    ASSERT_TRUE(result.status.ok()) << result.status.detail();
    EXPECT_EQ(result.keptTotal, 3);
    const auto out = bench.output();
    ASSERT_EQ(out.groups.size(), 3u);
    const int totals[] = {0, 3, 0};
    // The emptied first area takes no room, so the second also starts at 0. The emptied third
    // still gets the position behind the second area's three records of 186 bytes.
    const std::int32_t offsets[] = {0, 0, 3 * 186};
    for (std::size_t g = 0; g < 3; ++g) {
        EXPECT_EQ(out.groups[g].record.totalMessages(), totals[g]) << g;
        EXPECT_EQ(out.groups[g].record.ftiOffset(), offsets[g]) << g;
    }
    // Emptied, it cannot hold personal mail, whatever its messages were addressed to.
    EXPECT_EQ(out.groups[0].record.personalMessages(), 0);
}

TEST(MessageFilter, PersonalCountsLoseTheDroppedPersonalMailAndNeverExceedTheKept) {
    struct Message {
        std::string to;
        int age;
    };
    struct Case {
        const char* what;
        std::vector<Message> messages;  // of area 1; kept below 30 days
        int personal;                   // as the packer counted
        int expected;
    };
    // The expected count is the packer's count less the dropped messages addressed to the login
    // name or alias, not below 0 and not above the number kept. In the second case 4 - 2 gives 2;
    // in the fourth, 3 - 0 is cut to the one message left; in the fifth, 1 - 2 becomes 0. An area
    // that loses nothing skips all this, so the first case keeps its 5 with only two messages.
    const Case cases[] = {
        {"nothing dropped: the packer's count", {{"John Doe", 1}, {"All", 1}}, 5, 5},
        {"some personal dropped, by login and alias, any case, trailing blanks",
         {{"JOHN DOE", 40}, {"john doe  ", 1}, {"Johnny", 1}, {"johnny ", 40}, {"All", 40}},
         4,
         2},
        {"all personal dropped", {{"John Doe", 40}, {"JOHNNY", 40}, {"All", 1}}, 2, 0},
        {"others dropped: cut to what is kept", {{"All", 40}, {"All", 40}, {"John Doe", 1}}, 3, 1},
        {"packer counted fewer than were dropped",
         {{"John Doe", 40}, {"John Doe", 40}, {"All", 1}},
         1,
         0},
        {"names compared whole, leading blanks count",
         {{"John Doe Jr", 40}, {" John Doe", 40}, {"John Doe", 1}, {"All", 1}},
         1,
         1},
        {"every message dropped", {{"All", 40}, {"John Doe", 40}}, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PacketSpec spec;
        spec.loginName = "John Doe";
        const std::string alias = "JOHNNY";
        // The alias is written straight into the header bytes, while the login name goes through
        // the spec.
        std::copy(alias.begin(), alias.end(),
                  spec.header.bytes().begin() + InfHeader::Offset::aliasName);
        AreaSpec area = YoungArea("1", 0);
        for (const auto& m : c.messages) {
            area.messages.push_back(Aged(m.to, m.age));
            area.messages.back().to = m.to;
        }
        area.personal = c.personal;
        // A second area loses nothing and keeps its count.
        spec.areas = {area, YoungArea("2", 2)};
        // More than the area's two messages, so a cap applied to an untouched area would show as
        // 2.
        spec.areas[1].personal = 3;
        FilterBench bench(spec);
        ASSERT_TRUE(bench.run(30).status.ok());
        const auto out = bench.output();
        ASSERT_EQ(out.groups.size(), 2u);
        EXPECT_EQ(out.groups[0].record.personalMessages(), c.expected);
        EXPECT_EQ(out.groups[1].record.personalMessages(), 3);
    }
}

TEST(MessageFilter, ReaderMarksFollowTheirMessagesAndMissingOnesAreZero) {
    // Three messages, the middle one old; its pair must be skipped, not shifted onto the third.
    PacketSpec spec;
    spec.capitals = true;
    AreaSpec area;
    area.number = "5";
    area.messages = {Aged("a", 1), Aged("b", 90), Aged("c", 2)};
    area.messages[0].xti = {0x11, 0x12};
    area.messages[1].xti = {0x21, 0x22};
    area.messages[2].xti = {0x31, 0x32};
    spec.areas = {area};

    struct Case {
        const char* what;
        bool withXti;
        std::size_t xtiBytes;  // the input .xti cut to this size
        std::array<std::uint8_t, 2> first, third;
    };
    // Three pairs fill six bytes. Cut to five, the file still holds the pairs of the first two
    // messages, but the third has one byte left of its own and must read as two zeros, not as 0x31
    // and 0.
    const Case cases[] = {
        {"whole .xti", true, 6, {0x11, 0x12}, {0x31, 0x32}},
        {"half a pair missing", true, 5, {0x11, 0x12}, {0, 0}},
        {"only the first pair", true, 2, {0x11, 0x12}, {0, 0}},
        {"empty .xti", true, 0, {0, 0}, {0, 0}},
        {"no .xti", false, 0, {0, 0}, {0, 0}},
    };
    for (const auto& c : cases) {
        // Set before the bench is built, because the bench writes its files from a copy of the
        // spec.
        spec.withXti = c.withXti;
        FilterBench bench(spec);
        if (c.withXti) {
            const auto xti = bench.member(".xti");
            WriteBytes(xti, ReadBytes(xti).substr(0, c.xtiBytes));
        }
        const auto result = bench.run(30);
        ASSERT_TRUE(result.status.ok()) << c.what << ": " << result.status.detail();
        const auto out = bench.output();
        // Stops the test when the wrong messages were kept, since the lines below index two of
        // them.
        ASSERT_EQ(Subjects(out), (std::vector<std::string>{"a", "c"})) << c.what;
        EXPECT_EQ(out.groups[0].messages[0].xti, c.first) << c.what;
        EXPECT_EQ(out.groups[0].messages[1].xti, c.third) << c.what;
        // The output has a full pair for each of the two kept messages, even where the input .xti
        // was short, empty or absent.
        EXPECT_EQ(out.xtiSize, 4u) << c.what;
        // The outputs carry the members' names as the packet spells them.
        EXPECT_EQ(FilesOf(bench.work3()).count("KESTROVE.XTI"), 1u) << c.what;
        EXPECT_EQ(FilesOf(bench.work3()).size(), 5u) << c.what;  // four, and the .inf copied
    }
}

TEST(MessageFilter, OutputsReplaceFilesOfTheSameNameInAnyCase) {
    PacketSpec spec;
    spec.areas = {YoungArea("1", 2)};
    FilterBench bench(spec);
    // One leftover differs in case from the packet's own name and one matches it. Where the file
    // system tells case apart, KESTROVE.MIX would otherwise stay beside kestrove.mix and leave two
    // index files for one packet.
    WriteBytes(bench.work3() / "KESTROVE.MIX", "stale");
    WriteBytes(bench.work3() / "kestrove.dat", "stale text");
    ASSERT_TRUE(bench.run(30).status.ok());
    // Read without output(), so the .inf is not among the names and exactly four are expected.
    const auto files = FilesOf(bench.work3());
    std::vector<std::string> names;
    for (const auto& [name, bytes] : files) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"kestrove.dat", "kestrove.fti", "kestrove.mix",
                                               "kestrove.xti"}));
    EXPECT_EQ(files.at("kestrove.mix"), ReadBytes(bench.member(".mix")));
}

TEST(MessageFilter, ALongTextIsCopiedWhole) {
    std::string text(100000, '\0');
    // The pattern repeats every 23 bytes, which shares no factor with a power of two. A block of
    // such a size that is lost, doubled or misplaced therefore breaks the pattern instead of going
    // unnoticed.
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('A' + i % 23);
    PacketSpec spec;
    AreaSpec area;
    area.number = "1";
    area.messages = {Aged("old", 50), Aged("long", 1), Aged("short", 2)};
    // This long text belongs to the dropped message, so its 70000 bytes must be passed over
    // without reaching the output.
    area.messages[0].text = std::string(70000, 'o');
    area.messages[1].text = text;
    spec.areas = {area};
    FilterBench bench(spec);
    ASSERT_TRUE(bench.run(30).status.ok());
    const auto out = bench.output();
    ASSERT_EQ(out.groups[0].messages.size(), 2u);
    EXPECT_EQ(out.groups[0].messages[0].text, text);
    EXPECT_EQ(out.groups[0].messages[1].text, "Text of short.\r");
    ExpectBackToBack(out);
}

TEST(MessageFilter, NothingOldGivesTheInputsLaidOutBackToBack) {
    PacketSpec spec;
    // The middle area has no messages, so it also checks that a group which was empty from the
    // start passes through.
    spec.areas = {YoungArea("1", 3), YoungArea("2", 0), YoungArea("7", 4)};
    struct Case {
        const char* what;
        std::size_t gap;
        bool reverse;
    };
    for (const auto& c : {Case{"already back to back", 0, false}, Case{"gaps", 5, false},
                          Case{"reversed with gaps", 3, true}}) {
        spec.datGap = c.gap;
        spec.reverseDat = c.reverse;
        FilterBench bench(spec);
        const auto result = bench.run(30);
        ASSERT_TRUE(result.status.ok()) << c.what;
        EXPECT_EQ(result.keptTotal, 7) << c.what;
        const auto in = FilesOf(bench.work2());
        const auto out = FilesOf(bench.work3());
        EXPECT_EQ(out.at("kestrove.mix"), in.at("kestrove.mix")) << c.what;
        EXPECT_EQ(out.at("kestrove.xti"), in.at("kestrove.xti")) << c.what;
        // With gaps or a reversed .dat the texts move and their offsets change, so .fti and .dat
        // can match byte for byte only when the input was already back to back. The .mix and .xti
        // hold no text offsets and match in each case.
        if (c.gap == 0 && !c.reverse) {
            EXPECT_EQ(out.at("kestrove.fti"), in.at("kestrove.fti")) << c.what;
            EXPECT_EQ(out.at("kestrove.dat"), in.at("kestrove.dat")) << c.what;
        }
        const auto before = bench.input();
        const auto after = bench.output();
        EXPECT_EQ(test::DescribeAll(after), test::DescribeAll(before)) << c.what;
        ExpectBackToBack(after);
    }
}

TEST(MessageFilter, ProgressAfterEveryFifteenthMessage) {
    PacketSpec spec;
    spec.areas = {YoungArea("1", 40), YoungArea("2", 14), YoungArea("3", 16)};
    spec.areas[1].messages[0].date = DaysAgo(40);  // dropped ones count too
    FilterBench bench(spec);
    int calls = 0;
    const auto result = bench.run(30, [&] { ++calls; });
    ASSERT_TRUE(result.status.ok());
    EXPECT_EQ(result.keptTotal, 69);
    // The count runs on across areas: started afresh for each, areas of 40, 14 and 16 messages
    // would give 2 + 0 + 1 = 3 calls.
    EXPECT_EQ(calls, 4);  // after the 15th, 30th, 45th and 60th of the 70
    // Calling an empty std::function throws, so the filter has to test for one before it reports
    // progress.
    EXPECT_TRUE(bench.run(30, {}).status.ok());  // no progress callback at all
}

TEST(MessageFilter, FailedReadsAndWritesGiveAFailureAndLeaveTheInputsAlone) {
    PacketSpec spec;
    spec.areas = {YoungArea("1", 20), YoungArea("2", 5)};
    struct Case {
        FaultPoint point;
        std::uint64_t nth;
    };
    for (const auto& c :
         {Case{FaultPoint::Write, 1}, Case{FaultPoint::Write, 4}, Case{FaultPoint::Close, 1},
          Case{FaultPoint::Close, 4}, Case{FaultPoint::Read, 1}, Case{FaultPoint::Read, 3}}) {
        FilterBench bench(spec);
        const auto before = FilesOf(bench.work2());
        // Armed after the bench has written its packet and the snapshot is taken, so the fault
        // hits the filter and not the set-up. It is disarmed before the inputs are read again for
        // the comparison.
        FaultInjector::arm(c.point, c.nth);
        const auto result = bench.run(30);
        FaultInjector::disarm();
        EXPECT_FALSE(result.status.ok()) << static_cast<int>(c.point) << "#" << c.nth;
        EXPECT_EQ(FilesOf(bench.work2()), before);
    }
}

TEST(MessageFilter, DamagedPacketsGiveAFailure) {
    PacketSpec spec;
    spec.areas = {YoungArea("1", 3), YoungArea("2", 2)};
    struct Case {
        const char* what;
        std::function<void(FilterBench&)> damage;
    };
    const auto cut = [](const fs::path& file, std::size_t size) {
        // Rewrites the file with its first size bytes, leaving the rest of the packet as it was.
        WriteBytes(file, ReadBytes(file).substr(0, size));
    };
    const auto poke = [](const fs::path& file, std::size_t at, char byte) {
        auto bytes = ReadBytes(file);
        // The position must lie inside the file; the string is indexed without a bounds check.
        bytes[at] = byte;
        WriteBytes(file, bytes);
    };
    // The five messages take 5 * 186 bytes of .fti. Byte 14 + 6 lies in the second .mix record,
    // where 9 replaces a count of 2. The last two cases set the highest byte of a four-byte
    // little-endian field in the first .fti record, which makes the value negative when read as
    // signed.
    const Case cases[] = {
        {"no .mix", [](FilterBench& b) { fs::remove(b.member(".mix")); }},
        {"no .dat", [](FilterBench& b) { fs::remove(b.member(".dat")); }},
        {".fti a record short", [&](FilterBench& b) { cut(b.member(".fti"), 4 * 186); }},
        {".fti half a record short", [&](FilterBench& b) { cut(b.member(".fti"), 4 * 186 + 93); }},
        {".mix counts more", [&](FilterBench& b) { poke(b.member(".mix"), 14 + 6, 9); }},
        {"text beyond the .dat",
         [&](FilterBench& b) { cut(b.member(".dat"), ReadBytes(b.member(".dat")).size() - 1); }},
        {"text offset with the top bit",
         [&](FilterBench& b) { poke(b.member(".fti"), 170 + 3, '\x80'); }},
        {"text length with the top bit",
         [&](FilterBench& b) { poke(b.member(".fti"), 174 + 3, '\xff'); }},
    };
    for (const auto& c : cases) {
        FilterBench bench(spec);
        c.damage(bench);
        const auto result = bench.run(30);
        EXPECT_FALSE(result.status.ok()) << c.what;
        // A failed run reports no kept messages, even when the damage lies behind messages that
        // could be read.
        EXPECT_EQ(result.keptTotal, 0) << c.what;
    }
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

TEST(MessageFilter, KeepOptionsReadTheReaderMarksAndAMessageWithoutAPairIsUnread) {
    PacketSpec spec;
    AreaSpec area;
    area.number = "1";
    area.messages = {Aged("marked", 60), Aged("read", 60), Aged("unread", 60), Aged("young", 2),
                     Aged("nopair", 60)};
    // Read and marked for printing, so the mark option alone can save it.
    area.messages[0].xti = {0x01, 0x04};
    area.messages[1].xti = {0x01, 0x00};
    // Replied to but not read, and marked for deletion, which is not a mark that keeps a message.
    // The unread option alone can save it.
    area.messages[2].xti = {0x02, 0x08};
    area.messages[3].xti = {0x01, 0x00};
    spec.areas = {area};

    struct Case {
        const char* what;
        KeepOptions keep;
        std::size_t xtiBytes;  // the input .xti cut to this size
        std::vector<std::string> kept;
    };
    // Eight bytes are four pairs, so the fifth message, nopair, has none. With three bytes only
    // the first message has a whole pair, and with none the message marked loses its mark as well,
    // which is why the mark option then keeps young alone.
    const Case cases[] = {
        {"no option", {}, 8, {"young"}},
        {"marked", {true, false}, 8, {"marked", "young"}},
        {"unread", {false, true}, 8, {"unread", "young", "nopair"}},
        {"both", {true, true}, 8, {"marked", "unread", "young", "nopair"}},
        // Half a pair is none: the read message reads as unread.
        {"both, .xti cut in a pair",
         {true, true},
         3,
         {"marked", "read", "unread", "young", "nopair"}},
        {"both, empty .xti", {true, true}, 0, {"marked", "read", "unread", "young", "nopair"}},
        {"marked, empty .xti", {true, false}, 0, {"young"}},
    };
    for (const auto& c : cases) {
        FilterBench bench(spec);
        const auto xti = bench.member(".xti");
        WriteBytes(xti, ReadBytes(xti).substr(0, c.xtiBytes));
        const auto result = bench.run(30, {}, FilterExtras{c.keep, std::nullopt});
        ASSERT_TRUE(result.status.ok()) << c.what << ": " << result.status.detail();
        EXPECT_EQ(Subjects(bench.output()), c.kept) << c.what;
        // The dropped total counts messages saved to a folder of dropped mail. No folder is given
        // here, so it stays 0 although messages were dropped.
        EXPECT_EQ(result.droppedTotal, 0) << c.what;
    }

    // Without .xti at every message is unread and unmarked.
    spec.withXti = false;
    FilterBench bench(spec);
    ASSERT_TRUE(bench.run(30, {}, FilterExtras{{true, false}, std::nullopt}).status.ok());
    EXPECT_EQ(Subjects(bench.output()), (std::vector<std::string>{"young"}));
    FilterBench unread(spec);
    ASSERT_TRUE(unread.run(30, {}, FilterExtras{{false, true}, std::nullopt}).status.ok());
    // Without pairs all five read as unread, so the unread option drops nothing.
    EXPECT_EQ(Subjects(unread.output()).size(), 5u);
}

TEST(MessageFilter, TheDroppedMailBecomesASoundPacketOfItsOwn) {
    PacketSpec spec;
    spec.capitals = true;
    spec.loginName = "John Doe";
    spec.datGap = 3;
    spec.reverseDat = true;
    AreaSpec first;
    first.number = "1";
    first.messages = {Aged("a-old", 40), Aged("a-young", 1), Aged("a-old-marked", 50)};
    // Matches the login name in other letters, so this message makes up the personal count of 1 in
    // the saved packet.
    first.messages[0].to = "JOHN DOE";
    first.messages[0].flags = 0x21;
    first.messages[0].replyTo = 7;
    first.messages[2].xti = {0x01, 0x01};
    first.personal = 1;
    AreaSpec untouched = YoungArea("7", 2);
    untouched.tag = "YOUNG";
    AreaSpec emptied;
    emptied.number = "12";
    emptied.tag = "EMPTIED";
    emptied.messages = {Aged("c-old", 90), Aged("c-older", 91)};
    AreaSpec none;
    none.number = "30";
    // An area listed in the .inf without a .mix record; it receives no dropped mail and must not
    // appear in the saved packet.
    none.inMix = false;
    spec.areas = {first, untouched, emptied, none};
    for (auto& area : spec.areas) {
        for (auto& m : area.messages) {
            // The other messages are set to read and unmarked, so the mark option can protect
            // a-old-marked and nothing else. Left as generated, their pairs could change which
            // messages go.
            if (m.subject != "a-old-marked") m.xti = {0x01, 0x00};
        }
    }

    FilterBench bench(spec);
    const auto result = bench.runSaving(30, {true, false});
    ASSERT_TRUE(result.status.ok()) << result.status.detail();
    // Kept are a-young, a-old-marked and the two of area 7; dropped are a-old and the two of area
    // 12.
    EXPECT_EQ(result.keptTotal, 4);
    EXPECT_EQ(result.droppedTotal, 3);

    const auto check = CheckPacket(bench.dropped(), spec.id);
    EXPECT_TRUE(check.sound()) << check.summary();
    const auto saved = test::ReadPacketFolder(bench.dropped(), spec.id);
    EXPECT_EQ(Subjects(saved), (std::vector<std::string>{"a-old", "c-old", "c-older"}));
    ExpectBackToBack(saved);
    // The destination's header, and only the areas that received mail.
    EXPECT_EQ(saved.header.bytes(), bench.input().header.bytes());
    ASSERT_EQ(saved.areas.size(), 2u);
    EXPECT_EQ(saved.areas[0].echoTag(), bench.input().areas[0].echoTag());
    EXPECT_EQ(saved.areas[1].echoTag(), "EMPTIED");
    ASSERT_EQ(saved.groups.size(), 2u);
    EXPECT_EQ(saved.groups[0].record.personalMessages(), 1);  // its own count
    EXPECT_EQ(saved.groups[1].record.personalMessages(), 0);
    EXPECT_EQ(FilesOf(bench.dropped()).count("KESTROVE.INF"), 1u);
    // Unlike work3, this folder gets its .inf from the filter itself, so five files are there
    // without a call to output().
    EXPECT_EQ(FilesOf(bench.dropped()).size(), 5u);

    // Kept and saved together are the packet before, message for message.
    auto together = test::MessageImages(bench.output());
    const auto savedImages = test::MessageImages(saved);
    together.insert(together.end(), savedImages.begin(), savedImages.end());
    // Appending breaks the order of the two lists, so the result is sorted again. The input's
    // images are compared as they come, which relies on MessageImages returning them sorted.
    std::sort(together.begin(), together.end());
    EXPECT_EQ(together, test::MessageImages(bench.input()));
    // The kept side is what it is without saving.
    FilterBench plain(spec);
    ASSERT_TRUE(plain.run(30, {}, FilterExtras{{true, false}, std::nullopt}).status.ok());
    (void)plain.output();
    // output() has put the .inf into both work3 folders by now; without the call on plain the two
    // would differ by that file.
    EXPECT_EQ(FilesOf(plain.work3()), FilesOf(bench.work3()));
}

TEST(MessageFilter, NothingDroppedGivesAnEmptyPacketOfDroppedMail) {
    PacketSpec spec;
    spec.areas = {YoungArea("1", 3)};
    FilterBench bench(spec);
    const auto result = bench.runSaving(30);
    ASSERT_TRUE(result.status.ok()) << result.status.detail();
    EXPECT_EQ(result.droppedTotal, 0);
    const auto saved = test::ReadPacketFolder(bench.dropped(), spec.id);
    // The packet is still written and can be read; it just lists no areas and no groups.
    EXPECT_TRUE(saved.groups.empty());
    EXPECT_TRUE(saved.areas.empty());
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// Whatever the .fti's order, the texts are read once, front to back: straight from the
// packet's archive (the .dat, here zeros as the command line's work2 holds it, never read) they
// give the very files the .dat gives. Every kept text comes out byte for byte, laid back to back
// in the order it lay, and every dropped one goes intact to the packet of the dropped mail.
TEST(MessageFilter, TextsAreReadFrontToBackWhateverTheOrderOfTheIndex) {
    const auto layout = [](bool reversed) {
        PacketSpec spec;
        spec.datGap = 5;
        spec.reverseDat = reversed;
        AreaSpec first;
        first.number = "1";
        first.messages = {Aged("old", 40), Aged("young", 1), Aged("empty", 1), Aged("older", 60)};
        // An empty text lies nowhere in the .dat, so it must neither count as overlapping another
        // nor disturb the order in which texts are read.
        first.messages[2].text.clear();
        spec.areas = {first, YoungArea("2", 20)};
        spec.areas[1].messages[3].text = std::string(300000, 'x') + "\r";  // past the read-ahead
        spec.areas[1].messages[7].date = DaysAgo(45);
        return spec;
    };
    for (const bool reversed : {false, true}) {
        const PacketSpec spec = layout(reversed);
        // The temporary bench lives until the end of the full expression, so its folder is still
        // there while TextsApart reads the index.
        ASSERT_EQ(TextsApart(FilterBench(spec).work2(), spec.id), std::optional<bool>(true));
        for (const bool saving : {false, true}) {
            SCOPED_TRACE(std::string(reversed ? "reversed, " : "in order, ") +
                         (saving ? "saving the dropped mail" : "dropping"));
            FilterBench fromFile(spec);
            FilterBench fromArchive(spec);
            TempDir dir;
            const fs::path archive = dir / "kestrove.999";
            test::WritePacketArchive(spec, archive);
            ArchiveReader reader;
            ASSERT_TRUE(reader.open(archive));
            const ArchiveReader::Member* dat = reader.find("kestrove.dat");
            ASSERT_NE(dat, nullptr);
            // Zeros of the right length keep the size of the .dat believable, while any text taken
            // from it instead of the archive would make the file comparison below fail.
            WriteBytes(fromArchive.member(".dat"), std::string(dat->size, '\0'));
            MemberTexts texts(archive, dat->name, dat->size, dat->crc);

            FilterExtras extras;
            if (saving) {
                fs::create_directories(fromFile.dropped());
                fs::create_directories(fromArchive.dropped());
            }
            // The two runs save to separate folders so that their results can be compared. Without
            // a value here the dropped mail is not saved.
            extras.droppedArea = saving ? std::optional(fromFile.dropped()) : std::nullopt;
            // This run comes before extras.texts is set, so it takes its texts from the .dat and
            // gives the result the streamed run is measured against.
            const FilterResult read = fromFile.run(30, {}, extras);
            ASSERT_TRUE(read.status) << read.status.detail();
            // Two messages stay in the first area, young and empty, and 19 of the 20 in the
            // second.
            EXPECT_EQ(read.keptTotal, 21);
            extras.droppedArea = saving ? std::optional(fromArchive.dropped()) : std::nullopt;
            extras.texts = &texts;
            const FilterResult streamed = fromArchive.run(30, {}, extras);
            ASSERT_TRUE(streamed.status) << streamed.status.detail();
            EXPECT_TRUE(texts.finish());
            // Has to come before output(), which adds an .inf to the work3 of fromFile only and
            // would make the folders differ.
            EXPECT_EQ(FilesOf(fromArchive.work3()), FilesOf(fromFile.work3()));

            const LogicalPacket in = fromFile.input();
            const LogicalPacket kept = fromFile.output();
            ExpectBackToBack(kept);
            std::vector<std::string> keptAsTheyLay;
            for (const auto& subject : SubjectsAsTheyLie(in)) {
                // Generated subjects count from one, so Subject 2/8 is messages[7] of area 2, the
                // one made 45 days old. The empty message is missing from both lists, as its text
                // has no place in the .dat.
                if (subject != "old" && subject != "older" && subject != "Subject 2/8") {
                    keptAsTheyLay.push_back(subject);
                }
            }
            EXPECT_EQ(SubjectsAsTheyLie(kept), keptAsTheyLay);
            auto together = test::MessageImages(kept);
            if (saving) {
                EXPECT_EQ(FilesOf(fromArchive.dropped()), FilesOf(fromFile.dropped()));
                const LogicalPacket saved = test::ReadPacketFolder(fromFile.dropped(), spec.id);
                ExpectBackToBack(saved);
                EXPECT_TRUE(CheckPacket(fromFile.dropped(), spec.id).sound());
                const auto savedImages = test::MessageImages(saved);
                EXPECT_EQ(savedImages.size(), 3u);
                together.insert(together.end(), savedImages.begin(), savedImages.end());
                std::sort(together.begin(), together.end());
                // Kept and saved together are the packet before, text for text.
                EXPECT_EQ(together, test::MessageImages(in));
            } else {
                EXPECT_EQ(together.size(), 21u);
            }
        }
    }
}

// Only texts that share no byte are read from the archive; texts that share some are left to
// the .dat, where the filter keeps them shared; an index that cannot be read is told.
TEST(MessageFilter, TextsApartUnlessTwoShareBytes) {
    // Builds a fresh packet of five young messages for each case and lets the caller change its
    // layout before it is written.
    const auto with = [](const std::function<void(PacketSpec&)>& change) {
        PacketSpec spec = test::PacketOf({YoungArea("1", 3), YoungArea("2", 2)});
        change(spec);
        return spec;
    };
    const struct {
        const char* what;
        PacketSpec spec;
        std::optional<bool> apart;
    } cases[] = {
        {"back to back", with([](PacketSpec&) {}), true},
        {"with gaps", with([](PacketSpec& s) { s.datGap = 7; }), true},
        {"in reverse", with([](PacketSpec& s) { s.reverseDat = true; }), true},
    };
    for (const auto& c : cases) {
        FilterBench bench(c.spec);
        EXPECT_EQ(TextsApart(bench.work2(), c.spec.id), c.apart) << c.what;
    }
    FilterBench shared(with([](PacketSpec&) {}));
    // The second message's record pointed at the first one's text.
    std::string fti = ReadBytes(shared.member(".fti"));
    constexpr std::size_t at = FtiRecord::Offset::textOffset;
    // Copies the four offset bytes and, below, the four length bytes of the first record over
    // those of the second. Both are needed: an offset alone would pair the first text's start with
    // the second text's length.
    std::copy_n(fti.begin() + at, 4, fti.begin() + kFtiRecordSize + at);
    std::copy_n(fti.begin() + FtiRecord::Offset::textLength, 4,
                fti.begin() + kFtiRecordSize + FtiRecord::Offset::textLength);
    WriteBytes(shared.member(".fti"), fti);
    EXPECT_EQ(TextsApart(shared.work2(), "kestrove"), std::optional<bool>(false));
    ASSERT_TRUE(shared.run(30).status);
    const LogicalPacket out = shared.output();
    const auto& area = out.groups.at(0).messages;
    ASSERT_EQ(area.size(), 3u);
    // Sharing must survive the purge: both records point to one text in the new .dat, and reading
    // either gives the same bytes.
    EXPECT_EQ(area[1].record.textOffset(), area[0].record.textOffset());
    EXPECT_EQ(area[1].text, area[0].text);
    // Once, not twice.
    std::size_t texts = 0;
    for (const auto& g : shared.input().groups) {
        for (const auto& m : g.messages) texts += m.text.size();
    }
    // The sum over the input's messages counts the shared text twice, so one copy is taken off.
    // The second message's former text is no longer referred to by any record and is not carried
    // over.
    EXPECT_EQ(out.datSize, texts - area[0].text.size());

    FilterBench unreadable(with([](PacketSpec&) {}));
    // Armed once the packet is on disk, so that the second read made by TextsApart fails. The
    // empty result means the question could not be answered, which a caller must keep apart from
    // false.
    FaultInjector::arm(FaultPoint::Read, 2);
    EXPECT_EQ(TextsApart(unreadable.work2(), "kestrove"), std::nullopt);
    FaultInjector::disarm();
}

}  // namespace
}  // namespace velmora
