// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliSession.h"

#include <system_error>

#include "app/DestinationChooser.h"
#include "app/PacketLock.h"
#include "app/ProgramFolder.h"
#include "app/Texts.h"

namespace velmora {

namespace fs = std::filesystem;

std::optional<fs::path> ResolveUserPath(const std::string& given, std::string& reason) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(given, ec);
    if (ec) {
        reason = ec.message();
        return std::nullopt;
    }
    // The last parts need not exist: a missing packet still resolves, and its absence is found out
    // later.
    fs::path resolved = fs::weakly_canonical(absolute, ec);
    if (ec) {
        reason = ec.message();
        return std::nullopt;
    }
    return resolved;
}

// A failure to resolve is only kept here, in unresolved_, and stage() reports it. session_ takes
// the scratch folder's path, so scratch_ must stay declared before it in the class.
CliSession::CliSession(const std::string& destination, const Language& language, FrontEnd& ui)
    : given_(destination),
      session_{scratch_.path(), language, ui, ProgramFolder::StateFolder()} {
    if (auto resolved = ResolveUserPath(destination, unresolved_)) destination_ = *resolved;
    settings_.setLanguage(language.name());
    settings_.setWorkDirectory(destination_.parent_path().string());
}

bool CliSession::stage() {
    // Must come first: when the path did not resolve, destination_ is empty and there is nothing
    // to lock.
    if (!unresolved_.empty()) {
        session_.ui.notice(
            {Text::PathNotFollowed, given_, Status::Fail(given_ + ": " + unresolved_)});
        return false;
    }
    if (!scratch_.ok()) {
        session_.ui.notice(
            {Text::WriteFailed, {}, Status::IoFail("cannot create a temporary folder")});
        return false;
    }
    // The lock is taken before the packet is looked at, so the staged copy is not of a packet
    // another run is rebuilding. It stays in the member until the session ends.
    lock_ = LockPacketOrSayWhy(session_, destination_);
    if (!lock_.held()) return false;
    const DestinationReport staged =
        ConfirmDestination({session_.programFolder, session_.language, destination_.parent_path(),
                            destination_.filename().string(), false},
                           session_.ui);
    // The name comes from the report, and a destination that was not accepted leaves the settings
    // without one.
    if (staged.accepted) settings_.setDestinationPacket(staged.name);
    return staged.accepted;
}

}  // namespace velmora
