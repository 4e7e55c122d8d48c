// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DestinationChooser.h"

#include <filesystem>
#include <system_error>

#include "app/FailureText.h"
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

// Gives the chosen packet the name PacketPrefix + "999" if the user wants it. Returns the
// destination's name: the new one, or the chosen one when the user declines or it fails.
std::string settleName(Session& s, const fs::path& folder, const std::string& chosen) {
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
    // A rename is atomic: the target holds either packet, never neither.
    if (!taken && RenameFile(folder / chosen, folder / renamed)) return renamed;
    if (!s.ui.ask(Question::About(Question::Kind::ReplaceExisting, prefix))) {
        return chosen;
    }
    const std::string target = taken.value_or(renamed);
    return RenameFile(folder / chosen, folder / target) ? target : chosen;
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
    Session s{request.programFolder, request.language, ui, request.hollowTexts,
              request.textsChecks};
    const std::string& chosenName = request.chosen;
    const fs::path& folder = request.folder;
    WorkAreas areas(s.programFolder, [&s] { s.ui.stillWorking(); });
    areas.setTextsChecks(request.textsChecks.get());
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
    stage.setHollowTexts(request.hollowTexts);
    const auto staged =
        isBareName(chosenName) ? stage.stage(chosenArchive) : DestinationStage::Outcome::NotAPacket;
    const bool valid = staged == DestinationStage::Outcome::Staged;
    if (!valid) {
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
        const std::string name =
            request.offerRename ? settleName(s, folder, chosenName) : chosenName;
        if (name != chosenName) stage.recordInStepWith(folder / name);
        return closeChooser(s, {true, name});
    }
    return closeChooser(s, {});
}

}  // namespace velmora
