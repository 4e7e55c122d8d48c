// SPDX-License-Identifier: GPL-3.0-or-later
// The file layer's failures: each names its file and says whether the packet or this machine
// is at fault, with the system's own words where the system gave them.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "base/FileCopy.h"
#include "base/InputFile.h"
#include "base/OutputFile.h"
#include "base/TransferBuffer.h"
#include "support/TempDir.h"
#include "support/TinyTmpfs.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::WriteBytes;

bool Names(const Status& status, const std::string& words) {
    return status.detail().find(words) != std::string::npos;
}

TEST(FileStatus, OpensThatFailNameTheFileAndTheCause) {
    TempDir dir;
    fs::create_directories(dir / "folder");
    const fs::path missing = dir / "missing";

    InputFile in;
    Status opened = in.open(missing);
    EXPECT_EQ(errno, ENOENT);  // left for callers that report the system's number
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.cause(), Status::Cause::Io);
    EXPECT_TRUE(Names(opened, missing.string()) && Names(opened, "No such file"))
        << opened.detail();
    EXPECT_TRUE(in.failed());

    opened = in.open(dir / "folder");
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.cause(), Status::Cause::Input);
    EXPECT_TRUE(Names(opened, (dir / "folder").string())) << opened.detail();

    OutputFile out;
    opened = out.open(dir / "no-such-folder" / "f", OutputFile::Mode::Create);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.cause(), Status::Cause::Io);
    EXPECT_TRUE(Names(opened, (dir / "no-such-folder" / "f").string())) << opened.detail();
    // Sticky: the writes and the close of a file that never opened fail as well.
    EXPECT_FALSE(out.write("x", 1));
    EXPECT_FALSE(out.close());
}

TEST(FileStatus, ACopyTellsAShortInputFromAFailedWrite) {
    TempDir dir;
    WriteBytes(dir / "in", std::string(100, 'a'));
    TransferBuffer buffer;
    {
        InputFile in(dir / "in");
        OutputFile out(dir / "out", OutputFile::Mode::Create);
        const Status copied = buffer.copy(in, out, 200);
        ASSERT_FALSE(copied);
        EXPECT_EQ(copied.cause(), Status::Cause::Input);
        EXPECT_TRUE(Names(copied, (dir / "in").string())) << copied.detail();
    }

    test::TinyTmpfs full(64 * 1024);
    if (!full.ok()) GTEST_SKIP() << "needs root to mount a tmpfs";
    WriteBytes(dir / "big", std::string(kTransferBufferSize * 3, 'b'));
    InputFile in(dir / "big");
    OutputFile out(full.path() / "copy", OutputFile::Mode::Create);
    const Status copied = buffer.copy(in, out, in.size());
    ASSERT_FALSE(copied);
    EXPECT_EQ(copied.cause(), Status::Cause::NoSpace) << copied.detail();
    EXPECT_TRUE(Names(copied, (full.path() / "copy").string())) << copied.detail();
    const Status closed = out.close();
    EXPECT_EQ(closed.cause(), Status::Cause::NoSpace) << closed.detail();
}

// The whole-file copy words its failure as its caller asks and keeps the system's cause.
TEST(FileStatus, AWholeFileCopyTellsAMissingSourceFromAFullDisk) {
    TempDir dir;
    Status copied = CopyWholeFile(dir / "missing", dir / "copy", "cannot copy missing");
    ASSERT_FALSE(copied);
    EXPECT_EQ(copied.cause(), Status::Cause::Io);
    EXPECT_EQ(copied.detail().rfind("cannot copy missing: ", 0), 0u) << copied.detail();

    WriteBytes(dir / "small", "abc");
    EXPECT_TRUE(CopyWholeFile(dir / "small", dir / "copy", "cannot copy small"));
    EXPECT_EQ(test::ReadBytes(dir / "copy"), "abc");

    test::TinyTmpfs full(64 * 1024);
    if (!full.ok()) GTEST_SKIP() << "needs root to mount a tmpfs";
    WriteBytes(dir / "big", std::string(kTransferBufferSize * 3, 'b'));
    copied = CopyWholeFile(dir / "big", full.path() / "copy", "cannot copy big");
    ASSERT_FALSE(copied);
    EXPECT_EQ(copied.cause(), Status::Cause::NoSpace) << copied.detail();
    EXPECT_EQ(copied.detail().rfind("cannot copy big: ", 0), 0u) << copied.detail();
}

}  // namespace
}  // namespace velmora
