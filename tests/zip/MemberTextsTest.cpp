// SPDX-License-Identifier: GPL-3.0-or-later
// A member's texts read straight from the archive, front to back: the bytes asked for are the
// member's, whichever inflate gave them, and a member that is damaged or no longer the one
// taken is told, never handed on as texts.

#include "zip/MemberTexts.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/DeflateStreams.h"
#include "support/PacketBuilder.h"
#include "support/TempDir.h"
#include "zip/ArchiveReader.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using deflate_streams::Noise;
using deflate_streams::Text;
using test::ReadBytes;

struct Taken {
    std::string name;
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
};

Taken Take(const fs::path& archive) {
    ArchiveReader reader;
    EXPECT_TRUE(reader.open(archive));
    const ArchiveReader::Member* member = reader.find("kestrove.dat");
    return member ? Taken{member->name, member->size, member->crc} : Taken{};
}

// The texts at these (offset, length), in order, copied into one file.
std::pair<Status, std::string> CopyOut(
    MemberTexts& texts, const std::vector<std::pair<std::uint64_t, std::uint64_t>>& at,
    const fs::path& file) {
    OutputFile out(file, OutputFile::Mode::Create);
    TransferBuffer buffer;
    for (const auto& [offset, length] : at) {
        if (Status copied = texts.copy(offset, length, out, buffer); !copied) return {copied, ""};
    }
    if (Status closed = out.close(); !closed) return {closed, ""};
    return {texts.finish(), ReadBytes(file)};
}

TEST(MemberTexts, TheTextsAskedForAreTheMembersBytesWhicheverInflateGivesThem) {
    const std::string dat = std::string(900000, 'a') + Noise(400000, 2) + Text(2500000, 3);
    const std::vector<std::pair<std::uint64_t, std::uint64_t>> at = {
        {0, 10}, {10, 0}, {5000, 70000}, {900100, 500000}, {1400200, 1}, {dat.size() - 3, 3}};
    std::string expected;
    for (const auto& [offset, length] : at) expected += dat.substr(offset, length);
    test::TempDir dir;
    const fs::path archive = dir / "kestrove.999";
    test::WriteZip(archive, {{"kestrove.dat", dat}});
    const Taken taken = Take(archive);
    // A small read-ahead leaves blocks that do not fit it to zlib: at once, or part way
    // through (the runs of one letter fit 32 KiB, the noise's stored blocks do not).
    for (const std::size_t input : {kInflateInput, std::size_t{32} << 10, std::size_t{1} << 10}) {
        SCOPED_TRACE(input);
        MemberTexts texts(archive, taken.name, taken.size, taken.crc, input);
        const auto [status, copied] = CopyOut(texts, at, dir / "out");
        ASSERT_TRUE(status) << status.detail();
        EXPECT_EQ(copied, expected);
    }
    // Read only in part, then let go: the reading thread stops.
    {
        MemberTexts texts(archive, taken.name, taken.size, taken.crc);
        OutputFile out(dir / "part", OutputFile::Mode::Create);
        TransferBuffer buffer;
        EXPECT_TRUE(texts.copy(100, 10, out, buffer));
        EXPECT_FALSE(texts.copy(50, 10, out, buffer));  // behind what was read
    }
}

TEST(MemberTexts, ADamagedOrReplacedMemberIsToldNotHandedOn) {
    const std::string dat = Text(600000, 4);
    test::TempDir dir;
    const fs::path archive = dir / "kestrove.999";
    test::WriteZip(archive, {{"kestrove.dat", dat}});
    const Taken taken = Take(archive);
    {
        SCOPED_TRACE("another member of the same name");
        MemberTexts texts(archive, taken.name, taken.size, taken.crc ^ 1);
        const auto [status, copied] = CopyOut(texts, {{0, 100}}, dir / "out");
        EXPECT_EQ(status.cause(), Status::Cause::Changed) << status.detail();
    }
    // A byte in the middle of the compressed texts turned.
    std::string bytes = ReadBytes(archive);
    const std::size_t at = bytes.find("kestrove.dat") + 12 + 40000;
    bytes[at] = static_cast<char>(bytes[at] ^ 0x10);
    test::WriteBytes(archive, bytes);
    for (const std::size_t input : {kInflateInput, std::size_t{1} << 10}) {
        SCOPED_TRACE(input);
        MemberTexts texts(archive, taken.name, taken.size, taken.crc, input);
        const auto [status, copied] = CopyOut(texts, {{0, 100}, {300000, 1000}}, dir / "out");
        EXPECT_FALSE(status);
        EXPECT_EQ(status.cause(), Status::Cause::Input) << status.detail();
    }
}

}  // namespace
}  // namespace velmora
