// SPDX-License-Identifier: GPL-3.0-or-later
// A file deflated as it is written is packed from that stream while it is the file recorded,
// and deflated afresh once it is not; a stream that cannot be written fails, and leaves
// nothing behind.

#include "zip/DeflateAhead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include "base/FaultInjector.h"
#include "support/DeflateStreams.h"
#include "support/PacketBuilder.h"
#include "support/TempDir.h"
#include "zip/ArchiveControl.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using deflate_streams::Noise;
using deflate_streams::Text;
using test::ReadBytes;

// Drives DeflateAhead with real files in temporary folders. The first test tees a file's bytes
// into it during writing, records the finished stream under folder and name, packs the folder and
// compares the archive's raw member with that stream. It then takes the stream away, and later
// lengthens the file, to see Find refuse and the packing still give the right bytes. The second
// test counts the writes of an undisturbed run, then repeats the run once per write, failing a
// different one each time.
constexpr const char* kDat = "kestrove.dat";

// Writes content into folder/kDat in uneven pieces, deflating it as it goes.
Status WriteAhead(const fs::path& folder, const std::string& content, DeflateAhead& ahead) {
    OutputFile out(folder / kDat, OutputFile::Mode::Create);
    out.setTee([&ahead](const std::uint8_t* bytes, std::size_t size) { ahead.put(bytes, size); });
    // The last piece is cut to what is left: 3,500,000 bytes make 45 full pieces and one of 35.
    for (std::size_t at = 0; at < content.size(); at += 77777) {
        if (Status written =
                out.write(content.data() + at, std::min<std::size_t>(77777, content.size() - at));
            !written) {
            return written;
        }
    }
    if (Status closed = out.close(); !closed) return closed;
    return ahead.finish();
}

Status Pack(const fs::path& archive, const fs::path& folder) {
    ArchiveControl control;
    control.setArchive(archive);
    control.setFolder(folder);
    control.setFileSpec("*.*");
    return control.setAction(ArchiveControl::Action::Add);
}

std::string Member(const fs::path& archive) {
    for (const auto& [name, bytes] : test::ReadZip(archive)) {
        if (name == kDat) return bytes;
    }
    // A marker rather than an empty string, so that a missing member cannot be taken for an empty
    // one.
    return "<missing>";
}

TEST(DeflateAhead, AFileDeflatedAsItIsWrittenIsPackedFromThatStreamWhileItIsThatFile) {
    const std::string content = Text(2500000, 1) + Noise(300000, 2) + Text(700000, 3);
    test::TempDir dir;
    const fs::path folder = dir / "work2";
    fs::create_directories(folder);
    DeflateAhead ahead(folder);
    ASSERT_TRUE(WriteAhead(folder, content, ahead));
    EXPECT_EQ(ahead.result().size, content.size());
    DeflateAhead::Record(folder, kDat, ahead.result());
    ASSERT_TRUE(DeflateAhead::Find(folder, kDat));

    // Taken as it is: byte for byte the stream the writer makes of the file.
    const std::string stream = ReadBytes(ahead.result().stream);
    ASSERT_TRUE(Pack(dir / "ahead.999", folder));
    EXPECT_EQ(Member(dir / "ahead.999"), content);
    EXPECT_EQ(test::RawMember(dir / "ahead.999", kDat), stream);
    EXPECT_EQ(std::system(("unzip -tqq '" + (dir / "ahead.999").string() + "'").c_str()), 0);
    // With the stream gone the packing has to deflate the file itself. The copy read earlier is
    // what its raw member is held against, so both ways must give the same bytes.
    fs::remove(ahead.result().stream);
    EXPECT_FALSE(DeflateAhead::Find(folder, kDat));
    ASSERT_TRUE(Pack(dir / "afresh.999", folder));
    EXPECT_EQ(test::RawMember(dir / "afresh.999", kDat), stream);

    // A file that changed since is deflated afresh.
    DeflateAhead again(folder);
    ASSERT_TRUE(WriteAhead(folder, content, again));
    DeflateAhead::Record(folder, kDat, again.result());
    // The temporary ofstream closes at the end of this statement, so the added bytes are in the
    // file before Find looks.
    std::ofstream(folder / kDat, std::ios::binary | std::ios::app) << "one more";
    EXPECT_FALSE(DeflateAhead::Find(folder, kDat));
    ASSERT_TRUE(Pack(dir / "changed.999", folder));
    EXPECT_EQ(Member(dir / "changed.999"), content + "one more");
}

TEST(DeflateAhead, AStreamThatCannotBeWrittenFailsAndLeavesNothing) {
    const std::string content = Text(3000000, 4);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(content.data());
    std::uint64_t writes = 0;
    {
        test::TempDir dir;
        DeflateAhead ahead(dir.path());
        FaultInjector::disarm();
        ahead.put(bytes, content.size());
        ASSERT_TRUE(ahead.finish());
        writes = FaultInjector::count(FaultPoint::Write);
    }
    // With a count of zero the loop below would not run, and the test would pass without failing a
    // single write.
    ASSERT_GT(writes, 0u);
    for (std::uint64_t nth = 1; nth <= writes; ++nth) {
        SCOPED_TRACE(nth);
        test::TempDir dir;
        DeflateAhead ahead(dir.path());
        FaultInjector::arm(FaultPoint::Write, nth);
        ahead.put(bytes, content.size());
        // Kept in a variable so that the injector is disarmed before anything is checked. Nothing
        // is asked of put itself, so finish has to tell of a fault met in either call.
        const Status finished = ahead.finish();
        FaultInjector::disarm();
        EXPECT_FALSE(finished);
        EXPECT_FALSE(fs::exists(ahead.result().stream));
    }
}

}  // namespace
}  // namespace velmora
