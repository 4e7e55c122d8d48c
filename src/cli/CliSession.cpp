#include "cli/CliSession.h"

#include <iostream>

#include "staging/DestinationChooser.h"
#include "staging/PacketLock.h"

namespace velmora {

CliSession::CliSession(const std::string& destination, const std::string& language, FrontEnd& ui,
                       const Clock& clock)
    : destination_(std::filesystem::weakly_canonical(std::filesystem::absolute(destination))),
      session_{scratch_.path(), settings_, ui, clock} {
    settings_.setLanguage(language);
    settings_.setWorkDirectory(destination_.parent_path().string());
}

bool CliSession::stage() {
    if (!scratch_.ok()) {
        std::cerr << "velmora-cli: cannot create a temporary folder\n";
        return false;
    }
    RunLock::Outcome locked = RunLock::Outcome::Failed;
    lock_ = LockPacket(session_, destination_, locked);
    if (locked == RunLock::Outcome::Busy) return false;
    if (!lock_.held()) {
        session_.ui.showMessage(session_.text(Text::PacketLockFailed));
        return false;
    }
    return ConfirmDestination(session_, destination_.filename().string(), false);
}

}  // namespace velmora
