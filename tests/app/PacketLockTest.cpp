// SPDX-License-Identifier: GPL-3.0-or-later
// The window's side of the packet lock: an operation on a packet that another run holds is
// refused with a message and changes nothing; a source that another run holds is not merged.

#include "app/PacketLock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/MergeRun.h"
#include "app/PurgeRun.h"
#include "base/FileIdentity.h"
#include "support/DriverFixture.h"
#include "support/PacketReader.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;

// Another process holding a packet's lock until it is destroyed.
class Holder {
public:
    explicit Holder(const fs::path& archive) {
        int ready[2];
        int release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            RunLock::Outcome outcome = RunLock::Outcome::Failed;
            RunLock lock =
                RunLock::Acquire(RunLock::ForPacket(archive), RunLock::Wait::No, outcome);
            const char held = outcome == RunLock::Outcome::Held ? 'y' : 'n';
            (void)!::write(ready[1], &held, 1);
            char ignored = 0;
            (void)!::read(release[0], &ignored, 1);  // until the parent closes its end
            lock.release();
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_ = release[1];
        char held = 'n';
        held_ = ::read(ready[0], &held, 1) == 1 && held == 'y';
        ::close(ready[0]);
    }
    ~Holder() {
        if (release_ >= 0) ::close(release_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    bool held() const { return held_; }

private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool held_ = false;
};

constexpr const char* kBusy =
    "The destination packet is in use by another run of Velmora: try again when it has "
    "finished. The packet was left unchanged.";

using Told = std::vector<test::ScriptedFrontEnd::Told>;
const Told kBusyTold{{Text::PacketBusy, "kestrove.999"}};

class PacketLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::WritePacketArchive(test::PacketOf({test::Area("1", 3)}), f.work / "kestrove.999");
        test::WritePacketArchive(test::PacketOf({test::Area("2", 2)}), f.work / "kestrove.mo1");
        test::WritePacketArchive(test::PacketOf({test::Area("3", 4)}), f.work / "kestrove.tu1");
        ASSERT_TRUE(f.choose("kestrove.999", false).accepted);
        before = ReadBytes(f.work / "kestrove.999");
        f.ui.log.clear();
    }

    test::DriverFixture f;
    std::string before;
};

TEST_F(PacketLockTest, AnOperationOnAHeldPacketIsRefused) {
    Holder other(f.work / "kestrove.999");
    ASSERT_TRUE(other.held());

    f.select({"kestrove.mo1"});
    f.ui.answers = {true};
    EXPECT_EQ(f.merge().outcome, MergeRunOutcome::Stopped);
    EXPECT_EQ(f.ui.calls("message: "), std::vector<std::string>{kBusy});
    EXPECT_EQ(f.ui.told(), kBusyTold);

    f.ui.notices.clear();
    f.inputs = {"30"};
    f.ui.answers = {true};
    EXPECT_EQ(f.purge().outcome, PurgeRunOutcome::Stopped);
    EXPECT_EQ(f.ui.told(), kBusyTold);

    // Choosing it keeps the choice as it was.
    f.ui.notices.clear();
    EXPECT_FALSE(f.choose("kestrove.999", false).accepted);
    EXPECT_EQ(f.ui.told(), kBusyTold);
    EXPECT_EQ(f.settings.destinationPacket, "kestrove.999");

    EXPECT_EQ(ReadBytes(f.work / "kestrove.999"), before);
    EXPECT_TRUE(fs::exists(f.work / "kestrove.mo1"));
}

// A lock that cannot be taken at all (here a link where its file goes, which it never
// follows) stops the operation with its own message, not the one about another run.
TEST_F(PacketLockTest, ALockThatCannotBeTakenIsToldAsSuch) {
    fs::create_symlink(f.root.path() / "nowhere", RunLock::ForPacket(f.work / "kestrove.999"));
    const std::vector<std::string> lockFailed{
        "Could not reserve the destination packet for this operation (can its folder be "
        "written?): the packet was left unchanged."};

    f.select({"kestrove.mo1"});
    f.ui.answers = {true};
    EXPECT_EQ(f.merge().outcome, MergeRunOutcome::Stopped);
    EXPECT_EQ(f.ui.calls("message: "), lockFailed);
    // The cause behind the message, with the file it is about.
    const auto details = f.ui.calls("detail: ");
    ASSERT_EQ(details.size(), 1u);
    EXPECT_NE(details[0].find("cannot lock " +
                              RunLock::ForPacket(ResolvedPacketPath(f.work / "kestrove.999")).string() +
                              ": "),
              std::string::npos)
        << details[0];

    f.ui.notices.clear();
    f.inputs = {"30"};
    f.ui.answers = {true};
    EXPECT_EQ(f.purge().outcome, PurgeRunOutcome::Stopped);
    EXPECT_EQ(f.ui.told(), (Told{{Text::PacketLockFailed, "kestrove.999"}}));

    EXPECT_EQ(ReadBytes(f.work / "kestrove.999"), before);
    EXPECT_TRUE(fs::exists(f.work / "kestrove.mo1"));
}

TEST_F(PacketLockTest, ASourceHeldByAnotherRunIsNotMerged) {
    Holder other(f.work / "kestrove.mo1");
    ASSERT_TRUE(other.held());
    f.select({"kestrove.mo1", "kestrove.tu1"});
    f.ui.answers = {true};
    // Rebuilt, but a named source was left out: a script must be able to tell.
    EXPECT_EQ(f.merge().outcome, MergeRunOutcome::RebuiltWithRefusals);
    EXPECT_EQ(f.ui.told(), (Told{{Text::SourceBusy, "kestrove.mo1"}}));
    EXPECT_TRUE(fs::exists(f.work / "kestrove.mo1"));
    EXPECT_FALSE(fs::exists(f.work / "kestrove.tu1"));
    EXPECT_EQ(test::ReadPacketArchive(f.work / "kestrove.999", "kestrove").groups.size(), 2u);
}

// A source whose lock cannot be taken at all (a link where its file goes, a read-only folder)
// could be rebuilt by another run while it is merged and deleted: it is refused, never merged
// unlocked, and told as what it is, not as one in use by another run.
TEST_F(PacketLockTest, ASourceThatCannotBeLockedIsNotMerged) {
    fs::create_symlink(f.root.path() / "nowhere", RunLock::ForPacket(f.work / "kestrove.mo1"));
    f.select({"kestrove.mo1", "kestrove.tu1"});
    f.ui.answers = {true};
    const MergeReport report = f.merge();
    EXPECT_EQ(report.outcome, MergeRunOutcome::RebuiltWithRefusals);
    EXPECT_EQ(report.sources[0].outcome, MergeSourceReport::Outcome::Refused);
    EXPECT_EQ(report.sources[0].refusal, Text::SourceLockFailed);
    EXPECT_TRUE(report.sources[0].why.ioFailure());
    ASSERT_EQ(f.ui.notices.size(), 1u);
    EXPECT_EQ(f.ui.notices[0].text, Text::SourceLockFailed);
    EXPECT_EQ(f.ui.notices[0].file, "kestrove.mo1");
    EXPECT_TRUE(fs::exists(f.work / "kestrove.mo1"));
    EXPECT_FALSE(fs::exists(f.work / "kestrove.tu1"));
    EXPECT_EQ(test::ReadPacketArchive(f.work / "kestrove.999", "kestrove").groups.size(), 2u);
}

// The rename to the "999" name would replace a packet that another run is rebuilding.
TEST_F(PacketLockTest, TheRenameDoesNotReplaceAHeldPacket) {
    Holder other(f.work / "kestrove.999");
    ASSERT_TRUE(other.held());
    f.ui.answers = {true, true};  // rename, and replace
    EXPECT_TRUE(f.choose("kestrove.mo1").accepted);
    EXPECT_EQ(f.settings.destinationPacket, "kestrove.mo1");
    EXPECT_EQ(f.ui.told(), kBusyTold);
    EXPECT_EQ(ReadBytes(f.work / "kestrove.999"), before);
}

// A source that another program puts in place of the merged one (a new packet of the same
// name, downloaded while the final question waits) is not the one merged: it is kept.
TEST_F(PacketLockTest, OnlyTheVeryFileThatWasMergedIsDeleted) {
    struct ReplacingFrontEnd : test::ScriptedFrontEnd {
        using test::ScriptedFrontEnd::ScriptedFrontEnd;
        bool ask(const Question& question) override {
            test::WritePacketArchive(test::PacketOf({test::Area("5", 1)}), replaced);
            (void)test::ScriptedFrontEnd::ask(question);  // logged
            return true;                                  // delete the merged sources
        }
        fs::path replaced;
    };
    ReplacingFrontEnd ui;
    ui.replaced = f.work / "kestrove.mo1";
    f.select({"kestrove.mo1", "kestrove.tu1"});
    const MergeReport report = RunMerge(f.mergeRequest(), ui);
    EXPECT_EQ(report.outcome, MergeRunOutcome::Rebuilt);
    EXPECT_EQ(report.sources[0].deletion, MergeSourceReport::Deletion::ChangedSinceMerged);
    EXPECT_EQ(report.sources[1].deletion, MergeSourceReport::Deletion::Deleted);
    EXPECT_TRUE(fs::exists(f.work / "kestrove.mo1"));
    EXPECT_FALSE(fs::exists(f.work / "kestrove.tu1"));
}

// A packet reached through a link is the packet itself: one lock with a run that names the
// file (velmora-cli follows links), and rebuilt where the link leads, the link kept.
TEST_F(PacketLockTest, APacketReachedThroughALinkIsOnePacket) {
    fs::create_symlink("kestrove.999", f.work / "kestrove.998");
    ASSERT_TRUE(f.choose("kestrove.998", false).accepted);
    f.select({"kestrove.mo1"});
    {
        Holder other(f.work / "kestrove.999");
        ASSERT_TRUE(other.held());
        f.ui.notices.clear();
        EXPECT_EQ(f.merge().outcome, MergeRunOutcome::Stopped);
        EXPECT_EQ(f.ui.told(), kBusyTold);
        EXPECT_EQ(ReadBytes(f.work / "kestrove.999"), before);
    }
    f.ui.log.clear();
    f.selection.clear();
    f.select({"kestrove.mo1"});
    f.ui.answers = {false};
    EXPECT_EQ(f.merge().outcome, MergeRunOutcome::Rebuilt);
    EXPECT_TRUE(fs::is_symlink(f.work / "kestrove.998"));
    EXPECT_EQ(test::ReadPacketArchive(f.work / "kestrove.999", "kestrove").groups.size(), 2u);
    // No lock file is left beside either name.
    EXPECT_FALSE(fs::exists(RunLock::ForPacket(f.work / "kestrove.998")));
    EXPECT_FALSE(fs::exists(RunLock::ForPacket(f.work / "kestrove.999")));
}

}  // namespace
}  // namespace velmora
