// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The destination chooser's OK: unpack the chosen file into work2, check it, offer the
// rename to PacketPrefix + "999", and make it the destination packet.

#include <string>

#include "app/Session.h"

namespace velmora {

// The chooser window has already hidden itself. chosenName is the chosen entry of the
// work directory's file list, empty when none is chosen. Every way out leaves the busy
// state and recounts the source list. offerRename false skips the offer of the new name
// (the command line stages a packet as it is). True when the packet was accepted.
bool ConfirmDestination(Session& session, const std::string& chosenName, bool offerRename = true);

// What the chooser's load does before the window shows: clear the scratch work areas.
void PrepareDestinationChooser(Session& session);

}  // namespace velmora
