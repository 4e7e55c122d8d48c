// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One press of the Merge button: every selected source packet, in list order, merged into
// the destination packet, which is then rebuilt.

#include "app/Session.h"

namespace velmora {

// Rebuilt: every selected source merged (one given twice is merged once). RebuiltWithRefusals:
// the destination was rebuilt, but one or more sources were refused. NothingMerged: no pass
// merged, nothing changed. Stopped: the run stopped on a message, nothing changed.
enum class MergeRunOutcome { Rebuilt, RebuiltWithRefusals, NothingMerged, Stopped };

MergeRunOutcome RunMerge(Session& session);

}  // namespace velmora
