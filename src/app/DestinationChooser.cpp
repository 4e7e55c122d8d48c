// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DestinationChooser.h"

#include <filesystem>
#include <system_error>

#include "app/Clock.h"
#include "app/FailureText.h"
#include "app/PacketHoldings.h"
#include "app/PacketLock.h"
#include "base/AreaFiles.h"
#include "base/FolderFiles.h"
#include "staging/DestinationStage.h"
#include "staging/PacketNames.h"
#include "staging/WorkAreas.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

constexpr const char* kRenamedExtension = "999";

// The name under which the folder holds name ignoring case, other than except: a file as
// FindAreaFile finds it, or anything else (a link, a folder) of exactly that name, which a
// rename would replace as well.
std::optional<std::string> existingNameIgnoringCase(const fs::path& folder, const std::string& name,
                                                    const std::string& except) {
    const auto file = FindAreaFile(folder, name);
    if (file && *file != except) return file;
    std::error_code ec;
    if (name != except && fs::exists(fs::symlink_status(folder / name, ec))) return name;
    return std::nullopt;
}

// Why a rename or a move out of the folder failed, as the user can act on it.
std::string whyNot(const Session& s, const std::error_code& ec) {
    if (ec == std::errc::permission_denied || ec == std::errc::read_only_file_system ||
        ec == std::errc::operation_not_permitted) {
        return std::string(s.text(Text::FolderReadOnly));
    }
    return ec.message();
}

// The chosen packet could not take the new name: said, with why, and it keeps its own.
std::string keptUnrenamed(Session& s, const std::string& chosen, const std::string& target,
                          const std::error_code& ec) {
    Notice refused{Text::RenameFailedBefore, chosen,
                   Status::IoFail("rename " + chosen + " to " + target + ": " + ec.message())};
    refused.extra = target + ": " + whyNot(s, ec);
    s.ui.notice(refused);
    return chosen;
}

// The replace question with what is at stake: what each packet holds, and where the replaced
// one goes.
Question replaceQuestion(const Session& s, const DestinationRequest& request,
                         const std::string& prefix, const std::string& target) {
    Question q = Question::About(Question::Kind::ReplaceExisting, prefix);
    const auto today = request.today.ok() ? request.today : SystemClock().today();
    q.replacedName = target;
    q.replacedHolds = ReadPacketHoldings(request.folder / target, today);
    q.chosenName = request.chosen;
    q.chosenHolds = ReadPacketHoldings(request.folder / request.chosen, today);
    q.toTrash = s.ui.hasTrash();
    return q;
}

// Gives the chosen packet the name PacketPrefix + "999" if the user wants it. Returns the
// destination's name: the new one, or the chosen one when the user declines or it fails.
std::string settleName(Session& s, const DestinationRequest& request) {
    const fs::path& folder = request.folder;
    const std::string& chosen = request.chosen;
    const std::string prefix = PacketPrefix(chosen);
    const std::string renamed = prefix + kRenamedExtension;
    // A name without a dot is a packet id as it stands: renaming it "999" would lose the id.
    if (prefix.empty() || chosen == renamed) return chosen;
    if (!s.ui.ask(Question::About(Question::Kind::RenameDestination, prefix))) {
        return chosen;
    }
    // A plain rename would silently replace a file of the new name: look first, as a packet
    // name test must, without regard to case.
    const auto taken = existingNameIgnoringCase(folder, renamed, chosen);
    // Nor may it replace a packet that another run is rebuilding.
    const PacketLockResult targetLock = LockPacket(s, folder / taken.value_or(renamed));
    if (!targetLock && targetLock.error() == RunLock::Outcome::Busy) return chosen;
    std::error_code ec;
    // A rename is atomic: the target holds either packet, never neither. A failure with the
    // name free is no name taken: it is told as what it is.
    if (!taken) {
        if (RenameFile(folder / chosen, folder / renamed, ec)) return renamed;
        return keptUnrenamed(s, chosen, renamed, ec);
    }
    const std::string target = *taken;
    if (!s.ui.ask(replaceQuestion(s, request, prefix, target))) return chosen;
    // The packet replaced is kept where a file manager can give it back.
    if (s.ui.hasTrash()) {
        if (Status trashed = s.ui.moveToTrash(folder / target); !trashed) {
            Notice refused{Text::TrashFailedBefore, target, trashed};
            s.ui.notice(refused);
            return chosen;
        }
    }
    if (RenameFile(folder / chosen, folder / target, ec)) return target;
    return keptUnrenamed(s, chosen, target, ec);
}

// A file the chooser would list: any entry but a folder or a hidden one.
bool holdsAFile(const fs::path& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.empty() && name[0] != '.' && !it->is_directory(ec)) return true;
    }
    return false;
}

bool isBareName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// The closing steps, on every path.
DestinationReport closeChooser(Session& s, DestinationReport report) {
    s.ui.progress({Step::Done});
    return report;
}

}  // namespace

void PrepareDestinationChooser(const fs::path& programFolder) {
    WorkAreas(programFolder).clear();
}

DestinationReport ConfirmDestination(const DestinationRequest& request, FrontEnd& ui) {
    Session s{request.programFolder, request.language, ui};
    const std::string& chosenName = request.chosen;
    const fs::path& folder = request.folder;
    WorkAreas areas(s.programFolder, [&s] { s.ui.stillWorking(); });
    // The check shows how far the unpacking has come, as a run does.
    areas.setUnpackProgress(
        [&s](std::uint64_t done, std::uint64_t total) { s.ui.unpackProgress(done, total); });
    s.ui.progress({Step::Validating});

    // Another run working on the chosen packet: it stays where it is, and so does the choice.
    PacketLockResult lock = RunLock::Outcome::Failed;
    if (isBareName(chosenName)) {
        lock = LockPacket(s, folder / chosenName);
        if (!lock && lock.error() == RunLock::Outcome::Busy) return closeChooser(s, {});
    }

    // The packet is staged whole or not at all: work2 changes only when every member came
    // out whole and the packet files are there. A failure of our own side, or an archive
    // refused for what it would unpack to, is told as such: the user must not take a sound
    // packet for no packet.
    const fs::path chosenArchive = folder / chosenName;
    DestinationStage stage(areas);
    const auto staged =
        isBareName(chosenName) ? stage.stage(chosenArchive) : DestinationStage::Outcome::NotAPacket;
    const bool valid = staged == DestinationStage::Outcome::Staged;
    if (!valid && chosenName.empty() && !holdsAFile(folder)) {
        // Nothing to choose from: the folder is the fault, not a file.
        s.ui.notice({Text::FolderHoldsNoFiles, folder.string()});
    } else if (!valid) {
        // What the file lacks, in the user's language; else the failure's technical side.
        Notice refused{StagingFailureText(staged, stage.failure(), Text::NotAPacket), chosenName};
        if (isBareName(chosenName)) {
            refused.explanation = staged == DestinationStage::Outcome::NotAPacket
                                      ? LackText(stage.lack())
                                      : std::nullopt;
            if (!refused.explanation) refused.failure = stage.failure();
        }
        s.ui.notice(refused);
        // work2 still holds the destination chosen before, which stays the destination.
    } else {
        const std::string name = request.offerRename ? settleName(s, request) : chosenName;
        if (name != chosenName) stage.recordInStepWith(folder / name);
        return closeChooser(s, {true, name});
    }
    return closeChooser(s, {});
}

}  // namespace velmora
