// SPDX-License-Identifier: GPL-3.0-or-later
#include "merge/MergePass.h"

#include <optional>
#include <system_error>

#include "merge/AppendMessageTexts.h"
#include "merge/CopyReaderFiles.h"
#include "merge/CountMessages.h"
#include "merge/JoinNewFilesLists.h"
#include "merge/MergeAreaLists.h"
#include "merge/MergeLimits.h"
#include "merge/MergeMessageIndexes.h"
#include "packet/PacketCheck.h"
#include "staging/NewMemberName.h"

namespace velmora {
namespace {

MergePassResult fail(MergePassOutcome outcome, std::string detail) {
    return MergePassResult{outcome, 0,
                           outcome == MergePassOutcome::Failed ? Status::IoFail(std::move(detail))
                                                               : Status::Fail(std::move(detail)),
                           {}};
}

// A read or write of ours that failed: told as our side's, a full file system apart.
Status OurSide(const Status& status, std::string detail) {
    return status.cause() == Status::Cause::NoSpace ? Status::NoSpace(std::move(detail))
                                                    : Status::IoFail(std::move(detail));
}

MergePassResult failed(const Status& status) {
    return MergePassResult{MergePassOutcome::Failed, 0, OurSide(status, status.detail()), {}};
}

// Turns a packet's check into the pass's verdict; nullopt when the packet may be merged.
std::optional<MergePassResult> verdict(const PacketCheckResult& check, MergePassOutcome invalid,
                                       const char* side) {
    if (check.has(PacketFaultKind::UnreadableMember)) {
        return fail(MergePassOutcome::Failed, std::string(side) + ": " + check.summary());
    }
    if (check.blocksEngines()) return fail(invalid, std::string(side) + ": " + check.summary());
    return std::nullopt;
}

// One pass, step by step; each step gives the pass's result when the pass ends there.
class MergePass {
public:
    MergePass(const std::filesystem::path& sourceArea, const std::filesystem::path& destinationArea,
              const std::filesystem::path& outputArea, const std::string& packetId,
              TransferBuffer& buffer, const MergePassHooks& hooks, const SourceOverlap& overlap)
        : sourceArea_(sourceArea),
          destinationArea_(destinationArea),
          outputArea_(outputArea),
          packetId_(packetId),
          buffer_(buffer),
          hooks_(hooks),
          overlap_(overlap) {}

    MergePassResult run() {
        if (auto ended = checkPackets()) return *ended;
        if (auto ended = checkFits()) return *ended;
        if (auto ended = mergeIndexes()) return *ended;
        if (auto ended = appendTexts()) return *ended;
        if (auto ended = copyReaderFiles()) return *ended;
        return MergePassResult{MergePassOutcome::Merged, messageCount_, Status::Ok(),
                               std::move(carried_)};
    }

private:
    const PacketMembers& source() const { return sourceCheck_.members; }
    const PacketMembers& destination() const { return destinationCheck_.members; }

    // Outputs take the names of the destination's members, which they replace.
    std::filesystem::path out(const std::optional<std::filesystem::path>& existing,
                              const std::string& otherwise) const {
        return outputArea_ / (existing ? existing->filename().string() : otherwise);
    }

    // Nothing is written before both packets are known sound and their merge known to fit.
    std::optional<MergePassResult> checkPackets() {
        sourceCheck_ = CheckPacket(sourceArea_, packetId_);
        if (auto v = verdict(sourceCheck_, MergePassOutcome::SourceInvalid, "source")) return *v;
        destinationCheck_ = CheckPacket(destinationArea_, packetId_);
        if (auto v =
                verdict(destinationCheck_, MergePassOutcome::DestinationInvalid, "destination")) {
            return *v;
        }
        return std::nullopt;
    }

    std::optional<MergePassResult> checkFits() {
        const auto& source = this->source();
        const auto& destination = this->destination();
        std::error_code ec;
        const auto sourceDatLength = std::filesystem::file_size(*source.dat, ec);
        if (ec) return fail(MergePassOutcome::Failed, "cannot read " + source.dat->string());
        datLengthBefore_ = std::filesystem::file_size(*destination.dat, ec);
        if (ec) return fail(MergePassOutcome::Failed, "cannot read " + destination.dat->string());

        const auto fit = CheckMergeFits(*source.mix, *destination.mix, sourceDatLength,
                                        datLengthBefore_, *source.inf, *destination.inf);
        if (fit.fit == MergeFit::TooLarge) {
            return fail(MergePassOutcome::SourceTooLarge, fit.detail);
        }
        if (fit.fit == MergeFit::ReadFailed) return fail(MergePassOutcome::Failed, fit.detail);
        return std::nullopt;
    }

    // The area lists, the count and the message indexes, written into the output area.
    std::optional<MergePassResult> mergeIndexes() {
        const auto& source = this->source();
        const auto& destination = this->destination();
        const auto& inf = *destination.inf;
        if (auto s = MergeAreaLists(*source.inf, inf, out(destination.inf, {}), sourceHeader_);
            !s) {
            return failed(s);
        }

        std::int64_t count = 0;
        if (auto s = CountMessages(*source.mix, *destination.mix, count); !s) {
            return failed(s);
        }
        count -= overlap_.count();
        // CheckMergeFits keeps 186 × count within a long, so the count fits as well.
        messageCount_ = static_cast<std::int32_t>(count);
        if (hooks_.counted) hooks_.counted(messageCount_);
        if (hooks_.indexMergeStarting) hooks_.indexMergeStarting();

        const auto newXti = NewPacketFileName(inf.filename().string(), ".xti");
        IndexMergeFiles files{*source.mix,
                              *source.fti,
                              source.xti,
                              *destination.mix,
                              *destination.fti,
                              destination.xti,
                              out(destination.mix, {}),
                              out(destination.fti, {}),
                              out(destination.xti, newXti),
                              *source.inf,
                              inf};
        if (auto s = MergeMessageIndexes(files, static_cast<std::int64_t>(datLengthBefore_),
                                         hooks_.everyFifteen, overlap_);
            !s) {
            return failed(s);
        }
        return std::nullopt;
    }

    // The texts appended to the destination's .dat in place, and the new-files lists joined.
    std::optional<MergePassResult> appendTexts() {
        const auto& source = this->source();
        const auto& destination = this->destination();
        const auto& inf = *destination.inf;
        // From here on the destination's .dat grows in place: every failure cuts it back.
        if (auto s = AppendMessageTexts(*source.dat, *destination.dat, buffer_, overlap_.cuts());
            !s) {
            return undo(s);
        }
        if (hooks_.textsAppended) hooks_.textsAppended();

        const auto newList = NewOtherFileName(inf.filename().string(), "newfiles.bw");
        if (auto s = JoinNewFilesLists(source.newFiles, destination.newFiles,
                                       out(destination.newFiles, newList));
            !s) {
            return undo(s);
        }
        return std::nullopt;
    }

    // Reader files and the source's other files last, so a pass that fails before them leaves the destination's bulletins as
    // they were; a copy that fails among them fails the pass (the bulletins copied before it
    // stay, until the failed run stages work2 afresh).
    std::optional<MergePassResult> copyReaderFiles() {
        if (auto s = CopyReaderFiles(sourceHeader_, sourceArea_, destinationArea_, packetId_); !s) {
            return undo(s);
        }
        if (auto s = CarryOtherMembers(sourceHeader_, sourceArea_, destinationArea_, packetId_,
                                       &carried_);
            !s) {
            return undo(s);
        }
        return std::nullopt;
    }

    // A failure once the destination's .dat has grown: it is cut back to its length before.
    MergePassResult undo(const Status& failure) const {
        MergePassResult result = failed(failure);
        if (auto s = CutFileBack(*destination().dat, datLengthBefore_); !s) {
            result.status = OurSide(failure, failure.detail() + "; " + s.detail());
        }
        return result;
    }

    const std::filesystem::path& sourceArea_;
    const std::filesystem::path& destinationArea_;
    const std::filesystem::path& outputArea_;
    const std::string& packetId_;
    TransferBuffer& buffer_;
    const MergePassHooks& hooks_;
    const SourceOverlap& overlap_;

    PacketCheckResult sourceCheck_;
    PacketCheckResult destinationCheck_;
    std::uintmax_t datLengthBefore_ = 0;
    InfHeader sourceHeader_;
    std::int32_t messageCount_ = 0;
    std::vector<CarriedMember> carried_;
};

}  // namespace

MergePassResult RunMergePass(const std::filesystem::path& sourceArea,
                             const std::filesystem::path& destinationArea,
                             const std::filesystem::path& outputArea, const std::string& packetId,
                             TransferBuffer& buffer, const MergePassHooks& hooks,
                             const SourceOverlap& overlap) {
    return MergePass(sourceArea, destinationArea, outputArea, packetId, buffer, hooks, overlap)
        .run();
}

}  // namespace velmora
