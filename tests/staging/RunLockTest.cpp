// SPDX-License-Identifier: GPL-3.0-or-later
#include "staging/RunLock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/TempDir.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// What another process gets when it tries the lock without waiting.
RunLock::Outcome OutcomeInAnotherProcess(const fs::path& lockFile) {
    const pid_t child = ::fork();
    if (child == 0) {
        RunLock::Outcome outcome = RunLock::Outcome::Failed;
        const RunLock lock = RunLock::Acquire(lockFile, RunLock::Wait::No, outcome);
        ::_exit(static_cast<int>(outcome));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return static_cast<RunLock::Outcome>(WEXITSTATUS(status));
}

TEST(RunLock, OneHolderAtATimeAcrossProcesses) {
    test::TempDir dir;
    // Two sessions on one program folder, or two runs on one packet: the same rule.
    for (const auto& lockFile :
         {RunLock::ForProgramFolder(dir.path()), RunLock::ForPacket(dir / "kestrove.999")}) {
        SCOPED_TRACE(lockFile.string());
        RunLock::Outcome outcome = RunLock::Outcome::Failed;
        RunLock lock = RunLock::Acquire(lockFile, RunLock::Wait::No, outcome);
        ASSERT_EQ(outcome, RunLock::Outcome::Held);
        EXPECT_EQ(OutcomeInAnotherProcess(lockFile), RunLock::Outcome::Busy);

        // Within the process the lock is shared: a nested user neither blocks nor lets go of it.
        {
            RunLock nested = RunLock::Acquire(lockFile, RunLock::Wait::No, outcome);
            EXPECT_EQ(outcome, RunLock::Outcome::Held);
        }
        EXPECT_EQ(OutcomeInAnotherProcess(lockFile), RunLock::Outcome::Busy);

        lock.release();
        EXPECT_FALSE(fs::exists(lockFile)) << "the holder removes the lock file";
        EXPECT_EQ(OutcomeInAnotherProcess(lockFile), RunLock::Outcome::Held);
    }
}

TEST(RunLock, AFileLeftByADeadHolderIsTakenOver) {
    test::TempDir dir;
    const auto lockFile = RunLock::ForPacket(dir / "kestrove.999");
    EXPECT_EQ(lockFile.filename(), ".velmora-kestrove.999.lock");
    test::WriteBytes(lockFile, "");
    // The child dies holding it; the kernel lets go with it.
    EXPECT_EQ(OutcomeInAnotherProcess(lockFile), RunLock::Outcome::Held);
    RunLock::Outcome outcome = RunLock::Outcome::Failed;
    RunLock lock = RunLock::Acquire(lockFile, RunLock::Wait::No, outcome);
    EXPECT_EQ(outcome, RunLock::Outcome::Held);
}

TEST(RunLock, FailsWhereNoLockFileCanBeMade) {
    test::TempDir dir;
    RunLock::Outcome outcome = RunLock::Outcome::Held;
    const RunLock lock =
        RunLock::Acquire(dir / "missing" / "folder" / ".lock", RunLock::Wait::No, outcome);
    EXPECT_EQ(outcome, RunLock::Outcome::Failed);
    EXPECT_FALSE(lock.held());
}

}  // namespace
}  // namespace velmora
