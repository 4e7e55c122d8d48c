// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PurgeRun.h"

#include <algorithm>

#include "app/HeldSourcesRun.h"

#include <filesystem>
#include <string>

#include "app/DestinationRun.h"
#include "app/FailureText.h"
#include "app/LastRun.h"
#include "app/PacketLock.h"
#include "app/PurgeArchive.h"
#include "app/PurgeTally.h"
#include "zip/DeflateAhead.h"
#include "zip/HollowFiles.h"
#include "zip/MemberTexts.h"
#include "base/AreaFiles.h"
#include "base/Interruption.h"
#include "base/TransferBuffer.h"
#include "packet/PacketCheck.h"
#include "purge/KeepDays.h"
#include "purge/MessageFilter.h"
#include "staging/DestinationStage.h"
#include "staging/PacketNames.h"
#include "staging/WorkAreas.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// The filter tells of every fifteenth message.
constexpr std::int64_t kMessagesPerTick = 15;

class PurgeRunner {
public:
    PurgeRunner(const PurgeRequest& request, FrontEnd& ui)
        : r_(request),
          session_{request.programFolder, request.language, ui, request.stateFolder},
          s_(session_),
          run_(session_, request.destination),
          areas_(run_.areas()) {}

    PurgeReport run() {
        report_.outcome = press();
        areas_.clear();
        Interruption::AcceptRequests();
        return report_;
    }

private:
    const fs::path& archive() const { return r_.destination; }

    // Returns the outcome as well as telling the user, so that a failing step can end press() in
    // one statement.
    PurgeRunOutcome stop(Text message, const Status& failure = Status::Ok()) {
        s_.ui.notice({FailureText(failure, message), r_.destination.filename().string(), failure});
        return PurgeRunOutcome::Stopped;
    }

    // The confirmation, with how many of the packet's messages go and from which areas;
    // nothing when the user agrees. A packet that cannot be counted is not purged either.
    std::optional<PurgeRunOutcome> declined(const std::string& packetId) {
        Question confirm;
        confirm.days = r_.keepDays;
        confirm.keepMarked = r_.keepMarked;
        confirm.keepUnread = r_.keepUnread;
        if (r_.saveDroppedIn) confirm.archive = *r_.saveDroppedIn;
        if (Status tallied = TallyPurge(areas_.destinationArea(), packetId, r_.today,
                                        KeepOptions{r_.keepMarked, r_.keepUnread}, confirm);
            !tallied) {
            return stop(tallied.ioFailure() ? Text::WriteFailed : Text::DestinationInvalid,
                        tallied);
        }
        if (!s_.ui.ask(confirm)) return PurgeRunOutcome::Declined;
        return std::nullopt;
    }

    PurgeRunOutcome press() {
        const double keepDays = r_.keepDays;
        if (PurgeChangesNothing(keepDays)) return PurgeRunOutcome::Declined;
        if (r_.destination.empty()) {
            s_.ui.notice({Text::SpecifyDestination});
            return PurgeRunOutcome::Stopped;
        }

        s_.ui.progress({Step::Unpacking});
        areas_.clear();
        // The only run on the packet until it has been rebuilt.
        if (!run_.lock()) return PurgeRunOutcome::Stopped;
        const std::string packetId = PacketId(r_.destination.filename().string());
        // work2 must hold what the archive holds now, not what it held some runs ago.
        if (const auto refused = run_.refresh()) return stop(refused->text, refused->failure);
        // (Not into an emptied work2: the check below asks for the destination again.)
        if (const Status marks = run_.takeReaderMarks(); !marks) {
            return stop(Text::WriteFailed, marks);
        }
        const PurgeDestination destination = CheckPurgeDestination(areas_, packetId);
        if (destination.refusal) return stop(*destination.refusal, destination.failure);
        // Asked of the packet as it is now, under the lock: the count is the one the purge
        // will find.
        if (const auto no = declined(packetId)) return *no;
        if (const Status created = areas_.createOutputArea(); !created) {
            return stop(Text::WriteFailed, created);
        }

        // The archive of the purged mail, when asked for, is locked and readied before the
        // filter runs, and written before the destination is replaced.
        std::optional<PurgeArchive> saved;
        if (r_.saveDroppedIn) {
            saved.emplace(s_, *r_.saveDroppedIn, archive(), packetId);
            if (auto refused = saved->prepare()) {
                if (refused->told) return PurgeRunOutcome::Stopped;
                return stop(refused->text, refused->failure);
            }
        }

        // Texts still in the archive are read straight from it, front to back in the order they
        // lie whatever the .fti's order; only texts that share bytes are unpacked first.
        std::optional<MemberTexts> streamed;
        const auto hollow = HollowFiles::Find(areas_.destinationArea(), packetId + ".dat");
        const auto apart =
            hollow ? TextsApart(areas_.destinationArea(), packetId) : std::optional<bool>(false);
        if (!apart) {
            const Status unread = Status::IoFail("cannot read the message index");
            return stop(Text::WriteFailed, unread);
        }
        if (*apart && hollow->size == hollow->memberSize) {
            streamed.emplace(hollow->archive, hollow->member, hollow->memberSize, hollow->crc);
        } else if (Status filled = areas_.fillHollow(); !filled) {
            return stop(FailureText(filled, Text::DestinationNotWhole), filled);
        }

        // The kept texts are deflated as they are filtered, on the other cores, rather than
        // read back and deflated once they are all written.
        std::optional<DeflateAhead> ahead;
        if (streamed) ahead.emplace(areas_.destinationArea());
        const auto deflateAhead = [&ahead](const std::uint8_t* bytes, std::size_t size) {
            ahead->put(bytes, size);
        };

        const auto totalBefore = static_cast<std::int32_t>(destination.messageCount);
        Progress purging{Step::Purging, 0, 0, 0, totalBefore};
        s_.ui.progress(purging);
        TransferBuffer buffer;
        // Which messages it keeps, for a reader that writes its marks of the packet as it is now
        // after the purge (LastRun).
        MessageMapWriter* map = run_.purgeMap();
        const FilterResult filtered = FilterOldMessages(
            areas_.destinationArea(), areas_.outputArea(), packetId, keepDays, r_.today, buffer,
            [this, &purging] {
                purging.done += kMessagesPerTick;
                s_.ui.progress(purging);
                s_.ui.stillWorking();
            },
            FilterExtras{
                KeepOptions{r_.keepMarked, r_.keepUnread},
                saved ? std::optional(saved->droppedArea()) : std::nullopt,
                streamed ? &*streamed : nullptr, ahead ? deflateAhead : FilterExtras::Tee{},
                map ? [map](bool kept) { map->judged(kept); } : std::function<void(bool)>{}});
        if (!filtered.status) {
            // A member found damaged, or no longer the one staged, is told as such.
            if (Status read = streamed ? streamed->failure() : Status::Ok(); !read) {
                return stop(FailureText(read, Text::DestinationNotWhole), read);
            }
            return stop(Text::WriteFailed, filtered.status);
        }
        if (streamed) {
            // Read to its end, which checks the whole member: a damaged one is told as such.
            if (Status whole = streamed->finish(); !whole) {
                return stop(FailureText(whole, Text::DestinationNotWhole), whole);
            }
        }
        // Every message judged; what follows can take seconds of a big purge: the kept texts'
        // last pieces deflated (a third of it when mail is saved, else all), then the purged
        // mail saved. The gauge follows it, forward only.
        purging.done = purging.total;
        purging.finishing = 0;
        s_.ui.progress(purging);
        const bool saving = saved && filtered.droppedTotal > 0;
        const double deflateShare = saving ? 1.0 / 3.0 : 1.0;
        const auto finishing = [this, &purging](double fraction) {
            const int at = std::clamp(static_cast<int>(fraction * Progress::kFinishingScale), 0,
                                      Progress::kFinishingScale);
            if (at <= purging.finishing) return;
            purging.finishing = at;
            s_.ui.progress(purging);
        };
        if (ahead) {
            const auto drained = [&](std::uint64_t done, std::uint64_t total) {
                if (total > 0) finishing(deflateShare * static_cast<double>(done) / total);
                s_.ui.stillWorking();
            };
            if (Status deflated = ahead->finish(drained); !deflated)
                return stop(Text::WriteFailed, deflated);
        }
        finishing(deflateShare);
        if (saved) {
            const auto advanced = [&](double fraction) {
                finishing(deflateShare + (1.0 - deflateShare) * fraction);
            };
            if (auto refused = saved->save(filtered.droppedTotal, buffer, advanced)) {
                return stop(refused->text, refused->failure);
            }
        }
        finishing(1.0);

        s_.ui.progress({Step::Writing});
        s_.ui.stillWorking();
        // The old archive stays in place until the new one is complete.
        run_.markChanging();
        if (const Status installed = areas_.installPurgeResults(packetId); !installed) {
            if (saved) saved->undo();
            run_.restore();
            return stop(Text::WriteFailed, installed);
        }
        if (ahead) {
            if (const auto dat = FindAreaFile(areas_.destinationArea(), packetId + ".dat")) {
                DeflateAhead::Record(areas_.destinationArea(), *dat, ahead->result());
            }
        }
        // Rebuilt, a stop signal is disregarded: what is left is the report.
        const Status packed = run_.pack();
        if (ahead) RemoveQuietly(ahead->result().stream);
        if (!packed) {
            if (saved) saved->undo();
            return stop(Text::PackFailed, packed);
        }
        if (saved) saved->finish();
        run_.recordRun();
        areas_.clear();
        report_.kept = filtered.keptTotal;
        report_.dropped = totalBefore - filtered.keptTotal;
        // Nothing dropped, nothing saved: no archive is named that may not be there.
        if (saved && filtered.droppedTotal > 0) {
            report_.saved = filtered.droppedTotal;
            report_.savedBefore = saved->alreadyThere();
            report_.savedIn = saved->path();
        }
        s_.ui.progress({Step::Done});
        return PurgeRunOutcome::Rebuilt;
    }

    const PurgeRequest& r_;
    Session session_;
    Session& s_;
    PurgeReport report_;
    DestinationRun run_;  // the destination's lock, work2 and its rebuild
    WorkAreas& areas_;
};

}  // namespace

// The checks go from presence to file set to contents, and the first that fails decides the text.
// messageCount is filled in only when no refusal is returned.
PurgeDestination CheckPurgeDestination(const WorkAreas& areas, const std::string& packetId) {
    if (!areas.destinationPresent()) return {Text::ReselectDestination};
    if (!WorkAreas::checkPacketFiles(areas.destinationArea(), packetId)) {
        return {Text::DestinationInvalid};
    }
    const PacketCheckResult check = CheckPacket(areas.destinationArea(), packetId);
    // Tested before blocksEngines(), so that a member that could not be read is told as an
    // input/output failure and not as an invalid packet.
    if (check.has(PacketFaultKind::UnreadableMember)) {
        return {Text::WriteFailed, Status::IoFail(check.summary())};
    }
    if (check.blocksEngines()) return {Text::DestinationInvalid, Status::Fail(check.summary())};
    return {std::nullopt, Status::Ok(), check.messageCount};
}

PurgeDestination OpenStagedPreview(const std::filesystem::path& programFolder,
                                   const std::string& destinationPacket, PurgePreview& preview,
                                   const std::filesystem::path& stateFolder,
                                   const std::filesystem::path& archive) {
    const WorkAreas areas(programFolder);
    const std::string packetId = PacketId(destinationPacket);
    PurgeDestination checked = CheckPurgeDestination(areas, packetId);
    if (checked.refusal) return checked;
    if (!stateFolder.empty() && !archive.empty()) {
        bool mended = false;
        if (Status mending =
                LastRun(stateFolder, archive).mend(areas.destinationArea(), packetId, mended);
            !mending) {
            checked.failure = std::move(mending);
            return checked;
        }
    }
    if (Status opened = preview.open(areas.destinationArea(), packetId); !opened) {
        checked.failure = std::move(opened);
    }
    return checked;
}

// A cancelled dialog gives 0, which RunPurge() declines without asking anything.
double KeepDaysFromAnswer(const std::optional<std::string>& answer) {
    return answer ? LeadingNumber(*answer) : 0.0;
}

std::string PurgeReportText(const PurgeReport& report, const Language& language) {
    const auto text = [language](Text t) { return std::string(Tr(t, language)); };
    std::string said = text(Text::PurgeDoneBefore) + std::to_string(report.kept) +
                       text(Text::PurgeDoneMiddle) + std::to_string(report.dropped) +
                       text(Text::PurgeDoneAfter);
    // Nothing saved names no file: none was written.
    if (!report.savedIn.empty() && report.saved > 0) {
        said += text(Text::PurgeSavedBefore) + std::to_string(report.saved) +
                text(Text::PurgeSavedMiddle) + report.savedIn.string() + ".";
        if (report.savedBefore > 0) {
            said += text(Text::PurgeSavedAlready) + std::to_string(report.savedBefore) + ".";
        }
    }
    return said;
}

PurgeReport RunPurge(const PurgeRequest& request, FrontEnd& ui) {
    // A held source whose mail is missing is merged again before anything is dropped: its
    // mail is then judged with the rest.
    if (request.keepDays > 0 && HeldSourcesStopped(request, ui)) {
        PurgeReport stopped;
        stopped.outcome = PurgeRunOutcome::Stopped;
        return stopped;
    }
    return PurgeRunner(request, ui).run();
}

}  // namespace velmora
