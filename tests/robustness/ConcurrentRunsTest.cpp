// SPDX-License-Identifier: GPL-3.0-or-later
// Several velmora-cli runs on one packet at once. One run at a time holds a packet: the
// others wait for it (or, with --no-wait, give up), so no run rebuilds the packet from what
// it was before another run's work, and a source is deleted only once its messages are in
// the archive that is in place.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "CliProcess.h"
#include "staging/RunLock.h"
#include "support/PacketBuilder.h"
#include "support/PacketReader.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;

constexpr int kRounds = 8;

// Messages of the packet by area number.
std::map<std::string, int> MessagesByArea(const fs::path& archive) {
    std::map<std::string, int> count;
    for (const auto& group : test::ReadPacketArchive(archive, "kestrove").groups) {
        const std::string area(group.record.areaNumber());
        count[area.substr(0, area.find('\0'))] += static_cast<int>(group.messages.size());
    }
    return count;
}

// Files of the folder whose names start with ".velmora-": scratch archives and locks.
std::vector<std::string> Leftovers(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) {
        const auto name = e.path().filename().string();
        if (name.rfind(".velmora-", 0) == 0) names.push_back(name);
    }
    return names;
}

class ConcurrentRuns : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(test::CliProcess::Path().empty()) << "VELMORA_CLI"; }

    // kestrove.999 (area 1: 3 messages, 2 of them from January), kestrove.mo1 (area 2: 2),
    // kestrove.tu1 (area 3: 4).
    void Arrange() {
        fs::remove_all(work);
        fs::create_directories(work);
        fs::create_directories(dir / "1");
        fs::create_directories(dir / "2");
        auto destination = test::PacketOf({test::Area("1", 3)});
        destination.areas[0].messages[0].date = "05 Jan 96  08:00:00";
        destination.areas[0].messages[1].date = "06 Jan 96  08:00:00";
        test::WritePacketArchive(destination, work / "kestrove.999");
        test::WritePacketArchive(test::PacketOf({test::Area("2", 2)}), work / "kestrove.mo1");
        test::WritePacketArchive(test::PacketOf({test::Area("3", 4)}), work / "kestrove.tu1");
    }

    std::string at(const std::string& name) const { return (work / name).string(); }

    test::TempDir dir;
    fs::path work = dir / "work";
};

TEST_F(ConcurrentRuns, TwoMergesIntoOnePacketBothLand) {
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Arrange();
        test::CliProcess first(
            {"merge", "--delete-sources", at("kestrove.999"), at("kestrove.mo1")},
            dir.path() / "1");
        test::CliProcess second(
            {"merge", "--delete-sources", at("kestrove.999"), at("kestrove.tu1")},
            dir.path() / "2");
        const auto a = first.wait();
        const auto b = second.wait();
        // Both wait their turn, so both merge.
        EXPECT_EQ(a.exitStatus, 0) << a.output;
        EXPECT_EQ(b.exitStatus, 0) << b.output;
        const auto messages = MessagesByArea(work / "kestrove.999");
        EXPECT_EQ(messages, (std::map<std::string, int>{{"1", 3}, {"2", 2}, {"3", 4}}));
        // Every source deleted is in the packet, and a run that failed deleted nothing.
        EXPECT_EQ(fs::exists(work / "kestrove.mo1"), a.exitStatus != 0);
        EXPECT_EQ(fs::exists(work / "kestrove.tu1"), b.exitStatus != 0);
        EXPECT_TRUE(Leftovers(work).empty());
    }
}

TEST_F(ConcurrentRuns, MergeRacingPurgeKeepsBoth) {
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Arrange();
        test::CliProcess merge(
            {"merge", "--delete-sources", at("kestrove.999"), at("kestrove.mo1")},
            dir.path() / "1");
        test::CliProcess purge(
            {"purge", "--yes", "--today", "1996-08-15", at("kestrove.999"), "30"},
            dir.path() / "2");
        const auto merged = merge.wait();
        const auto purged = purge.wait();
        EXPECT_EQ(merged.exitStatus, 0) << merged.output;
        EXPECT_EQ(purged.exitStatus, 0) << purged.output;
        // In either order: the source's messages are in, the two old ones are out.
        EXPECT_EQ(MessagesByArea(work / "kestrove.999"),
                  (std::map<std::string, int>{{"1", 1}, {"2", 2}}));
        EXPECT_FALSE(fs::exists(work / "kestrove.mo1"));
    }
}

// The test holds the packet's lock itself, as another run would.
TEST_F(ConcurrentRuns, ARunWaitsForTheHolderOrWithNoWaitGivesUp) {
    Arrange();
    const auto before = ReadBytes(work / "kestrove.999");
    RunLock::Outcome outcome = RunLock::Outcome::Failed;
    RunLock held =
        RunLock::Acquire(RunLock::ForPacket(work / "kestrove.999"), RunLock::Wait::No, outcome);
    ASSERT_TRUE(held.held());

    for (const auto& args : std::vector<std::vector<std::string>>{
             {"merge", "--no-wait", "--delete-sources", at("kestrove.999"), at("kestrove.mo1")},
             {"purge", "--no-wait", "--yes", "--today", "1996-08-15", at("kestrove.999"), "30"}}) {
        const auto gaveUp = test::CliProcess::Run(args);
        EXPECT_EQ(gaveUp.exitStatus, 1) << gaveUp.output;
        EXPECT_NE(gaveUp.output.find("The destination packet is in use by another run of Velmora"),
                  std::string::npos)
            << gaveUp.output;
    }
    EXPECT_EQ(ReadBytes(work / "kestrove.999"), before);
    EXPECT_TRUE(fs::exists(work / "kestrove.mo1"));

    // Without --no-wait it says that it waits, and goes on once the holder lets go.
    test::CliProcess waiting(
        {"merge", "--lang", "italiano", at("kestrove.999"), at("kestrove.mo1")}, dir.path());
    const auto outputFile = dir.path() / ("cli-output-" + std::to_string(::getpid()) + ".txt");
    const std::string waitingText = "Attendo che un'altra esecuzione di Velmora finisca";
    while (!waiting.finished() && ReadBytes(outputFile).find(waitingText) == std::string::npos) {
        std::this_thread::yield();
    }
    EXPECT_FALSE(waiting.finished()) << ReadBytes(outputFile);
    EXPECT_EQ(ReadBytes(work / "kestrove.999"), before);
    held.release();
    const auto done = waiting.wait();
    EXPECT_EQ(done.exitStatus, 0) << done.output;
    EXPECT_EQ(MessagesByArea(work / "kestrove.999"),
              (std::map<std::string, int>{{"1", 3}, {"2", 2}}));
}

// The packet for the purged mail, held by another run, is waited for as the destination is
// (or, with --no-wait, given up at once), and a purge that gives up leaves no folder of its own.
TEST_F(ConcurrentRuns, APurgeWaitsForItsArchiveAsForItsDestination) {
    Arrange();
    const auto before = ReadBytes(work / "kestrove.999");
    const fs::path archive = dir / "saved" / "deeper" / "kestrove.999";
    const auto purge = [&](bool wait) {
        std::vector<std::string> args = {"purge",      "--yes",          "--today",
                                         "1996-08-15", "--save-dropped", archive.string()};
        if (!wait) args.push_back("--no-wait");
        args.push_back(at("kestrove.999"));
        args.push_back("30");
        return args;
    };
    fs::create_directories(archive.parent_path());
    RunLock::Outcome outcome = RunLock::Outcome::Failed;
    RunLock held = RunLock::Acquire(RunLock::ForPacket(archive), RunLock::Wait::No, outcome);
    ASSERT_TRUE(held.held());

    const auto gaveUp = test::CliProcess::Run(purge(false));
    EXPECT_EQ(gaveUp.exitStatus, 1) << gaveUp.output;
    EXPECT_NE(gaveUp.output.find("The packet for the purged messages is in use by another run"),
              std::string::npos)
        << gaveUp.output;
    EXPECT_EQ(ReadBytes(work / "kestrove.999"), before);

    test::CliProcess waiting(purge(true), dir.path());
    const auto outputFile = dir.path() / ("cli-output-" + std::to_string(::getpid()) + ".txt");
    const std::string waitingText =
        "Waiting for another run of Velmora to finish with the packet for the purged messages";
    while (!waiting.finished() && ReadBytes(outputFile).find(waitingText) == std::string::npos) {
        std::this_thread::yield();
    }
    EXPECT_FALSE(waiting.finished()) << ReadBytes(outputFile);
    EXPECT_EQ(ReadBytes(work / "kestrove.999"), before);
    held.release();
    const auto done = waiting.wait();
    EXPECT_EQ(done.exitStatus, 0) << done.output;
    EXPECT_EQ(MessagesByArea(work / "kestrove.999"), (std::map<std::string, int>{{"1", 1}}));
    EXPECT_EQ(MessagesByArea(archive), (std::map<std::string, int>{{"1", 2}}));

    // Nothing dropped, nothing saved: the folders made for the archive go again, and no
    // "Saved: 0 messages in" names an archive that is not there.
    Arrange();
    fs::create_directories(work / "sub");
    const auto nothing = test::CliProcess::Run(
        {"purge", "--yes", "--today", "1996-08-15", "--save-dropped",
         (work / "sub" / "new" / "kestrove.999").string(), at("kestrove.999"), "1000"});
    EXPECT_EQ(nothing.exitStatus, 0) << nothing.output;
    EXPECT_EQ(nothing.output.find("Saved:"), std::string::npos) << nothing.output;
    EXPECT_FALSE(fs::exists(work / "sub" / "new"));
    EXPECT_TRUE(fs::exists(work / "sub"));
}

// A run that died leaves its lock file and its scratch archive; the next run takes over the
// lock and removes the scratch archives of that packet only.
TEST_F(ConcurrentRuns, WhatADeadRunLeftIsTakenOverAndCleared) {
    Arrange();
    test::WriteBytes(RunLock::ForPacket(work / "kestrove.999"), "");
    test::WriteBytes(work / ".velmora-kestrove.999-a1B2c3.tmp", "half an archive");
    test::WriteBytes(work / ".velmora-kestrove.tu1-a1B2c3.tmp", "another packet's");
    const auto run = test::CliProcess::Run({"merge", at("kestrove.999"), at("kestrove.mo1")});
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(Leftovers(work), (std::vector<std::string>{".velmora-kestrove.tu1-a1B2c3.tmp"}));
}

}  // namespace
}  // namespace velmora
