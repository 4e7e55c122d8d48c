// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The archive control: the one way to ZIP archives. Four settings — the archive, the folder,
// the file specification and the action — are set in that order; setting the action runs it
// at once, even when it equals the previous one, and returns when it has finished. The
// settings stay as they were left between uses.
//
// Extract writes each member whose bare file name matches the file specification into the
// folder under that bare name. Only plain files come out: folder entries, links and devices are
// skipped, and any folder part, "..", drive or root in a member's name falls away, so nothing
// is ever written outside the folder. A member that replaces a file already there (same name
// without regard to case) takes that file's name. Of members whose bare names differ only in
// case, the first in archive order is taken. When a matching member declares more than
// kMaxMemberSize bytes, when together they would unpack to more than kInflateAllowance plus
// kMaxInflateRatio times their compressed size, or to more than the folder's free space,
// nothing is extracted. A caller that knows which members it needs names them
// (extractNamed): the others are never unpacked, nor counted.
//
// Add builds the archive from every plain file of the folder whose name matches the
// specification, each under its bare name, deflated, without folder entries. A file still
// as it was extracted keeps its member's compressed bytes, date and attributes; the merged
// texts join the deflate streams they came from. The new archive is written beside the old
// one and renamed over it only when complete; on any failure the old archive is left byte for
// byte as it was.
//
// The progress callback is the control's progress event: it is raised after each extracted
// member and as an archive is written, and is the place to yield to the event loop. The
// write progress tells, as an archive is written, how many of its data bytes are done; the
// unpack progress, as members are extracted, how many bytes of theirs have come out of all.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/Status.h"
#include "zip/ArchiveStamp.h"
#include "zip/HollowFiles.h"
#include "zip/TextsVerdicts.h"

namespace velmora {

class TextsChecks;

class ArchiveControl {
public:
    enum class Action : std::int16_t { None = 0, Add = 2, Extract = 6 };
    using Progress = std::function<void()>;
    using WriteProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

    explicit ArchiveControl(Progress progress = {});
    ~ArchiveControl();  // waits for the texts checks it keeps

    void setWriteProgress(WriteProgress written) { written_ = std::move(written); }
    void setUnpackProgress(WriteProgress unpacked) { unpacked_ = std::move(unpacked); }
    // What Add may replace (see ArchiveWriter::run); anything until set.
    void setInPlace(ArchiveInPlace inPlace) { inPlace_ = std::move(inPlace); }

    void setArchive(std::filesystem::path archive) { archive_ = std::move(archive); }
    void setFolder(std::filesystem::path folder) { folder_ = std::move(folder); }
    void setFileSpec(std::string spec) { fileSpec_ = std::move(spec); }
    // Extract leaves the deflated members matching pattern hollow (ArchiveExtractor::setHollow);
    // none when empty, as until set. Add takes a hollow file's bytes from its member.
    void setHollow(std::string pattern) { hollow_ = std::move(pattern); }
    // Add writes the files matching pattern so that a later Add can append another stream to
    // their member (ArchiveWriter::setJoinedLater); none until set.
    void setJoinedLater(std::string pattern) { joinedLater_ = std::move(pattern); }
    // The run's checks of texts left in the archive: those checkTexts starts and Add waits for.
    // Until set, the control keeps its own.
    void setTextsChecks(TextsChecks* checks) { checks_ = checks ? checks : ownChecks_.get(); }
    // Its own checks record what they find sound in verdicts, and skip what an earlier run
    // found sound in the very same file (TextsVerdicts). Before any check starts.
    void setTextsVerdicts(TextsVerdicts verdicts);
    // Starts checking the members the hollow files stand for, those not being checked already
    // (TextsCheck): a run that copies them into its archive without reading them has them
    // checked behind it, and Add waits for the verdict.
    void checkTexts(const std::vector<HollowFile>& files);
    // Waits for the checks of archive's texts still running: the first failure, if any.
    Status textsVerdict(const std::filesystem::path& archive);
    // Runs the action on the current settings; None does nothing and succeeds.
    Status setAction(Action action);
    // Extract, of the members matching the file specification only those whose bare names
    // equal one of names without regard to case.
    Status extractNamed(const std::vector<std::string>& names);

    const std::filesystem::path& archive() const { return archive_; }
    const std::filesystem::path& folder() const { return folder_; }
    const std::string& fileSpec() const { return fileSpec_; }
    Action action() const { return action_; }

private:
    Progress progress_;
    WriteProgress written_;
    WriteProgress unpacked_;
    std::filesystem::path archive_;
    std::filesystem::path folder_;
    std::string fileSpec_ = "*.*";
    std::string hollow_;
    std::string joinedLater_;
    Action action_ = Action::None;
    ArchiveInPlace inPlace_ = ArchiveInPlace::Anything();
    std::unique_ptr<TextsChecks> ownChecks_;
    TextsChecks* checks_;
};

}  // namespace velmora
