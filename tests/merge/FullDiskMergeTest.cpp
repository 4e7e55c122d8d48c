// SPDX-License-Identifier: GPL-3.0-or-later
// Every file the merge writes, written into a full file system: the step fails, names the file
// it could not write and tells a full disk apart (it is never taken for a damaged packet).

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "merge/JoinNewFilesLists.h"
#include "merge/MergeAreaLists.h"
#include "merge/MergeMessageIndexes.h"
#include "merge/MergeTestSupport.h"
#include "base/OutputFile.h"
#include "support/PacketBuilder.h"
#include "support/TinyTmpfs.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::Area;
using test::PacketSpec;
using test::WorkTree;

// Runs the area list, message index and new-files writers with their outputs on a small tmpfs that
// Fill has used up beforehand. Each case builds its two packets in a WorkTree, calls its writer
// through a common function type, and checks the cause and the file path in the returned Status.
// The file system is filled once and the filler stays there, so the cases share the same full
// disk.
PacketSpec WithAreas(std::vector<test::AreaSpec> areas) {
    PacketSpec spec;
    spec.areas = std::move(areas);
    return spec;
}

// Fills the file system until the system refuses another byte.
void Fill(const fs::path& folder) {
    OutputFile filler(folder / "filler", OutputFile::Mode::Create);
    const std::string block(16 * 1024, 'f');
    // A failed write is the normal way out of this loop; the block size just sets how fast the
    // space goes.
    while (filler.write(block.data(), block.size())) {
    }
    static_cast<void>(filler.close());
}

TEST(FullDiskMerge, EveryWriterReportsTheFullDiskNamingItsFile) {
    test::TinyTmpfs full(64 * 1024);
    if (!full.ok()) GTEST_SKIP() << "needs root to mount a tmpfs";
    Fill(full.path());
    const fs::path out = full.path();

    struct Case {
        const char* what;
        PacketSpec source;
        PacketSpec destination;
        std::function<Status(const WorkTree&)> write;
        const char* file;  // the output named in the failure
    };
    // The writers capture out by reference, which works because the cases run before it goes out
    // of scope. The header handed back by MergeAreaLists is of no interest here.
    const auto areaLists = [&out](const WorkTree& w) {
        InfHeader header;
        return MergeAreaLists(w.work1 / "kestrove.inf", w.work2 / "kestrove.inf",
                              out / "kestrove.inf", header);
    };
    const auto indexes = [&out](const WorkTree& w) {
        IndexMergeFiles f;
        f.sourceMix = w.work1 / "kestrove.mix";
        f.sourceFti = w.work1 / "kestrove.fti";
        f.sourceXti = w.work1 / "kestrove.xti";
        f.destinationMix = w.work2 / "kestrove.mix";
        f.destinationFti = w.work2 / "kestrove.fti";
        f.destinationXti = w.work2 / "kestrove.xti";
        // All three outputs go to the full disk, but the cases expect the failure to name the
        // .mix.
        f.outputMix = out / "kestrove.mix";
        f.outputFti = out / "kestrove.fti";
        f.outputXti = out / "kestrove.xti";
        return MergeMessageIndexes(f, 0, {});
    };
    // With no destination list, the output holds the source's two names and the separator block.
    const auto newFiles = [&out](const WorkTree& w) {
        return JoinNewFilesLists(w.work1 / "newfiles.bw", std::nullopt, out / "newfiles.bw");
    };
    PacketSpec listed = WithAreas({Area("1", 2)});
    listed.newFiles = std::vector<std::string>{"ONE.ZIP", "TWO.ZIP"};
    // A source with area 3 before area 1 is out of order. Both the area lists and the message
    // indexes are tried in order and out of order, so that neither way of merging can lose the
    // error.
    const Case cases[] = {
        {"area lists in area order", WithAreas({Area("1", 1), Area("3", 1)}),
         WithAreas({Area("2", 1)}), areaLists, "kestrove.inf"},
        {"area lists out of area order", WithAreas({Area("3", 1), Area("1", 1)}),
         WithAreas({Area("2", 1)}), areaLists, "kestrove.inf"},
        {"message indexes in area order", WithAreas({Area("1", 20)}), WithAreas({Area("2", 20)}),
         indexes, "kestrove.mix"},
        {"message indexes out of area order", WithAreas({Area("3", 20), Area("1", 2)}),
         WithAreas({Area("2", 20)}), indexes, "kestrove.mix"},
        {"new-files lists", listed, WithAreas({Area("1", 1)}), newFiles, "newfiles.bw"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WorkTree w;
        test::WritePacketFolder(c.source, w.work1);
        test::WritePacketFolder(c.destination, w.work2);
        const Status written = c.write(w);
        ASSERT_FALSE(written);
        // A plain failure is not enough: the cause must be NoSpace, so the caller can tell a full
        // disk from bad input.
        EXPECT_EQ(written.cause(), Status::Cause::NoSpace) << written.detail();
        // The search is for the full output path, so naming an input file of the same name in
        // work1 or work2 would not pass.
        EXPECT_NE(written.detail().find((out / c.file).string()), std::string::npos)
            << written.detail();
    }
}

}  // namespace
}  // namespace velmora
