// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What merge and purge share on the command line: a scratch program folder of their own,
// settings pointing at DEST's folder, and DEST staged as the destination chooser stages it
// (without the offer of a new name).

#include <filesystem>
#include <optional>
#include <string>

#include "app/PacketLock.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "cli/ScratchFolder.h"

namespace velmora {

// A path given on the command line made absolute, without "." or ".." parts and with its
// links followed as far as they lead. nullopt when that fails (a loop of links, a part that
// is no folder, a name too long), with the reason in reason.
std::optional<std::filesystem::path> ResolveUserPath(const std::string& given, std::string& reason);

class CliSession {
public:
    CliSession(const std::string& destination, const Language& language, FrontEnd& ui);

    // Locks DEST for the whole session (waiting for another run if the front end waits),
    // creates the scratch folder and stages DEST into its destination work area. False (after
    // a message on standard error or through the front end) when that fails.
    bool stage();

    Session& session() { return session_; }
    // The work directory (DEST's folder) and, once staged, DEST as the destination.
    Settings& settings() { return settings_; }
    // DEST as an absolute path without "." or ".." parts.
    const std::filesystem::path& destination() const { return destination_; }

private:
    RunLock lock_;  // let go after the scratch folder is gone
    ScratchFolder scratch_;
    std::string given_;
    std::string unresolved_;  // why DEST could not be resolved; empty when it could
    std::filesystem::path destination_;
    Settings settings_;
    Session session_;  // in the scratch folder
};

}  // namespace velmora
