// SPDX-License-Identifier: GPL-3.0-or-later
#include "staging/AreaTransaction.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "base/FaultInjector.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// A rename that fails while the files are put in place is told by its own errno: a full file
// system as no space, anything else as a failure of ours with the system's words, and the
// area is left as it was.
TEST(AreaTransaction, AFailedRenameKeepsItsErrno) {
    struct Case {
        const char* what;
        std::uint64_t nth;  // 1: setting the old file aside; 2: the new one into place
        int error;
        Status::Cause cause;
    };
    for (const auto& c : {Case{"aside, no space", 1, ENOSPC, Status::Cause::NoSpace},
                          Case{"into place, no space", 2, ENOSPC, Status::Cause::NoSpace},
                          Case{"into place, quota", 2, EDQUOT, Status::Cause::NoSpace},
                          Case{"aside, another device", 1, EXDEV, Status::Cause::Io},
                          Case{"into place, denied", 2, EACCES, Status::Cause::Io}}) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        fs::create_directories(dir / "area");
        WriteBytes(dir / "area" / "kestrove.mix", "old");
        WriteBytes(dir / "new.mix", "new");
        Status committed = Status::Ok();
        {
            AreaTransaction transaction(dir / "area");
            ASSERT_TRUE(transaction.stageCopy(dir / "new.mix", dir / "area" / "kestrove.mix"));
            FaultInjector::arm(FaultPoint::Rename, c.nth, c.error);
            committed = transaction.commit();
            FaultInjector::disarm();
        }
        ASSERT_FALSE(committed);
        EXPECT_EQ(committed.cause(), c.cause) << committed.detail();
        EXPECT_NE(committed.detail().find(std::strerror(c.error)), std::string::npos)
            << committed.detail();
        EXPECT_EQ(ReadBytes(dir / "area" / "kestrove.mix"), "old");
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir / "area")) ++files;
        EXPECT_EQ(files, 1u);
    }
}

}  // namespace
}  // namespace velmora
