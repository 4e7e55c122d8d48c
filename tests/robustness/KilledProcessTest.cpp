// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-cli merge and purge killed (SIGKILL) at many moments of their run, on packets of a
// few megabytes. Whenever it dies, the destination archive is there and is either exactly the
// old one or a complete new one holding every message it should; the source is untouched.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "CliProcess.h"
#include "base/AreaFiles.h"
#include "staging/RunLock.h"
#include "support/PacketBuilder.h"
#include "support/PacketReader.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using Clock = std::chrono::steady_clock;

// Texts of some kilobytes: words of random letters, which deflate about as badly as mail
// in several languages does, so that the archives themselves are megabytes long.
std::string Prose(std::uint32_t& seed, std::size_t length) {
    std::string text;
    while (text.size() < length) {
        seed = seed * 1103515245u + 12345u;
        const std::uint32_t r = seed >> 8;
        for (std::uint32_t i = 0; i < 2 + r % 8; ++i)
            text += static_cast<char>('a' + (r >> (i * 2)) % 26);
        text += (r % 11 == 0) ? ".\r" : " ";
    }
    return text;
}

// areas × perArea messages of 1.5 to 2.5 KB each; every other message dated oldDate.
test::PacketSpec BigPacket(std::uint32_t seed, int firstArea, int areas, int perArea,
                           const std::string& oldDate) {
    test::PacketSpec spec;
    for (int a = 0; a < areas; ++a) {
        auto area = test::Area(std::to_string(firstArea + a), 0);
        for (int i = 0; i < perArea; ++i) {
            auto m =
                test::Msg(Prose(seed, 1500 + seed % 1000), i % 2 ? oldDate : "10 Aug 96  08:00:00");
            m.number = i + 1;
            m.subject = "Subject " + std::to_string(seed % 100000);
            m.xti = {static_cast<std::uint8_t>(seed), static_cast<std::uint8_t>(seed >> 8)};
            area.messages.push_back(std::move(m));
        }
        spec.areas.push_back(std::move(area));
    }
    spec.newFiles = std::vector<std::string>{"BIG.ZIP  a big file"};
    return spec;
}

// A scratch archive beside the destination (not the lock file, there from the start).
bool ScratchArchiveBeingWritten(const fs::path& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const auto name = it->path().filename().string();
        if (IsScratchName(name) && it->path().extension() == ".tmp") return true;
    }
    return false;
}

struct Scenario {
    const char* name;
    std::vector<std::string> args;  // after the command; DEST and SOURCE are in the work folder
};

class KilledProcess : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        templates_ = new test::TempDir;
        test::WritePacketArchive(BigPacket(1, 1, 4, 400, "05 Jan 96  08:00:00"),
                                 *templates_ / "kestrove.999");
        test::WritePacketArchive(BigPacket(2, 3, 4, 400, "05 Jan 96  08:00:00"),
                                 *templates_ / "kestrove.mo1");
    }
    static void TearDownTestSuite() {
        delete templates_;
        templates_ = nullptr;
    }

    // The work folder as the templates have it; leftovers of a killed run are removed.
    void Restore() {
        fs::remove_all(work_);
        fs::create_directories(work_);
        fs::create_directories(tmp_);
        fs::copy(templates_->path(), work_, fs::copy_options::recursive);
    }

    std::vector<std::string> Args(const std::vector<std::string>& tail) const {
        std::vector<std::string> args;
        for (const auto& a : tail) {
            if (a == "DEST") {
                args.push_back((work_ / "kestrove.999").string());
            } else if (a == "SOURCE") {
                args.push_back((work_ / "kestrove.mo1").string());
            } else {
                args.push_back(a);
            }
        }
        return args;
    }

    // Kills the operation at many moments and judges the destination each time.
    void KillAtManyMoments(const std::vector<std::string>& tail, std::size_t messagesAfter) {
        ASSERT_FALSE(test::CliProcess::Path().empty()) << "VELMORA_CLI is not set";
        const bool canCheck = test::CliProcess::HasCommand("check");
        const auto oldDestination = ReadBytes(templates_->path() / "kestrove.999");
        const auto oldSource = ReadBytes(templates_->path() / "kestrove.mo1");

        // A run to its end: how long it takes and what it gives.
        Restore();
        const auto started = Clock::now();
        const auto clean = test::CliProcess::Run(Args(tail), tmp_);
        const auto duration = Clock::now() - started;
        ASSERT_EQ(clean.exitStatus, 0) << clean.output;
        const auto expected =
            test::DescribeAll(test::ReadPacketArchive(work_ / "kestrove.999", "kestrove"));
        ASSERT_EQ(expected.size(), messagesAfter);

        // Moments spread over the run and a little past its usual end, then moments after the
        // new archive has been begun beside the old one.
        constexpr int kSpread = 12;
        constexpr int kWhileWriting = 6;
        int sawOld = 0;
        int sawNew = 0;
        int leftovers = 0;
        for (int k = 0; k < kSpread + kWhileWriting; ++k) {
            SCOPED_TRACE("kill " + std::to_string(k));
            Restore();
            test::CliProcess child(Args(tail), tmp_, tmp_);
            ASSERT_TRUE(child.started());
            if (k < kSpread) {
                std::this_thread::sleep_until(Clock::now() + duration * k * 5 / (4 * kSpread));
            } else {
                while (!child.finished() && !ScratchArchiveBeingWritten(work_)) {
                    std::this_thread::yield();
                }
                // 0, 1, 3, 7, 15, 31 ms after.
                std::this_thread::sleep_for(std::chrono::milliseconds((1 << (k - kSpread)) - 1));
            }
            child.kill();
            child.wait();

            ASSERT_TRUE(fs::exists(work_ / "kestrove.999")) << "the destination archive is missing";
            // A scratch archive may be left beside it: hidden, never listed nor taken as a packet.
            leftovers += ScratchArchiveBeingWritten(work_) ? 1 : 0;
            EXPECT_TRUE(ReadBytes(work_ / "kestrove.mo1") == oldSource) << "the source changed";
            if (ReadBytes(work_ / "kestrove.999") == oldDestination) {
                ++sawOld;
                continue;
            }
            ++sawNew;
            std::vector<std::string> got;
            try {
                got =
                    test::DescribeAll(test::ReadPacketArchive(work_ / "kestrove.999", "kestrove"));
            } catch (const std::exception& e) {
                ADD_FAILURE() << "the destination archive is broken: " << e.what();
                continue;
            }
            EXPECT_TRUE(got == expected) << "the new archive is incomplete: " << got.size()
                                         << " messages of " << expected.size();
            if (canCheck) {
                const auto check =
                    test::CliProcess::Run({"check", (work_ / "kestrove.999").string()});
                EXPECT_EQ(check.exitStatus, 0) << check.output;
            }
        }
        RecordProperty("old", sawOld);
        RecordProperty("new", sawNew);
        std::cout << "killed " << sawOld + sawNew << " times: " << sawOld << " old, " << sawNew
                  << " new; a whole run takes "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(duration).count()
                  << " ms on archives of " << oldDestination.size() << " and " << oldSource.size()
                  << " bytes; " << leftovers << " scratch archives left behind\n";
    }

    static test::TempDir* templates_;
    test::TempDir scratch_;
    fs::path work_ = scratch_ / "work";
    fs::path tmp_ = scratch_ / "tmp";
};

test::TempDir* KilledProcess::templates_ = nullptr;

// Whether a folder of the child's scratch program folder (under tmp) exists.
bool ScratchAreaExists(const fs::path& tmp, const std::string& area) {
    std::error_code ec;
    for (fs::directory_iterator it(tmp, ec), end; !ec && it != end; it.increment(ec)) {
        if (fs::exists(it->path() / area)) return true;
    }
    return false;
}

// SIGTERM, SIGINT and SIGHUP stop a run at its next file step and it cleans up: no scratch
// folder, no scratch archive, no lock file, and the packet as it was (or, when the signal
// came after the new archive was in place, the whole new one).
TEST_F(KilledProcess, AStopSignalLeavesNothingBehind) {
    ASSERT_FALSE(test::CliProcess::Path().empty()) << "VELMORA_CLI is not set";
    const auto oldDestination = ReadBytes(templates_->path() / "kestrove.999");
    const auto oldSource = ReadBytes(templates_->path() / "kestrove.mo1");
    const fs::path outputs = scratch_ / "outputs";
    fs::create_directories(outputs);
    struct Moment {
        const char* what;
        std::function<bool()> reached;
    };
    const Moment moments[] = {
        {"while it waits for the packet", [] { return true; }},
        {"while it merges or filters", [this] { return ScratchAreaExists(tmp_, "work3"); }},
        {"while it writes the new archive", [this] { return ScratchArchiveBeingWritten(work_); }},
    };
    const std::vector<std::vector<std::string>> operations = {
        {"merge", "--delete-sources", "DEST", "SOURCE"},
        {"purge", "--yes", "--today", "1996-08-15", "DEST", "30"}};
    const int signals[] = {SIGTERM, SIGINT, SIGHUP};
    int stoppedEarly = 0;
    int round = 0;
    for (const auto& operation : operations) {
        for (const auto& moment : moments) {
            const int stop = signals[round++ % 3];
            SCOPED_TRACE(operation[0] + " " + moment.what + ", signal " + std::to_string(stop));
            Restore();
            // For the first moment the packet is held, as another run would hold it.
            std::optional<RunLock> held;
            if (std::string(moment.what).find("waits") != std::string::npos) {
                RunLock::Outcome outcome = RunLock::Outcome::Failed;
                held = RunLock::Acquire(RunLock::ForPacket(work_ / "kestrove.999"),
                                        RunLock::Wait::No, outcome);
            }
            test::CliProcess child(Args(operation), outputs, tmp_);
            ASSERT_TRUE(child.started());
            const auto output = outputs / ("cli-output-" + std::to_string(::getpid()) + ".txt");
            while (held && !child.finished() &&
                   ReadBytes(output).find("Waiting for another run") == std::string::npos) {
                std::this_thread::yield();
            }
            while (!child.finished() && !moment.reached()) std::this_thread::yield();
            child.signal(stop);
#if defined(__SANITIZE_THREAD__)
            // ThreadSanitizer runs a signal's handler only at the thread's next intercepted call
            // and has been seen to lose one sent while the run waits for the packet, which then
            // waits for ever: under it a stop not taken within 20 s is asked again. Everywhere
            // else one signal must do.
            for (int tenth = 0; tenth < 200 && !child.finished(); ++tenth) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            if (!child.finished()) child.signal(stop);
#endif
            const auto result = child.wait();
            held.reset();
            if (result.signal == stop) {
                ++stoppedEarly;
                // Told as the stop it was, not as the error every later step reports.
                EXPECT_EQ(result.output.find("Input/output error"), std::string::npos)
                    << result.output;
                if (result.output.find("stopped on request") != std::string::npos) {
                    EXPECT_NE(result.output.find("stopped by SIG"), std::string::npos)
                        << result.output;
                }
            } else {
                EXPECT_EQ(result.exitStatus, 0) << result.output;
            }
            EXPECT_TRUE(fs::is_empty(tmp_)) << "the scratch folder is left";
            for (const auto& e : fs::directory_iterator(work_)) {
                EXPECT_FALSE(IsScratchName(e.path().filename().string())) << e.path();
            }
            const bool old = ReadBytes(work_ / "kestrove.999") == oldDestination;
            if (!old) {
                EXPECT_NO_THROW(test::ReadPacketArchive(work_ / "kestrove.999", "kestrove"));
            }
            // A merged source is deleted only with its messages in the new archive.
            EXPECT_EQ(fs::exists(work_ / "kestrove.mo1"), old || operation[0] == "purge");
            if (fs::exists(work_ / "kestrove.mo1")) {
                EXPECT_TRUE(ReadBytes(work_ / "kestrove.mo1") == oldSource);
            }
        }
    }
    // Runs on these packets last long enough for most signals to come while they work.
    std::cout << stoppedEarly << " of 6 runs stopped by the signal before their end\n";
    EXPECT_GT(stoppedEarly, 0);
}

// A run killed outright cannot clean up: its scratch folder is removed by the next run of
// any command, and a folder whose run is alive is left alone.
TEST_F(KilledProcess, AKilledRunsScratchIsRemovedByTheNextRun) {
    ASSERT_FALSE(test::CliProcess::Path().empty()) << "VELMORA_CLI is not set";
    Restore();
    const fs::path outputs = scratch_ / "outputs";
    fs::create_directories(outputs);
    {
        test::CliProcess child(Args({"merge", "DEST", "SOURCE"}), scratch_.path(), tmp_);
        ASSERT_TRUE(child.started());
        while (!child.finished() && !ScratchAreaExists(tmp_, "work1")) std::this_thread::yield();
        child.kill();
        child.wait();
    }
    std::vector<fs::path> killed;
    for (const auto& e : fs::directory_iterator(tmp_)) killed.push_back(e.path());
    ASSERT_FALSE(killed.empty()) << "the run ended before it could be killed";

    // A live run's folder: an idle one, as a run waiting for its packet has.
    RunLock::Outcome outcome = RunLock::Outcome::Failed;
    RunLock held =
        RunLock::Acquire(RunLock::ForPacket(work_ / "kestrove.999"), RunLock::Wait::No, outcome);
    test::CliProcess waiting(Args({"purge", "--yes", "--today", "1996-08-15", "DEST", "30"}),
                             outputs, tmp_);
    const auto output = outputs / ("cli-output-" + std::to_string(::getpid()) + ".txt");
    while (!waiting.finished() &&
           ReadBytes(output).find("Waiting for another run") == std::string::npos) {
        std::this_thread::yield();
    }
    const auto check = test::CliProcess::Run({"check", (work_ / "kestrove.999").string()}, tmp_);
    EXPECT_EQ(check.exitStatus, 0) << check.output;
    for (const auto& folder : killed) EXPECT_FALSE(fs::exists(folder)) << folder;
    // The waiting run's folder is all that is left.
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp_), fs::directory_iterator()), 1);
    held.release();
    EXPECT_EQ(waiting.wait().exitStatus, 0);
    EXPECT_TRUE(fs::is_empty(tmp_));
}

// A stop signal once the new archive is in place: the run deletes the merged source, reports
// and exits 0, so that a wrapper does not merge again.
TEST_F(KilledProcess, AStopSignalAfterTheSwapEndsWithTheStatusOfWhatWasDone) {
    ASSERT_FALSE(test::CliProcess::Path().empty()) << "VELMORA_CLI is not set";
    for (const int stop : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE("signal " + std::to_string(stop));
        // Each on a packet of its own: the source the run before held would otherwise be
        // merged again first into the packet put back as it was (a restored backup).
        work_ = scratch_ / ("work-" + std::to_string(stop));
        Restore();
        struct stat before {};
        ASSERT_EQ(::stat((work_ / "kestrove.999").c_str(), &before), 0);
        const auto swapped = [&] {
            struct stat now {};
            return ::stat((work_ / "kestrove.999").c_str(), &now) == 0 &&
                   now.st_ino != before.st_ino;
        };
        test::CliProcess child(Args({"merge", "--delete-sources", "DEST", "SOURCE"}),
                               scratch_.path(), tmp_);
        ASSERT_TRUE(child.started());
        while (!child.finished() && !swapped()) std::this_thread::yield();
        child.signal(stop);
        const auto result = child.wait();
        EXPECT_EQ(result.signal, 0) << result.output;
        EXPECT_EQ(result.exitStatus, 0) << result.output;
        EXPECT_FALSE(fs::exists(work_ / "kestrove.mo1"));
        EXPECT_EQ(
            test::DescribeAll(test::ReadPacketArchive(work_ / "kestrove.999", "kestrove")).size(),
            3200u);
    }
}

TEST_F(KilledProcess, MergeLeavesTheOldPacketOrTheWholeNewOne) {
    KillAtManyMoments({"merge", "DEST", "SOURCE"}, 3200);
}

TEST_F(KilledProcess, PurgeLeavesTheOldPacketOrTheWholeNewOne) {
    KillAtManyMoments({"purge", "--yes", "--today", "1996-08-15", "DEST", "30"}, 800);
}

// A purge that saves what it drops, killed at moments spread over its run: every message of the
// packet before is still in the destination or in the archive (in both, when the kill came
// between the two renames), and each of them is a whole packet.
TEST_F(KilledProcess, PurgeThatSavesWhatItDropsLosesNothing) {
    ASSERT_FALSE(test::CliProcess::Path().empty()) << "VELMORA_CLI is not set";
    const fs::path destination = work_ / "kestrove.999";
    const fs::path archive = work_ / "archive" / "kestrove.999";
    const std::vector<std::string> args = {"purge",
                                           "--yes",
                                           "--today",
                                           "1996-08-15",
                                           "--save-dropped",
                                           archive.string(),
                                           destination.string(),
                                           "30"};
    const auto sorted = [](std::vector<std::string> lines) {
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    Restore();
    const auto before = sorted(test::DescribeAll(test::ReadPacketArchive(destination, "kestrove")));
    const auto started = Clock::now();
    const auto clean = test::CliProcess::Run(args, tmp_);
    const auto duration = Clock::now() - started;
    ASSERT_EQ(clean.exitStatus, 0) << clean.output;
    ASSERT_TRUE(fs::exists(archive));

    constexpr int kSpread = 12;
    for (int k = 0; k < kSpread; ++k) {
        SCOPED_TRACE("kill " + std::to_string(k));
        Restore();
        test::CliProcess child(args, tmp_, tmp_);
        ASSERT_TRUE(child.started());
        std::this_thread::sleep_until(Clock::now() + duration * k * 5 / (4 * kSpread));
        child.kill();
        child.wait();
        std::vector<std::string> held;
        try {
            held = test::DescribeAll(test::ReadPacketArchive(destination, "kestrove"));
            if (fs::exists(archive)) {
                const auto saved = test::DescribeAll(test::ReadPacketArchive(archive, "kestrove"));
                held.insert(held.end(), saved.begin(), saved.end());
            }
        } catch (const std::exception& e) {
            ADD_FAILURE() << "a packet is broken: " << e.what();
            continue;
        }
        held = sorted(held);
        EXPECT_TRUE(std::includes(held.begin(), held.end(), before.begin(), before.end()))
            << "messages lost: " << held.size() << " held of " << before.size();
    }
}

}  // namespace
}  // namespace velmora
