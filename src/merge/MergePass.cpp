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
    return MergePassResult{outcome, 0, std::move(detail)};
}

// A read or write of ours that failed.
MergePassResult failed(const Status& status) {
    MergePassResult result{MergePassOutcome::Failed, 0, status.detail()};
    result.noSpace = status.cause() == Status::Cause::NoSpace;
    return result;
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

}  // namespace

MergePassResult RunMergePass(const std::filesystem::path& sourceArea,
                             const std::filesystem::path& destinationArea,
                             const std::filesystem::path& outputArea, const std::string& packetId,
                             TransferBuffer& buffer, const MergePassHooks& hooks) {
    // Nothing is written before both packets are known sound and their merge known to fit.
    const auto sourceCheck = CheckPacket(sourceArea, packetId);
    if (auto v = verdict(sourceCheck, MergePassOutcome::SourceInvalid, "source")) return *v;
    const auto destinationCheck = CheckPacket(destinationArea, packetId);
    if (auto v = verdict(destinationCheck, MergePassOutcome::DestinationInvalid, "destination")) {
        return *v;
    }
    const auto& source = sourceCheck.members;
    const auto& destination = destinationCheck.members;

    std::error_code ec;
    const auto sourceDatLength = std::filesystem::file_size(*source.dat, ec);
    if (ec) return fail(MergePassOutcome::Failed, "cannot read " + source.dat->string());
    const auto datLengthBefore = std::filesystem::file_size(*destination.dat, ec);
    if (ec) return fail(MergePassOutcome::Failed, "cannot read " + destination.dat->string());

    const auto fit = CheckMergeFits(*source.mix, *destination.mix, sourceDatLength, datLengthBefore,
                                    *source.inf, *destination.inf);
    if (fit.fit == MergeFit::TooLarge) return fail(MergePassOutcome::SourceTooLarge, fit.detail);
    if (fit.fit == MergeFit::ReadFailed) return fail(MergePassOutcome::Failed, fit.detail);

    const auto& inf = *destination.inf;
    // Outputs take the names of the destination's members, which they replace.
    const auto out = [&](const std::optional<std::filesystem::path>& existing,
                         const std::string& otherwise) {
        return outputArea / (existing ? existing->filename().string() : otherwise);
    };

    InfHeader sourceHeader;
    if (auto s = MergeAreaLists(*source.inf, inf, out(destination.inf, {}), sourceHeader); !s) {
        return failed(s);
    }

    std::int64_t count = 0;
    if (auto s = CountMessages(*source.mix, *destination.mix, count); !s) {
        return failed(s);
    }
    // CheckMergeFits keeps 186 × count within a long, so the count fits as well.
    const auto messageCount = static_cast<std::int32_t>(count);
    if (hooks.counted) hooks.counted(messageCount);
    if (hooks.indexMergeStarting) hooks.indexMergeStarting();

    IndexMergeFiles files{*source.mix,
                          *source.fti,
                          source.xti,
                          *destination.mix,
                          *destination.fti,
                          destination.xti,
                          out(destination.mix, {}),
                          out(destination.fti, {}),
                          out(destination.xti, NewPacketFileName(inf.filename().string(), ".xti")),
                          *source.inf,
                          inf};
    if (auto s = MergeMessageIndexes(files, static_cast<std::int64_t>(datLengthBefore),
                                     hooks.everyFifteen);
        !s) {
        return failed(s);
    }

    // From here on the destination's .dat grows in place: every failure cuts it back.
    const auto undo = [&](const Status& failure) {
        MergePassResult result = failed(failure);
        if (auto s = CutFileBack(*destination.dat, datLengthBefore); !s) {
            result.detail += "; " + s.detail();
        }
        return result;
    };
    if (auto s = AppendMessageTexts(*source.dat, *destination.dat, buffer); !s) return undo(s);
    if (hooks.textsAppended) hooks.textsAppended();

    if (auto s = JoinNewFilesLists(
            source.newFiles, destination.newFiles,
            out(destination.newFiles, NewOtherFileName(inf.filename().string(), "newfiles.bw")));
        !s) {
        return undo(s);
    }

    // Reader files last, so a pass that fails before them leaves the destination's bulletins as
    // they were; a copy that fails among them fails the pass (the bulletins copied before it
    // stay, until the failed run stages work2 afresh).
    if (auto s = CopyReaderFiles(sourceHeader, sourceArea, destinationArea, packetId); !s) {
        return undo(s);
    }

    return MergePassResult{MergePassOutcome::Merged, messageCount, {}};
}

}  // namespace velmora
