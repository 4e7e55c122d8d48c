#include "staging/DestinationChooser.h"

#include <filesystem>
#include <system_error>

#include "packet/FaultInjector.h"
#include "shell/FailureText.h"
#include "staging/PacketNames.h"
#include "staging/SourceList.h"
#include "staging/Wildcard.h"
#include "staging/WorkAreas.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

constexpr const char* kRenamedExtension = "999";

// A file of the folder whose name equals name ignoring case, other than except.
std::optional<std::string> existingNameIgnoringCase(const fs::path& folder,
                                                    const std::string& name,
                                                    const std::string& except) {
    for (const auto& entry : ListSourcePackets(folder.string(), "*")) {
        if (entry != except && EqualsIgnoreCase(entry, name)) return entry;
    }
    return std::nullopt;
}

bool renameReplacing(const fs::path& from, const fs::path& to) {
    if (FaultInjector::shouldFail(FaultPoint::Rename)) return false;
    std::error_code ec;
    fs::rename(from, to, ec);  // atomic: the target holds either packet, never neither
    return !ec;
}

// Gives the chosen packet the name PacketPrefix + "999" if the user wants it. Returns the
// destination's name: the new one, or the chosen one when the user declines or it fails.
std::string settleName(Session& s, const std::string& chosen) {
    const std::string prefix = PacketPrefix(chosen);
    const std::string renamed = prefix + kRenamedExtension;
    // A name without a dot is a packet id as it stands: renaming it "999" would lose the id.
    if (prefix.empty() || chosen == renamed) return chosen;
    if (!s.ui.askYesNo(s.text(Text::RenameOfferBefore) + prefix + s.text(Text::RenameOfferAfter))) {
        return chosen;
    }
    const fs::path folder(s.settings.workDirectory);
    // A plain rename would silently replace a file of the new name: look first, as a packet
    // name test must, without regard to case.
    const auto taken = existingNameIgnoringCase(folder, renamed, chosen);
    if (!taken && renameReplacing(folder / chosen, folder / renamed)) return renamed;
    if (!s.ui.askYesNo(s.text(Text::NameTakenBefore) + prefix + s.text(Text::NameTakenAfter))) {
        return chosen;
    }
    const std::string target = taken.value_or(renamed);
    return renameReplacing(folder / chosen, folder / target) ? target : chosen;
}

bool isBareName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

}  // namespace

void PrepareDestinationChooser(Session& session) { WorkAreas(session.programFolder).clear(); }

bool ConfirmDestination(Session& s, const std::string& chosenName, bool offerRename) {
    WorkAreas areas(s.programFolder, [&s] { s.ui.yield(); });
    s.ui.setStatus(s.text(Text::ValidatingDestination));
    s.ui.setBusy(true);
    s.ui.setHourglass(true);

    areas.prepareEmpty(areas.destinationArea());
    Status unpacked = Status::Ok();
    if (isBareName(chosenName)) {
        // A damaged archive shows as missing files in the check that follows.
        unpacked = areas.unpack(fs::path(s.settings.workDirectory) / chosenName,
                                areas.destinationArea(), "*.*");
    }
    // A failure of our own side, or an archive refused for what it would unpack to, is told
    // as such: the user must not take a sound packet for no packet.
    const bool refused = !unpacked && unpacked.cause() != Status::Cause::Input;
    const bool valid = isBareName(chosenName) && !refused &&
                       WorkAreas::checkPacketFiles(areas.destinationArea(), std::nullopt);
    if (!valid) {
        s.ui.showMessage(
            s.text(refused ? FailureText(unpacked, Text::MemberNotWritten) : Text::NotAPacket));
        if (!unpacked) s.ui.showDetail(unpacked.detail());
        s.settings.setDestinationPacket(kNoDestination);
    } else {
        const std::string name = offerRename ? settleName(s, chosenName) : chosenName;
        s.settings.setDestinationPacket(name);
        s.ui.setDestPacketText(name);
    }

    s.ui.setStatus(s.text(Text::Ready));
    s.ui.setDestPacketText(s.settings.destinationPacket);
    s.ui.yield();
    s.ui.setSourcePattern(SourcePatternForDestination(s.settings.destinationPacket, true));
    s.ui.refreshSources();
    s.ui.setBusy(false);
    s.ui.setHourglass(false);
    s.ui.recountSelection();
    s.ui.yield();
    return valid;
}

}  // namespace velmora
