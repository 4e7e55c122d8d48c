// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MergeRun.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "app/DestinationRun.h"
#include "app/FailureText.h"
#include "app/HeldSourcesRun.h"
#include "app/PacketLock.h"
#include "app/TrimmedTexts.h"
#include "zip/ArchiveStamp.h"
#include "zip/HollowFiles.h"
#include "zip/MemberManifest.h"
#include "zip/MemberTexts.h"
#include "base/AreaFiles.h"
#include "base/FileIdentity.h"
#include "base/FolderFiles.h"
#include "base/InputFile.h"
#include "base/Interruption.h"
#include "base/TransferBuffer.h"
#include "merge/AlreadyMerged.h"
#include "merge/CarryOtherMembers.h"
#include "merge/JoinReaderFlags.h"
#include "merge/MergePass.h"
#include "merge/TakeSourcePacket.h"
#include "packet/PacketCheck.h"
#include "packet/RecordIo.h"
#include "staging/AreaTransaction.h"
#include "staging/DestinationStage.h"
#include "staging/HeldSources.h"
#include "staging/PacketNames.h"
#include "staging/WorkAreas.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// The merge pass tells of every fifteenth message of one side of one area.
constexpr std::int64_t kMessagesPerTick = 15;

std::optional<FileOrigin> TextsOrigin(const fs::path& area, const std::string& packetId) {
    return MemberManifest::Current(area, packetId + ".dat");
}

std::int64_t NowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The destination's texts read straight from the archive for the comparison, when work2's
// are hollow (what this run appended behind them is read from the file); nothing otherwise.
std::unique_ptr<TextSource> TextsFromTheArchive(const WorkAreas& areas,
                                                const std::string& packetId) {
    const auto hollow = HollowFiles::Find(areas.destinationArea(), packetId + ".dat");
    if (!hollow || hollow->size != hollow->memberSize) return nullptr;
    return std::make_unique<MemberTexts>(hollow->archive, hollow->member, hollow->memberSize,
                                         hollow->crc);
}

// Per area of the source's .mix, in its order: what the pass adds and what it leaves out.
std::vector<MergeSourceReport::Area> AreaCounts(const AlreadyMergedResult& already) {
    std::vector<MergeSourceReport::Area> areas;
    for (const auto& area : already.areas) {
        areas.push_back({area.number, area.messages - area.leftOut, area.leftOut});
    }
    return areas;
}

// The state of one press of the Merge button.
class MergeRunner {
public:
    MergeRunner(const MergeRequest& request, FrontEnd& ui)
        : request_(request),
          session_{request.programFolder, request.language, ui, request.stateFolder},
          s_(session_),
          run_(session_, request.destination),
          areas_(run_.areas()) {
        for (const auto& entry : request.sources) {
            report_.sources.emplace_back();
            report_.sources.back().entry = entry;
        }
    }

    MergeReport run() {
        report_.outcome = press();
        report_.messageCount = reportedCount_;
        return std::move(report_);
    }

private:
    bool noDestination() const { return request_.destination.empty(); }
    std::string destinationName() const { return request_.destination.filename().string(); }

    MergeRunOutcome press() {
        // Nothing selected: said at once, before anything is unpacked or written.
        if (request_.sources.empty()) {
            s_.ui.notice({noDestination() ? Text::SpecifyDestination : Text::SelectSources});
            return MergeRunOutcome::NothingMerged;
        }
        areas_.clear();
        // The whole run is the only one on the destination packet: from here to the deletion
        // of the merged sources nobody else rebuilds it.
        if (!noDestination() && !run_.lock()) {
            leaveRun();
            return MergeRunOutcome::Stopped;
        }
        // work2 must hold what the archive holds now, not what it held some runs ago.
        if (!noDestination() && !refreshDestination()) {
            leaveRun();
            return MergeRunOutcome::Stopped;
        }
        TransferBuffer buffer;
        const int entries = static_cast<int>(request_.sources.size());
        packetsToMerge_ = entries;
        // The reader may have marked messages since the packet was chosen: its marks come from
        // the archive. If they cannot be taken, merging would rebuild the packet without them.
        if (const Status marks = run_.takeReaderMarks(); !marks) {
            tell(FailureText(marks, Text::WriteFailed), marks);
            leaveRun();
            return MergeRunOutcome::Stopped;
        }

        bool stopped = false;
        for (int i = 0; i < entries && !stopped; ++i) stopped = !pass(i, buffer);
        MergeRunOutcome outcome = MergeRunOutcome::Stopped;
        if (!stopped) outcome = finish();
        leaveRun();
        return outcome;
    }

    // A source as the request names it: in the destination's folder, or a path.
    fs::path archivePath(const std::string& name) const {
        return request_.destination.parent_path() / name;
    }

    MergeSourceReport& sourceReport(int i) { return report_.sources[static_cast<std::size_t>(i)]; }

    // A message, and the failure's detail for those who read it.
    void tell(Text message, const Status& failure) {
        const bool aboutDestination =
            message == Text::DestinationInvalid || message == Text::ReselectDestination ||
            message == Text::PacketChanged || message == Text::PacketOpenElsewhere ||
            message == Text::PacketReplacedAfterWrite;
        s_.ui.notice({message, aboutDestination ? destinationName() : currentEntry_, failure});
    }

    bool refreshDestination() {
        const auto refused = run_.refresh(DestinationRun::Texts::Checked);
        if (refused) tell(refused->text, refused->failure);
        return !refused;
    }

    void reject(int i, MergeSourceReport::Outcome outcome, std::optional<Text> refusal = {},
                const Status& why = Status::Ok()) {
        --packetsToMerge_;
        --ordinal_;
        MergeSourceReport& source = sourceReport(i);
        source.outcome = outcome;
        source.refusal = refusal;
        source.why = why;
    }

    // The source at entry i is not merged; the run goes on with the next entry.
    bool refuse(int i, Text message, const Status& why = Status::Ok()) {
        tell(message, why);
        reject(i, MergeSourceReport::Outcome::Refused, message, why);
        ++refused_;
        return true;
    }

    // Stop at entry i after a message: the entry is not merged and the run ends.
    bool stopAt(int i, Text message, const Status& why = Status::Ok()) {
        tell(message, why);
        reject(i, MergeSourceReport::Outcome::Refused, message, why);
        return false;
    }

    void merged(int i, const std::string& entry, std::optional<FileState> before, RunLock lock,
                MergeSourceReport::Outcome outcome) {
        merged_.push_back(Merged{i, entry, std::move(before)});
        sourceLocks_.push_back(std::move(lock));
        sourceReport(i).outcome = outcome;
        sourceReport(i).leftInSource = std::move(leftInSource_);
        leftInSource_.clear();
    }

    // One source packet. False when the run must stop.
    bool pass(int i, TransferBuffer& buffer) {
        leftInSource_.clear();
        announcePass();
        if (auto ended = checkChoices(i)) return *ended;
        const std::string& entry = request_.sources[static_cast<std::size_t>(i)];
        currentEntry_ = entry;
        const fs::path source = archivePath(entry);
        if (auto ended = checkSourceIsNew(i, source)) return *ended;

        const std::string packetId = PacketId(destinationName());
        // A source that another run is working on (as its destination, or merging it) is
        // left alone: we could merge a packet that is changing, or delete one that changed.
        // One whose lock cannot be taken at all is refused the same way: unlocked, nothing
        // stops another run from rebuilding it, or us from deleting what it wrote.
        PacketLockResult sourceLocked = TryLockPacket(archivePath(entry));
        if (!sourceLocked) {
            const bool busy = sourceLocked.error() == RunLock::Outcome::Busy;
            return refuse(i, busy ? Text::SourceBusy : Text::SourceLockFailed,
                          busy ? Status::Ok() : Status::IoFail("cannot lock " + source.string()));
        }
        RunLock sourceLock = std::move(sourceLocked).value();
        const auto sourceBefore = StateOf(source);
        // The source is read more than once (its members, then the bulletins its header
        // names): what was taken must all come from one and the same packet.
        const auto sourceStamp = TakeArchiveStamp(source);
        if (auto ended = stageSource(i, source, packetId)) return *ended;
        if (const auto after = TakeArchiveStamp(source);
            !sourceStamp || !after || !(*after == *sourceStamp)) {
            areas_.clear();
            return refuse(i, Text::SourceChangedWhileRead,
                          Status::Changed(source.string() + " changed while it was read"));
        }
        AlreadyMergedResult already;
        if (const auto passedOver = passOver(i, entry, packetId, already)) {
            if (!*passedOver) return false;  // a read or write failed: the run stopped
            merged(i, entry, sourceBefore, std::move(sourceLock),
                   MergeSourceReport::Outcome::AlreadyMerged);
            return true;
        }

        // From here on work2 is no longer what the archive holds, until it is packed.
        run_.markChanging();
        // What the destination's and the source's texts were unpacked from, so that packing can
        // join their compressed streams rather than deflate the merged texts again.
        const auto textsBefore = TextsOrigin(areas_.destinationArea(), packetId);
        auto textsAppended = TextsOrigin(areas_.sourceArea(), packetId);
        // Texts cut out of the source's: what is appended is no longer its member's stream,
        // but one deflated here, once.
        if (textsBefore && textsAppended && !already.overlap.cuts().empty()) {
            const auto dat = FindAreaFile(areas_.sourceArea(), packetId + ".dat");
            textsAppended = dat ? trimmed_.pack(areas_.sourceArea() / *dat, *dat, already.overlap,
                                                buffer, [this] { s_.ui.stillWorking(); })
                                : std::nullopt;
        }
        const MergePassResult result =
            RunMergePass(areas_.sourceArea(), areas_.destinationArea(), areas_.outputArea(),
                         packetId, buffer, progressHooks(), already.overlap);
        if (auto ended = judgePass(i, result)) return *ended;
        if (const Status installed = areas_.installMergeResults(packetId); !installed) {
            return failPass(i, FailureText(installed, Text::WriteFailed), installed);
        }
        sourceReport(i).leftOut = already.overlap.count();
        sourceReport(i).areas = AreaCounts(already);
        if (textsBefore && textsAppended) {
            MemberManifest::RecordAppended(areas_.destinationArea(), *textsBefore, *textsAppended);
        }
        areas_.clear();
        reportedCount_ = result.messageCount;
        tellCarriedUnderNewNames(result.carried);
        merged(i, entry, sourceBefore, std::move(sourceLock), MergeSourceReport::Outcome::Merged);
        return true;
    }

    // A source whose every message is in the destination already (merged by an earlier run
    // that could not delete it, or chosen again) is not merged twice: it counts as merged
    // (true), and what its reader flags and marks add is added to the destination's copies.
    // Otherwise already gets the messages the destination holds already, which the pass leaves
    // out (nullopt); packets the pass would refuse are left to it, to say what is wrong. A read
    // or write that fails stops the run, as in the pass (false).
    std::optional<bool> passOver(int i, const std::string& entry, const std::string& packetId,
                                 AlreadyMergedResult& already) {
        for (const auto& area : {areas_.sourceArea(), areas_.destinationArea()}) {
            const PacketCheckResult check = CheckPacket(area, packetId);
            if (check.has(PacketFaultKind::UnreadableMember)) {
                const Status failed = Status::IoFail(check.summary());
                return failPass(i, FailureText(failed, Text::WriteFailed), failed);
            }
            if (check.blocksEngines()) return std::nullopt;
        }
        // The destination's texts may still be in the archive (a hollow work2): they are
        // unpacked only when a comparison needs them.
        already = SourceAlreadyMerged(areas_.sourceArea(), areas_.destinationArea(), packetId,
                                      [this] { return areas_.fillHollow(); },
                                      [this, &packetId] {
                                          return TextsFromTheArchive(areas_, packetId);
                                      });
        if (!already.status) {
            return failPass(i, FailureText(already.status, Text::WriteFailed), already.status);
        }
        if (!already.merged) return std::nullopt;
        // Its other files may not all be there (merged by an earlier version, or left behind
        // by a pass that failed): they are carried all the same, so that it can be deleted.
        if (const Status carried = carryOtherMembers(packetId); !carried) {
            return failPass(i, FailureText(carried, Text::WriteFailed), carried);
        }
        const JoinedFlags flags =
            JoinReaderFlags(areas_.destinationArea(), areas_.outputArea(), packetId,
                            already.destinationMessages, already.overlap);
        if (!flags.status) {
            return failPass(i, FailureText(flags.status, Text::WriteFailed), flags.status);
        }
        if (flags.written) {
            // From here on work2 is no longer what the archive holds, until it is packed.
            run_.markChanging();
            AreaTransaction transaction(areas_.destinationArea());
            Status installed = transaction.stageCopy(areas_.outputArea() / *flags.written,
                                                     areas_.destinationArea() / *flags.written);
            if (installed) installed = transaction.commit();
            if (!installed) return failPass(i, FailureText(installed, Text::WriteFailed), installed);
        }
        sourceReport(i).areas = AreaCounts(already);
        areas_.clear();
        // A held source shown kept is released without a word.
        if (!request_.heldOnly) s_.ui.notice({Text::SourceAlreadyMergedBefore, entry});
        sourceReport(i).leftOut = already.overlap.count();
        reportedCount_ = static_cast<std::int32_t>(already.destinationMessages);
        return true;
    }

    // The steps of a pass below give nullopt when the pass goes on, else what pass() returns.

    void announcePass() {
        ++ordinal_;
        s_.ui.progress({Step::Unpacking, ordinal_, packetsToMerge_});
    }

    // A destination must have been chosen.
    std::optional<bool> checkChoices(int i) {
        if (noDestination()) return stopAt(i, Text::SpecifyDestination);
        return std::nullopt;
    }

    // Neither the destination nor a source met before in this run.
    std::optional<bool> checkSourceIsNew(int i, const fs::path& source) {
        // The same file, however it is named: a hard link, a link, or another spelling where
        // the file system ignores case. Two names that differ in case only are two packets
        // where it does not.
        if (SameFile(source, request_.destination)) {
            return refuse(i, Text::SameSourceAndDestination);
        }
        if (const auto identity = IdentityOf(source)) {
            if (!visited_.insert(*identity).second) {
                s_.ui.notice({Text::SourceGivenTwice, currentEntry_});
                reject(i, MergeSourceReport::Outcome::GivenTwice);
                return true;
            }
        }
        return std::nullopt;
    }

    // The source unpacked into work1 and both packets' files checked; the output area made.
    std::optional<bool> stageSource(int i, const fs::path& source, const std::string& packetId) {
        areas_.prepareEmpty(areas_.sourceArea());
        // A damaged or foreign archive is judged by the check below. One that would unpack to
        // far more than a packet needs is refused; a failure to write what it holds into the
        // work area is not the packet's fault and stops the run.
        SourceTaken taken = TakeSourcePacket(areas_, source, areas_.sourceArea(), packetId);
        const Status& unpacked = taken.status;
        if (unpacked.cause() == Status::Cause::Bound) {
            areas_.clear();
            return refuse(i, Text::UnpackTooLarge, unpacked);
        }
        if (unpacked.ioFailure()) {
            return failPass(i, FailureText(unpacked, Text::MemberNotWritten), unpacked);
        }
        // Merged without it, the member would be lost with the source: the source is refused
        // as a destination with such a member is.
        if (!taken.unreadable.empty()) {
            areas_.clear();
            const Status why = Status::Fail(taken.unreadable + ": " + taken.why);
            s_.ui.notice(
                {Text::SourceMemberUnreadableBefore, currentEntry_, why, taken.unreadable});
            reject(i, MergeSourceReport::Outcome::Refused, Text::SourceMemberUnreadableBefore, why);
            ++refused_;
            return true;
        }
        leftInSource_ = std::move(taken.leftInSource);
        if (!WorkAreas::checkPacketFiles(areas_.sourceArea(), packetId)) {
            // An archive that could not be read says why; one read whole is most often a
            // packet of another system, whose files bear another name.
            if (!unpacked) return refuse(i, Text::SourceInvalid, unpacked);
            return refuse(i, Text::SourceInvalid,
                          Status::Fail(source.string() + ": holds no " + packetId +
                                       ".inf, .mix, .fti and .dat, as a packet of " + packetId +
                                       " does (a packet of another system, or no packet)"));
        }
        if (!areas_.destinationPresent()) {
            s_.ui.notice({Text::ReselectDestination, destinationName()});
            packetsToMerge_ = 0;
            return false;
        }
        if (!WorkAreas::checkPacketFiles(areas_.destinationArea(), packetId)) {
            return stopAt(i, Text::DestinationInvalid);
        }
        if (const Status created = areas_.createOutputArea(); !created) {
            return failPass(i, Text::WriteFailed, created);
        }
        return std::nullopt;
    }

    // The merging step as the pass goes: the messages counted, then every fifteenth of one
    // side of one area, then all of them once the texts are appended.
    MergePassHooks progressHooks() {
        MergePassHooks hooks;
        hooks.counted = [this](std::int32_t count) {
            merging_ = {Step::Merging, ordinal_, packetsToMerge_, 0, count};
            s_.ui.progress(merging_);
        };
        hooks.everyFifteen = [this] {
            merging_.done += kMessagesPerTick;
            s_.ui.progress(merging_);
            s_.ui.stillWorking();
        };
        hooks.textsAppended = [this] {
            merging_.done = merging_.total;
            s_.ui.progress(merging_);
            s_.ui.stillWorking();
        };
        return hooks;
    }

    // A pass that did not merge: the source refused, or the run stopped.
    std::optional<bool> judgePass(int i, const MergePassResult& result) {
        switch (result.outcome) {
            case MergePassOutcome::Merged:
                break;
            case MergePassOutcome::SourceInvalid:
            case MergePassOutcome::SourceTooLarge:
                areas_.clear();
                return refuse(i,
                              result.outcome == MergePassOutcome::SourceInvalid
                                  ? Text::SourceInvalid
                                  : Text::SourceTooLarge,
                              result.status);
            case MergePassOutcome::DestinationInvalid:
                areas_.clear();
                return stopAt(i, Text::DestinationInvalid, result.status);
            case MergePassOutcome::Failed:
                return failPass(i, FailureText(result.status, Text::WriteFailed), result.status);
        }
        return std::nullopt;
    }

    // A read or write failed after the checks: nothing of this run may reach the packet.
    // The destination work area is staged afresh from the archive, which is unchanged, so
    // that it matches it again (merged passes before this one are dropped with it: their
    // sources are still there and still selected).
    bool failPass(int i, Text message, Status failure) {
        // Reading the destination's texts fails when they are damaged: told as such once their
        // check, still running behind the run, has found it.
        if (Status texts = run_.textsVerdict(); !texts) {
            message = Text::DestinationNotWhole;
            failure = std::move(texts);
        }
        areas_.clear();
        if (run_.changed()) run_.restore();
        tell(message, failure);
        reject(i, MergeSourceReport::Outcome::Refused, message, failure);
        packetsToMerge_ = 0;
        return false;
    }

    MergeRunOutcome finish() {
        s_.ui.progress({Step::Writing});
        MergeRunOutcome outcome = MergeRunOutcome::NothingMerged;
        if (packetsToMerge_ == 0) {
            // Nothing to write, but a destination whose texts are damaged is still told.
            if (const Status texts = run_.textsVerdict(); !texts) {
                tell(Text::DestinationNotWhole, texts);
                areas_.clear();
                return MergeRunOutcome::Stopped;
            }
        } else if (request_.dryRun) {
            // What the run would tell at its end: the destination's texts found damaged.
            if (const Status texts = run_.textsVerdict(); !texts) {
                tell(Text::DestinationNotWhole, texts);
                areas_.clear();
                return MergeRunOutcome::Stopped;
            }
            s_.ui.progress({Step::Done});
            outcome =
                refused_ > 0 ? MergeRunOutcome::RebuiltWithRefusals : MergeRunOutcome::Rebuilt;
        } else {
            // Every source passed over as merged already, and the archive holds work2: nothing
            // is written. Once the packet is rebuilt a stop asked would only leave the merged
            // sources behind, to be merged again: it is disregarded.
            if (const Status packed = run_.pack(); !packed) {
                // The destination's texts, checked behind the run, found damaged: told as
                // the staging tells a packet that cannot be unpacked whole.
                const Status texts = run_.textsVerdict();
                if (!texts) {
                    tell(Text::DestinationNotWhole, texts);
                } else {
                    tell(FailureText(packed, Text::PackFailed), packed);
                }
                areas_.clear();
                return MergeRunOutcome::Stopped;
            }
            run_.recordRun();
            // A reader's repack renamed over it just after: the merge is not in place.
            if (const Status ours = run_.stillInPlace(); !ours) return replacedAfterWrite(ours);
            std::vector<std::pair<std::string, std::int64_t>> leftOut;
            for (const auto& source : report_.sources) {
                if (source.leftOut > 0) leftOut.emplace_back(source.entry, source.leftOut);
            }
            // Held sources merged again stay held: they were asked about when first merged.
            const bool remove = !request_.heldOnly &&
                                s_.ui.ask(Question::DeleteMerged(reportedCount_, std::move(leftOut)));
            if (remove) {
                if (const Status ours = run_.stillInPlace(); !ours) return replacedAfterWrite(ours);
            }
            s_.ui.progress({Step::Done});
            report_.sourcesDeleted = remove;
            if (remove) deleteMergedSources();
            outcome =
                refused_ > 0 ? MergeRunOutcome::RebuiltWithRefusals : MergeRunOutcome::Rebuilt;
        }
        areas_.clear();
        return outcome;
    }

    // The archive this run wrote was replaced by another program's (a reader putting back
    // the packet as it read it before the run): every source is kept, for the merge to be
    // run again.
    MergeRunOutcome replacedAfterWrite(const Status& why) {
        tell(Text::PacketReplacedAfterWrite, why);
        areas_.clear();
        return MergeRunOutcome::Stopped;
    }

    // Deletes the source packets merged in this run, in the request's order. One that cannot
    // be deleted is told, file and reason, and counts as refused; one replaced since it was
    // merged is kept, and told.
    void deleteMergedSources() {
        for (const Merged& merged : merged_) {
            MergeSourceReport& report = sourceReport(merged.index);
            const std::string& entry = merged.entry;
            const fs::path source = archivePath(entry);
            if (SameFile(source, request_.destination)) continue;
            // What no merge carries is still only there.
            if (!report.leftInSource.empty()) {
                report.deletion = MergeSourceReport::Deletion::HoldsUncarried;
                std::string names;
                for (const auto& name : report.leftInSource) {
                    names += (names.empty() ? "" : ", ") + name;
                }
                tellNotDeleted(entry, s_.text(Text::SourceHoldsUncarried) + names);
                continue;
            }
            // Only the very file that was merged: one put in its place since is kept.
            const auto now = StateOf(source);
            if (!now) {  // already gone
                report.deletion = MergeSourceReport::Deletion::Deleted;
                continue;
            }
            if (!merged.state || !(*now == *merged.state)) {
                // What was merged is gone already; what is there now was never merged.
                report.deletion = MergeSourceReport::Deletion::ChangedSinceMerged;
                tellNotDeleted(entry, s_.text(Text::SourceChangedSinceMerged));
                continue;
            }
            // Held until a later run has shown its mail kept, or deleted at once.
            std::error_code ec;
            const Status gone =
                request_.heldFolder.empty()
                    ? (RemoveFile(source, ec) ? Status::Ok() : Status::IoFail(ec.message()))
                    : HeldSources(request_.heldFolder, request_.destination)
                          .hold(source, NowSeconds());
            if (!gone) {
                report.deletion = MergeSourceReport::Deletion::Failed;
                report.deletionFailure = gone;
                tellNotDeleted(entry, gone.detail());
                ++refused_;  // its mail is merged: left there, it must not look done
                continue;
            }
            report.deletion = MergeSourceReport::Deletion::Deleted;
            // Another name of the same file keeps it: said, so that it is not taken for new.
            if (const auto others = OtherNames(source, now->identity); !others.empty()) {
                report.otherNames = others;
                s_.ui.notice({Text::SourceOtherNamesBefore, entry, Status::Ok(), others});
            }
        }
    }

    // The source's files that no step of the pass writes, from work1 into work2 (for a source
    // passed over as merged already). work2 is marked as changing only when one is copied.
    Status carryOtherMembers(const std::string& packetId) {
        const auto infName = FindAreaFile(areas_.sourceArea(), packetId + ".inf");
        if (!infName) return Status::Ok();
        InputFile inf(areas_.sourceArea() / *infName);
        InfHeader header;
        if (ReadInfHeader(inf, header) != ReadResult::Record) {
            return Status::IoFail("cannot read " + (areas_.sourceArea() / *infName).string());
        }
        std::vector<CarriedMember> plan;
        if (Status planned =
                PlanCarry(header, areas_.sourceArea(), areas_.destinationArea(), packetId, plan);
            !planned || plan.empty()) {
            return planned;
        }
        run_.markChanging();
        std::vector<CarriedMember> carried;
        Status copied = CarryOtherMembers(header, areas_.sourceArea(), areas_.destinationArea(),
                                          packetId, &carried);
        if (copied) tellCarriedUnderNewNames(carried);
        return copied;
    }

    // The files carried beside the destination's own of the same name, told with their names.
    void tellCarriedUnderNewNames(const std::vector<CarriedMember>& carried) {
        std::string names;
        for (const auto& member : carried) {
            if (member.as == member.name) continue;
            names +=
                (names.empty() ? "" : ", ") + member.name + s_.text(Text::CarriedAs) + member.as;
        }
        if (!names.empty()) {
            s_.ui.notice({Text::CarriedUnderNewNamesBefore, currentEntry_, Status::Ok(), names});
        }
    }

    void tellNotDeleted(const std::string& entry, const std::string& why) {
        s_.ui.notice({Text::SourceNotDeletedBefore, entry, Status::Ok(), why});
    }

    // The names in source's folder that still lead to the file it was.
    static std::string OtherNames(const fs::path& source, const FileIdentity& identity) {
        std::string names;
        std::error_code ec;
        for (fs::directory_iterator it(source.parent_path(), ec), end; !ec && it != end;
             it.increment(ec)) {
            const auto state = StateOf(it->path(), Links::NotFollowed);
            if (!state || !state->regular || !(state->identity == identity)) continue;
            names += (names.empty() ? "" : ", ") + it->path().filename().string();
        }
        return names;
    }

    void leaveRun() {
        areas_.clear();
        // Passes merged in a run that stopped before packing are not kept for the next run,
        // which could not tell them from its own: their sources are all still there.
        if (run_.changed()) run_.restore();
        // No check of the destination's texts outlives the run (a failure it found after the
        // run had stopped for another reason adds nothing to what was told).
        [[maybe_unused]] const Status settled = run_.textsVerdict();
        Interruption::AcceptRequests();
    }

    struct Merged {
        int index;  // in the request
        std::string entry;
        std::optional<FileState> state;  // as it was when it was unpacked
    };

    const MergeRequest& request_;
    Session session_;
    Session& s_;
    MergeReport report_;
    DestinationRun run_;  // the destination's lock, work2 and its rebuild
    WorkAreas& areas_;
    std::vector<RunLock> sourceLocks_;  // of the merged sources, until they are deleted
    int packetsToMerge_ = 0;
    int ordinal_ = 0;
    int refused_ = 0;                 // sources refused (not merged) in this run
    std::set<FileIdentity> visited_;  // the source files met so far
    std::int32_t reportedCount_ = 0;
    Progress merging_;          // of the pass under way
    std::string currentEntry_;  // the source of the pass under way
    std::vector<Merged> merged_;
    std::vector<std::string> leftInSource_;  // of the source being staged
    TrimmedTexts trimmed_{request_.programFolder / "trimmed"};  // until the pack has read them
};

}  // namespace

std::vector<std::size_t> SourcesLeftSelected(const MergeReport& report) {
    std::vector<std::size_t> left;
    if (report.sourcesDeleted) return left;
    for (std::size_t i = 0; i < report.sources.size(); ++i) {
        const auto outcome = report.sources[i].outcome;
        if (outcome != MergeSourceReport::Outcome::Refused &&
            outcome != MergeSourceReport::Outcome::GivenTwice) {
            left.push_back(i);
        }
    }
    return left;
}

MergeReport RunMerge(const MergeRequest& request, FrontEnd& ui) {
    // A dry run changes nothing: held sources wait for the next real run on the destination.
    if (!request.heldOnly && !request.dryRun && HeldSourcesStopped(request, ui)) {
        MergeReport stopped;
        stopped.outcome = MergeRunOutcome::Stopped;
        for (const auto& entry : request.sources) {
            stopped.sources.emplace_back();
            stopped.sources.back().entry = entry;
        }
        return stopped;
    }
    return MergeRunner(request, ui).run();
}

}  // namespace velmora
